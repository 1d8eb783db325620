/*
 * Fills the engine's model store from a scheme's elements and runs the model. countKinds tallies
 * the four known element kinds. RunScheme checks SchemaGood and the three time texts, and refuses
 * a frame too large for the store before releasing the last run. It then fills the store, runs
 * tinhtoanmohinh, transfers the results, and gives up whenever exitRUN gets set.
 * elementOfStoreName maps a store name back to the element it came from.
 */
#include "scheme/scheme_run.h"

#include <limits>

#include "engine/listed_lookup.h"
#include "engine/literal_evaluator.h"
#include "scheme/model_export.h"

namespace quelta::scheme {

namespace {

// The per-kind counts are cast to 16 bits when they enter the store, so larger counts are refused
// first.
constexpr std::size_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

struct Counts {
    std::size_t np = 0, nLF = 0, nv = 0, ns = 0;
};

// Elements of unknown kind are counted nowhere, and fillStoreFromScheme skips them too.
Counts countKinds(const Scheme& s) {
    Counts c;
    for (const TElement& e : s.Elements) {
        switch (e.kind()) {
            case ElementKind::Constant: ++c.np; break;
            case ElementKind::Listed: ++c.nLF; break;
            case ElementKind::Intermediate: ++c.nv; break;
            case ElementKind::State: ++c.ns; break;
            case ElementKind::Unknown: break;
        }
    }
    return c;
}

}  // namespace

std::string notValidNumberMessage(const std::string& text) { return "'" + text + "' is not a valid number"; }

bool fillStoreFromScheme(const Scheme& s, engine::ModelStore& store, engine::NumberFormat fmt, std::string& message,
                         std::int32_t* failed) {
    const Counts c = countKinds(s);
    store.np = static_cast<std::uint16_t>(c.np);
    store.nLF = static_cast<std::uint16_t>(c.nLF);
    store.nv = static_cast<std::uint16_t>(c.nv);
    store.ns = static_cast<std::uint16_t>(c.ns);
    store.sizeArrays();

    // On a failed parse, the message is set and the target value is left unchanged.
    auto number = [&](const std::string& text, double& into) {
        const auto v = engine::parseUserNumber(text, fmt);
        if (!v) message = notValidNumberMessage(text);
        else into = *v;
        return v.has_value();
    };
    // Each counter is raised before use, so store entries start at index 1: the first constant
    // goes to paramname[1].
    std::size_t p = 0, lf = 0, v = 0, st = 0;
    for (std::size_t i = 0; i < s.Elements.size(); ++i) {
        const TElement& e = s.Elements[i];
        // The index is updated before each element is filled, so on failure it names the element
        // being filled.
        if (failed) *failed = static_cast<std::int32_t>(i);
        switch (e.kind()) {
            case ElementKind::Constant:
                ++p;
                store.paramname[p] = e.VarName;
                store.paramex[p] = e.InitialValue;
                if (!number(e.InitialValue, (*store.paramvalue)[p])) return false;
                break;
            case ElementKind::Intermediate:
                ++v;
                store.varparamname[v] = e.VarName;
                store.varparamex[v] = e.Equation;
                break;
            case ElementKind::State:
                ++st;
                store.statename[st] = e.VarName;
                store.stateex[st] = e.InitialValue;
                store.ratename[st] = "ChangeRateOf_" + e.VarName;
                store.rateex[st] = e.Equation;
                // A state's initial value becomes step 0 of its value series.
                if (!number(e.InitialValue, (*store.statevalue[st])[0])) return false;
                break;
            case ElementKind::Listed: {
                ++lf;
                store.LFName[lf] = e.VarName;
                store.LFex[lf] = listedExpression(e, fmt);
                auto& values = *store.LFValue[lf];
                try {
                    // A listed element is tabulated at starttime and at each of the ntime steps
                    // after it: with start 0, step 0.5 and ntime 4, at 0, 0.5, 1, 1.5 and 2.
                    values[0] = s.TinhLFValue(e.LFCalc, static_cast<std::int32_t>(i), store.starttime);
                    for (std::uint32_t l = 1; l <= store.ntime; ++l)
                        values[l] = s.TinhLFValue(e.LFCalc, static_cast<std::int32_t>(i),
                                                  store.starttime + static_cast<double>(l) * store.timestep);
                } catch (const engine::LookupError&) {
                    // A lookup error is reported as the division-by-zero message.
                    message = engine::kDivisionByZero;
                    return false;
                }
                break;
            }
            case ElementKind::Unknown: break;
        }
    }
    return true;
}

std::int32_t elementOfStoreName(const Scheme& s, const std::string& name) {
    // The comparison is made in normal form, and elements with an empty variable name are skipped.
    // The first element whose variable name or change-rate name matches is returned.
    const std::string wanted = engine::normalForm(name);
    for (std::size_t i = 0; i < s.Elements.size(); ++i) {
        const std::string var = engine::normalForm(s.Elements[i].VarName);
        if (var.empty()) continue;
        if (var == wanted || engine::normalForm("ChangeRateOf_" + s.Elements[i].VarName) == wanted)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool RunScheme(const Scheme& s, engine::Engine& eng, const std::string& startText, const std::string& endText,
               const std::string& stepText, engine::NumberFormat fmt) {
    engine::ModelStore& store = eng.store();
    engine::EngineHost& host = eng.host();
    eng.clearLastError();
    eng.clearSourceLines();
    if (!s.SchemaGood) {
        host.showMessage(kSchemeNotComplete);
        return false;
    }
    // Each time goes into the store as soon as it converts.
    for (const auto& [text, field] : {std::pair{&startText, &store.starttime}, std::pair{&endText, &store.endtime},
                                      std::pair{&stepText, &store.timestep}}) {
        const auto value = engine::parseUserNumber(*text, fmt);
        if (!value) {
            host.showMessage(kTimeValuesNotCorrect);
            return false;
        }
        *field = *value;
    }
    // The checks run in a fixed order: start -1, end 2, step 0 reports the zero timestep rather
    // than the negative time, and start 5, end 2 reports running backwards.
    if (store.timestep == 0) {
        host.showMessage(kTimestepZero);
        return false;
    }
    if (store.starttime > store.endtime) {
        host.showMessage(kCannotRunBackwards);
        return false;
    }
    if (store.starttime < 0 || store.endtime < 0 || store.timestep < 0) {
        host.showMessage(kNegativeTime);
        return false;
    }
    // A frame whose steps or values the store cannot hold is refused before
    // anything of the last run is released, as the text model reader refuses it.
    const auto steps = engine::stepCount(store.starttime, store.endtime, store.timestep);
    const Counts c = countKinds(s);
    // A missing step count, any kind count above 65535, or a total value count above the store's
    // limit is refused with the model file message.
    if (!steps || c.np > kMaxCount || c.nLF > kMaxCount || c.nv > kMaxCount || c.ns > kMaxCount ||
        engine::ModelStore::valueCount(c.np, c.nLF, c.nv, c.ns, *steps) > engine::kMaxStoreValues) {
        host.showMessage(engine::kModelFileError);
        return false;
    }
    store.ntime = static_cast<std::uint32_t>(*steps);

    // The previous run's arrays are released only when a run is recorded.
    if (store.run) store.finalizearrays();
    std::string message;
    std::int32_t failed = -1;
    if (!fillStoreFromScheme(s, store, fmt, message, &failed)) {
        engine::EngineError error{message, {}};
        // The error names the failing element, with its listed expression for a listed element and
        // its initial value otherwise.
        if (failed >= 0) {
            const TElement& e = s.Elements[static_cast<std::size_t>(failed)];
            error.where.element = e.VarName;
            error.where.formula = e.kind() == ElementKind::Listed ? listedExpression(e, fmt) : e.InitialValue;
        }
        eng.reportError(std::move(error));
        store.finalizearrays();
        return false;
    }

    // exitRUN is cleared before the run and checked after the calculation and after the results
    // transfer; `run` is set only once both have gone through.
    store.exitRUN = false;
    eng.tinhtoanmohinh();
    if (store.exitRUN) return false;
    store.exitRUN = false;
    host.resultsReady();
    if (store.exitRUN) return false;
    store.run = true;
    return true;
}

}  // namespace quelta::scheme
