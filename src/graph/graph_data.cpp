/*
 * Turns the model store's names and run arrays into the draw-graph dialog's lists and into what a
 * graph window keeps. graphdlgLists fills the dialog. timegrparamValues or phasegrparamValues
 * resolves a choice into the store's own fields, and timeGraphData or phaseGraphData then copies
 * those fields into a GraphData. Store name arrays are read from index 1, bounded by both the
 * stored count and the array size.
 */
#include "graph/graph_data.h"

#include <algorithm>

namespace quelta::graph {

// Each reset drops only this object's reference to a run array.
void GraphData::release() {
    _timegrname.clear();
    _timegrvalue.clear();
    _param1name.clear();
    _param2name.clear();
    _param1value.reset();
    _param2value.reset();
    _runstepvalue.reset();
    _time.reset();
}

DialogLists graphdlgLists(const ModelStore& s) {
    DialogLists l;
    // Each state is followed by its rate in the time and phase lists; the sensitivity list takes
    // only the state.
    for (std::size_t i = 1; i <= s.ns && i < s.statename.size(); ++i) {
        l.DSSensiList.push_back(s.statename[i]);
        l.DSPhaseList.push_back(s.statename[i]);
        l.DSPhaseList.push_back(s.ratename[i]);
        l.DSTimeList.push_back(s.statename[i]);
        l.DSTimeList.push_back(s.ratename[i]);
    }
    for (std::size_t i = 1; i <= s.nv && i < s.varparamname.size(); ++i) {
        l.DSPhaseList.push_back(s.varparamname[i]);
        l.DSTimeList.push_back(s.varparamname[i]);
    }
    for (std::size_t i = 1; i <= s.np && i < s.paramname.size(); ++i) l.DSSensiList.push_back(s.paramname[i]);
    // These two come only after every state, rate and intermediate, and only in the phase list.
    l.DSPhaseList.push_back("runstep");
    l.DSPhaseList.push_back("time");
    return l;
}

void moveNames(ArrayOfStr& from, ArrayOfStr& to, const ArrayOfStr& moved) {
    // Example: from {a, b, c}, moved {c, a} gives to + {c, a} and from {b}; a name present twice
    // in from loses both copies.
    for (const auto& name : moved) to.push_back(name);
    // Rebuilt from a copy, as the list itself is rebuilt.
    const ArrayOfStr BufferArray = from;
    from.clear();
    for (const auto& name : BufferArray)
        if (std::find(moved.begin(), moved.end(), name) == moved.end()) from.push_back(name);
}

bool timegrparamValues(ModelStore& s) {
    // Every entry starts null, and a name that matches nothing stays null.
    s.timegrvalue.assign(s.timegrname.size(), nullptr);
    bool matched = false;
    auto assign = [&](const std::string& name, const TRealArrayRef& values) {
        // No early break: a name listed twice in timegrname gets the values at each place.
        for (std::size_t j = 0; j < s.timegrname.size(); ++j) {
            if (s.timegrname[j] != name) continue;
            s.timegrvalue[j] = values;
            matched = true;
        }
    };
    for (std::size_t i = 1; i <= s.ns && i < s.statevalue.size(); ++i) {
        assign(s.statename[i], s.statevalue[i]);
        assign(s.ratename[i], s.ratevalue[i]);
    }
    for (std::size_t i = 1; i <= s.nv && i < s.varparamvalue.size(); ++i) assign(s.varparamname[i], s.varparamvalue[i]);
    return matched;
}

TRealArrayRef phaseAxisValues(const ModelStore& s, const std::string& name) {
    TRealArrayRef found;
    // The checks run in a fixed order and a later hit replaces an earlier one, so a state, rate or
    // intermediate named "time" or "runstep" replaces the run's own array.
    if (name == "runstep") found = s.runstepvalue;
    if (name == "time") found = s.time;
    for (std::size_t i = 1; i <= s.ns && i < s.statevalue.size(); ++i) {
        if (s.statename[i] == name) found = s.statevalue[i];
        if (s.ratename[i] == name) found = s.ratevalue[i];
    }
    for (std::size_t i = 1; i <= s.nv && i < s.varparamvalue.size(); ++i)
        if (s.varparamname[i] == name) found = s.varparamvalue[i];
    return found;
}

bool phasegrparamValues(ModelStore& s, const std::string& param1name, const std::string& param2name) {
    s.param1value = phaseAxisValues(s, param1name);
    s.param2value = phaseAxisValues(s, param2name);
    // True only when neither reference is null.
    return s.param1value && s.param2value;
}

GraphData timeGraphData(const ModelStore& s) {
    GraphData d;
    // A time graph's GraphData leaves both axis names and values empty.
    d._phaseortime = kTimeKind;
    d._runstepvalue = s.runstepvalue;
    d._time = s.time;  // for an x axis in model time; not stored in a graph file
    d._timegrname = s.timegrname;
    d._timegrvalue = s.timegrvalue;
    return d;
}

GraphData phaseGraphData(const ModelStore& s, const std::string& param1name, const std::string& param2name) {
    GraphData d;
    d._phaseortime = kPhaseKind;
    d._param1name = param1name;
    d._param2name = param2name;
    d._param1value = s.param1value;
    d._param2value = s.param2value;
    d._runstepvalue = s.runstepvalue;
    d._time = s.time;
    return d;
}

}  // namespace quelta::graph
