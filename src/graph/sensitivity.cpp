#include "graph/sensitivity.h"

#include "graph/drawing_speed.h"

#include <algorithm>
#include <cmath>

namespace quelta::graph {

namespace {

// The value of run n counts from the minimum rather than adding the step up
// again and again, and the maximum allows for the rounding of a decimal step:
// from 0.08 to 0.12 by 0.02 makes three runs, not two.
double runValue(double min, double step, std::int64_t n) { return min + static_cast<double>(n) * step; }
bool withinMaximum(double value, double max, double step) { return value <= max + std::fabs(step) * 1e-9; }

}  // namespace

std::variant<SensitivitySettings, std::string> parseSensitivitySettings(const std::string& name,
                                                                        const std::string& minText,
                                                                        const std::string& maxText,
                                                                        const std::string& stepText,
                                                                        engine::NumberFormat fmt) {
    SensitivitySettings s;
    s.sensiname = name;
    const std::pair<const std::string*, double*> fields[] = {
        {&minText, &s.sensimin}, {&maxText, &s.sensimax}, {&stepText, &s.sensistep}};
    for (const auto& [text, target] : fields) {
        const auto v = engine::parseUserNumber(*text, fmt);
        if (!v) return "'" + *text + "' is not a valid floating point value";
        *target = *v;
    }
    return s;
}

std::optional<std::string> checkSensitivityStep(const SensitivitySettings& s) {
    // Past the maximum after the first run: that run is the only one (also a
    // minimum above the maximum).
    if (!withinMaximum(runValue(s.sensimin, s.sensistep, 1), s.sensimax, s.sensistep)) return std::nullopt;
    // Otherwise the value must grow at both ends of the range: a step lost in
    // rounding near the larger magnitude would never reach the maximum either.
    if (!(s.sensistep > 0) || !(s.sensimin + s.sensistep > s.sensimin) || !(s.sensimax + s.sensistep > s.sensimax))
        return std::string(kStepMustLead);
    return std::nullopt;
}

std::string sensitivityLabel(const std::string& sensiname, double value, engine::NumberFormat fmt) {
    return sensiname + "=" + engine::formatValue(value, fmt);
}

bool SensitivityAnalysis::running() const { return engine_.store().sensisimulating; }

void SensitivityAnalysis::finish() {
    engine::ModelStore& s = engine_.store();
    s.sensisimulating = false;
    s.SFBusy = false;
    s.BFBusy = false;
}

SensitivityOutcome SensitivityAnalysis::run(const SensitivitySettings& settings) {
    engine::ModelStore& s = engine_.store();
    SensitivityOutcome out;
    if (auto refusal = checkSensitivityStep(settings)) {
        finish();
        out.end = SensitivityEnd::Refused;
        out.message = *refusal;
        return out;
    }
    s.sensiname = settings.sensiname;
    s.sensimin = settings.sensimin;
    sensimax = settings.sensimax;
    sensistep = settings.sensistep;
    sensicancel = false;
    sensipause = false;
    s.sensisimulating = true;
    s.SFBusy = true;
    // Held from the start, so that a run whose graph draws nothing still keeps
    // the other commands out between runs.
    s.BFBusy = true;

    for (;;) {
        host_.waitBeforeRun((20 - std::clamp(host_.speed(), 0, kTopSpeed)) * 10);
        host_.processMessages();
        while (!sensicancel && sensipause) host_.waitWhilePaused();
        if (sensicancel) {
            finish();
            out.end = SensitivityEnd::Cancelled;
            return out;
        }
        s.exitRUN = false;
        engine_.tinhtoanmohinh();
        if (s.exitRUN) {
            // The run has shown its message and done the graph-side clean-up.
            finish();
            out.end = SensitivityEnd::RunFailed;
            return out;
        }
        SensitivityRun r;
        r.index = out.runs;
        r.value = s.sensimin;
        // The loop's own test below, so that exactly the last run is marked.
        const double next = runValue(settings.sensimin, sensistep, out.runs + 1);
        r.lastRun = !withinMaximum(next, sensimax, sensistep);
        host_.drawRun(r);
        ++out.runs;
        s.sensimin = next;
        if (r.lastRun) break;
    }
    finish();
    return out;
}

}  // namespace quelta::graph
