#pragma once
// The data of a graph and its hand-over from the model store: what the draw-graph
// dialog offers, what a choice resolves to, and what a graph window keeps.
#include <string>
#include <vector>

#include "engine/model_store.h"
#include "stream/ascii.h"

namespace quelta::graph {

using engine::AofTRealArray;
using engine::ArrayOfStr;
using engine::ModelStore;
using engine::TRealArrayRef;

inline constexpr const char* kTimeKind = "time";
inline constexpr const char* kPhaseKind = "phase";

// What a graph window holds of its graph. The value arrays are the run's own
// arrays, shared: a later run writing into them changes what the window redraws,
// and releasing the store never leaves the window without its data.
struct GraphData {
    std::string _phaseortime;  // "time", "phase", or empty for a plain picture
    ArrayOfStr _timegrname;
    AofTRealArray _timegrvalue;
    std::string _param1name, _param2name;  // Y and X
    TRealArrayRef _param1value, _param2value;
    TRealArrayRef _runstepvalue, _time;

    bool isTime() const { return _phaseortime == kTimeKind; }
    bool isPhase() const { return _phaseortime == kPhaseKind; }
    // Drops the references (the kind stays; the window empties it where it should).
    void release();
};

// The three lists of the draw-graph dialog, filled from the store.
struct DialogLists {
    ArrayOfStr DSTimeList;   // state 1, rate 1, state 2, rate 2, ..., then the intermediates
    ArrayOfStr DSPhaseList;  // the same, then "runstep" and "time"
    ArrayOfStr DSSensiList;  // the states, then the constants
};
DialogLists graphdlgLists(const ModelStore& s);

// Moving names between the time page's lists: appends `moved` to `to` in order
// and keeps in `from`, in their order, only the names equal to none of `moved`.
void moveNames(ArrayOfStr& from, ArrayOfStr& to, const ArrayOfStr& moved);

// The ASCII letters A to Z lowered (a typed phase axis name).
using stream::lowerAscii;

// Resolves the store's `timegrname` into `timegrvalue` (sized to match): states
// and rates, then intermediates; exact names, a later match overwrites an
// earlier one. False when no name matched at all (nothing is drawn then).
bool timegrparamValues(ModelStore& s);

// One axis of a phase graph: "runstep", "time", a state, a rate or an
// intermediate; null when the name is none of them.
TRealArrayRef phaseAxisValues(const ModelStore& s, const std::string& name);

// Resolves both axes into the store's `param1value` and `param2value`. False
// when either name found nothing.
bool phasegrparamValues(ModelStore& s, const std::string& param1name, const std::string& param2name);

// The hand-over to a graph window after a successful resolve.
GraphData timeGraphData(const ModelStore& s);
GraphData phaseGraphData(const ModelStore& s, const std::string& param1name, const std::string& param2name);

}  // namespace quelta::graph
