/*
 * Sizes and releases the store's arrays. setUpRun copies a RunFrame's counts and time frame, then
 * sizeArrays allocates every array zero-filled and the step restarts at 0. valueCount totals the
 * doubles a run would need, and finalizearrays drops the arrays again.
 */
#include "engine/model_store.h"

namespace quelta::engine {

namespace {

// count+1 rows so that 1-based element numbers index directly, each row holding one zero per step;
// rows are shared so a holder outside the store keeps them alive.
AofTRealArray perStep(std::size_t count, std::size_t steps) {
    AofTRealArray a(count + 1);
    for (auto& row : a) row = std::make_shared<TRealArray>(steps, 0.0);
    return a;
}

}  // namespace

std::uint64_t ModelStore::valueCount(std::uint64_t np, std::uint64_t nLF, std::uint64_t nv,
                                     std::uint64_t ns, std::uint64_t ntime) {
    // Rows follow sizeArrays: listed, intermediate, state and rate sets, plus run steps and time.
    // Example: np=2, nLF=0, nv=1, ns=1, ntime=9 gives rows 1+2+4+2=9, so 9*10+2+1=93.
    const std::uint64_t rows = (nLF + 1) + (nv + 1) + 2 * (ns + 1) + 2;
    return rows * (ntime + 1) + np + 1;
}

void ModelStore::setUpRun(const RunFrame& f) {
    np = f.np, nLF = f.nLF, nv = f.nv, ns = f.ns;
    starttime = f.starttime, endtime = f.endtime, timestep = f.timestep;
    ntime = f.ntime;
    // Must come after the counts are copied, since sizeArrays reads them and ntime.
    sizeArrays();
    runstep = 0;
}

void ModelStore::sizeArrays() {
    // Steps 0 through ntime inclusive; widening before adding keeps a maximal ntime from wrapping.
    const std::size_t steps = static_cast<std::size_t>(ntime) + 1;
    paramname.assign(np + 1, {});
    paramex.assign(np + 1, {});
    paramvalue = std::make_shared<TRealArray>(np + 1, 0.0);
    LFName.assign(nLF + 1, {});
    LFex.assign(nLF + 1, {});
    LFCalc.assign(nLF + 1, {});
    LF_T.assign(nLF, {});
    LF_V.assign(nLF, {});
    LFValue = perStep(nLF, steps);
    varparamname.assign(nv + 1, {});
    varparamex.assign(nv + 1, {});
    varparamvalue = perStep(nv, steps);
    statename.assign(ns + 1, {});
    stateex.assign(ns + 1, {});
    statevalue = perStep(ns, steps);
    ratename.assign(ns + 1, {});
    rateex.assign(ns + 1, {});
    ratevalue = perStep(ns, steps);
    runstepvalue = std::make_shared<TRealArray>(steps, 0.0);
    time = std::make_shared<TRealArray>(steps, 0.0);
}

// Counts, the time frame, LF_T, LF_V and varratename are left as they are; resetting a shared
// pointer drops only the store's share.
void ModelStore::finalizearrays() {
    LFName.clear();
    LFex.clear();
    LFValue.clear();
    LFCalc.clear();
    paramname.clear();
    paramex.clear();
    paramvalue.reset();
    varparamname.clear();
    ratename.clear();
    statename.clear();
    varparamex.clear();
    rateex.clear();
    stateex.clear();
    varparamvalue.clear();
    ratevalue.clear();
    statevalue.clear();
    runstepvalue.reset();
    time.reset();
    param1value.reset();
    param2value.reset();
    timegrname.clear();
    timegrvalue.clear();
}

}  // namespace quelta::engine
