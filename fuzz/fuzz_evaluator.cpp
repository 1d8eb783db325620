// The evaluator on arbitrary text, in a small model with names of every kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/engine.h"

// A fresh store, host and engine for each input, so nothing carries over between inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelta::engine;
    ModelStore store;
    EngineHost host;
    Engine eng(store, host);
    store.setUpRun({.np = 2, .nLF = 1, .nv = 1, .ns = 1, .starttime = 0, .endtime = 2, .timestep = 1, .ntime = 2});
    store.paramname[1] = "k";
    store.paramname[2] = "a";
    (*store.paramvalue)[1] = 5;
    (*store.paramvalue)[2] = -2.5;
    store.varparamname[1] = "v";
    store.statename[1] = "s";
    store.ratename[1] = "r";
    store.LFName[1] = "f";
    // Indices 0, 1 and 2 are filled: times 0 to 2 at step 1.
    for (int s = 0; s <= 2; ++s) {
        (*store.time)[s] = s;
        (*store.varparamvalue[1])[s] = 0.1 * s;
        (*store.statevalue[1])[s] = 100;
        (*store.ratevalue[1])[s] = -1e300;
        (*store.LFValue[1])[s] = 3;
    }
    // Names are prepared after they are all set and before any evaluation.
    eng.prepareNames();
    store.runstep = 1;
    // The input is placed in sendstr; evalexpression is given no text of its own.
    store.sendstr.assign(reinterpret_cast<const char*>(data), size);
    double value = 0;
    // The result is discarded: only a crash or a hang counts.
    eng.evalexpression(value);
    return 0;
}
