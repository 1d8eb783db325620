#pragma once
// The one model store of the workbench: the last model read and its run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/number_text.h"

namespace quelta::engine {

// How the evaluators write a computed value back into a formula's text: with
// four decimals (the model language's own arithmetic), or as the exact double
// (for models brought from tools that compute in doubles).
enum class Arithmetic { FourDecimal, Double };

using ArrayOfStr = std::vector<std::string>;
using TRealArray = std::vector<double>;
// Shared so that a graph window keeps the very arrays of a run alive after the
// store releases or replaces them.
using TRealArrayRef = std::shared_ptr<TRealArray>;
using AofTRealArray = std::vector<TRealArrayRef>;

// The counts and the time frame a store is set up for (ModelStore::setUpRun).
struct RunFrame {
    std::uint16_t np = 0, nLF = 0, nv = 0, ns = 0;
    double starttime = 0, endtime = 0, timestep = 1;
    std::uint32_t ntime = 0;  // the steps of the frame
};

struct ModelStore {
    // Counts of constant, listed, intermediate and state elements.
    std::uint16_t np = 0, nLF = 0, nv = 0, ns = 0;
    double starttime = 0, endtime = 0, timestep = 0;
    std::uint32_t ntime = 0;
    std::uint32_t runstep = 0;

    ArrayOfStr paramname, paramex;
    TRealArrayRef paramvalue;
    ArrayOfStr LFName, LFex;
    ArrayOfStr LFCalc;
    std::vector<std::vector<double>> LF_T, LF_V;  // entry k-1 holds listed element k
    AofTRealArray LFValue;
    ArrayOfStr varparamname, varparamex;
    AofTRealArray varparamvalue;
    ArrayOfStr statename, stateex;
    AofTRealArray statevalue;
    ArrayOfStr ratename, rateex;
    AofTRealArray ratevalue;
    TRealArrayRef runstepvalue;
    TRealArrayRef time;
    ArrayOfStr varratename, varrateex;  // evaluation order, built by the run

    std::string sendstr;
    bool endrepeat = false, hasfunction = false;
    bool exitRUN = false;
    bool run = false;
    bool SFBusy = false, RFBusy = false, BFBusy = false;

    // Sensitivity analysis hook of the run.
    bool sensisimulating = false;
    std::string sensiname;
    double sensimin = 0;

    // Graph hand-over of the last draw-graph choice (released with the store).
    TRealArrayRef param1value, param2value;
    ArrayOfStr timegrname;
    AofTRealArray timegrvalue;

    std::string modelfile;
    NumberFormat numberFormat;
    Arithmetic arithmetic = Arithmetic::FourDecimal;

    // Sizes every array for the current counts and `ntime` (zero-filled).
    void sizeArrays();
    // The store made ready for elements to be named and run: the counts and
    // the frame taken, every array sized, the step at 0. The runner's
    // evaluations, the tests and the fuzz targets set stores up so.
    void setUpRun(const RunFrame& frame);
    void finalizearrays();

    // Total doubles the per-step arrays need for the given counts and steps.
    static std::uint64_t valueCount(std::uint64_t np, std::uint64_t nLF, std::uint64_t nv,
                                    std::uint64_t ns, std::uint64_t ntime);
};

// A run that would need more values than this is refused before anything is
// allocated (2^28 doubles = 2 GiB).
inline constexpr std::uint64_t kMaxStoreValues = std::uint64_t{1} << 28;

}  // namespace quelta::engine
