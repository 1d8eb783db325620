#pragma once
// A text model and an XMILE file written from it: both run in the same
// arithmetic and compared value for value.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "interchange/import.h"
#include "interchange/xmile_writer.h"

namespace quelta::test {

struct RunResult {
    engine::ModelStore store;
    engine::EngineHost host;
};

inline void runLines(RunResult& r, const std::vector<std::string>& lines, engine::Arithmetic a) {
    engine::Engine eng(r.store, r.host);
    r.store.arithmetic = a;
    r.store.exitRUN = false;
    eng.readtextmodelLines(lines);
}

// Every element of the first run has the same values in the second: states by
// name (their rates by their state), the other kinds by name.
inline std::string firstDifference(const engine::ModelStore& a, const engine::ModelStore& b) {
    auto find = [](const engine::ArrayOfStr& names, int count, const std::string& n) {
        for (int k = 1; k <= count; ++k)
            if (names[k] == n) return k;
        return 0;
    };
    auto same = [&](const std::string& what, const engine::TRealArrayRef& x, const engine::TRealArrayRef& y) {
        if (!x || !y || *x != *y) return "values of " + what + " differ";
        return std::string();
    };
    if (a.ntime != b.ntime) return "step counts differ";
    for (int k = 1; k <= a.ns; ++k) {
        const int j = find(b.statename, b.ns, a.statename[k]);
        if (!j) return "no state " + a.statename[k];
        if (auto d = same(a.statename[k], a.statevalue[k], b.statevalue[j]); !d.empty()) return d;
        if (auto d = same("the rate of " + a.statename[k], a.ratevalue[k], b.ratevalue[j]); !d.empty()) return d;
    }
    for (int k = 1; k <= a.nv; ++k) {
        const int j = find(b.varparamname, b.nv, a.varparamname[k]);
        if (!j) return "no intermediate " + a.varparamname[k];
        if (auto d = same(a.varparamname[k], a.varparamvalue[k], b.varparamvalue[j]); !d.empty()) return d;
    }
    for (int k = 1; k <= a.np; ++k) {
        const int j = find(b.paramname, b.np, a.paramname[k]);
        if (!j || (*a.paramvalue)[k] != (*b.paramvalue)[j]) return "constant " + a.paramname[k] + " differs";
    }
    for (int k = 1; k <= a.nLF; ++k) {
        const int j = find(b.LFName, b.nLF, a.LFName[k]);
        if (!j) return "no listed element " + a.LFName[k];
        if (auto d = same(a.LFName[k], a.LFValue[k], b.LFValue[j]); !d.empty()) return d;
    }
    return {};
}

// `xml` (written from `lines`) read back and run: the first difference from
// the run of `lines`, or empty.
inline std::string readBackDifference(const std::vector<std::string>& lines, const std::string& xml,
                                      engine::Arithmetic arithmetic) {
    RunResult first;
    runLines(first, lines, arithmetic);
    if (first.store.exitRUN) return "the model does not run";
    const interchange::ImportResult back = interchange::importText(xml, "back.xmile");
    if (back.refused) return back.report;
    RunResult second;
    runLines(second, back.lines, arithmetic);
    if (second.store.exitRUN) return "the model read back does not run";
    return firstDifference(first.store, second.store);
}

// The lines written as XMILE, read back and run again in the same arithmetic.
inline std::string roundTrip(const std::vector<std::string>& lines, engine::Arithmetic arithmetic) {
    const interchange::XmileOutput x = interchange::writeXmile(lines, {}, "model");
    if (!x.ok) return x.message;
    return readBackDifference(lines, x.xml, arithmetic);
}

}  // namespace quelta::test
