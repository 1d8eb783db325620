#pragma once
// The sensitivity analysis: the model run again and again while one constant (or
// one state's initial value) steps from a minimum to a maximum, each run handed
// to the drawing. The loop shows nothing and never sleeps: the window supplies
// the wait, the message pump, the pause and the drawing through SensitivityHost.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/engine.h"
#include "engine/number_text.h"

namespace quelta::graph {

inline constexpr const char* kStepMustLead = "The step must lead from the minimum to the maximum!";

// The analysis settings as the dialog's four boxes give them.
struct SensitivitySettings {
    std::string sensiname;
    double sensimin = 0, sensimax = 0, sensistep = 0;
};

// Converts the boxes' texts with the user's number format. A text that is not a
// number gives the message naming it: "'abc' is not a valid floating point value".
std::variant<SensitivitySettings, std::string> parseSensitivitySettings(const std::string& name,
                                                                        const std::string& minText,
                                                                        const std::string& maxText,
                                                                        const std::string& stepText,
                                                                        engine::NumberFormat fmt);

// The refusal before the first run: a step that can never carry the value past
// the maximum (zero, negative, or too small to change it) once a second run is
// due. A first step that already passes the maximum (a minimum above the
// maximum, for one) is no refusal: it makes one run.
std::optional<std::string> checkSensitivityStep(const SensitivitySettings& s);

// The label of a run's graph: the name, "=" and the value in the general format
// with 7 significant digits and the user's decimal separator.
std::string sensitivityLabel(const std::string& sensiname, double value, engine::NumberFormat fmt);

// One finished run, as the drawing gets it. The store holds the run's values.
struct SensitivityRun {
    std::int64_t index = 0;  // 0 for the first run
    double value = 0;       // the varied element's value in this run (`sensimin`)
    bool lastRun = false;   // the value after this one passes the maximum
};

class SensitivityHost {
public:
    virtual ~SensitivityHost() = default;
    // The wait before every run, `units` long in units of the time graph's
    // animation wait: (20 - speed) x 10. A timed wait that keeps pumping messages.
    virtual void waitBeforeRun(int /*units*/) {}
    virtual void processMessages() {}
    // Called again and again while the analysis is paused; may block until the
    // next window message arrives.
    virtual void waitWhilePaused() { processMessages(); }
    // The drawing-speed track bar position, 0 to 10.
    virtual int speed() { return 10; }
    // Prepares and draws the graph of the run just made (time or phase, as the
    // dialog says) from the store's arrays, which the next run overwrites.
    virtual void drawRun(const SensitivityRun& run) = 0;
};

enum class SensitivityEnd { Finished, Cancelled, RunFailed, Refused };

struct SensitivityOutcome {
    SensitivityEnd end = SensitivityEnd::Finished;
    std::int64_t runs = 0;  // runs that finished and were drawn
    std::string message;   // the refusal's message; a failing run reports its own
};

// The analysis state the main window keeps. `sensiname`, `sensimin` and
// `sensisimulating` live in the model store, where the run reads them.
class SensitivityAnalysis {
public:
    SensitivityAnalysis(engine::Engine& engine, SensitivityHost& host) : engine_(engine), host_(host) {}

    // Runs the whole analysis. On return nothing is busy any more:
    // `sensisimulating`, `SFBusy` and `BFBusy` are clear whatever the end.
    SensitivityOutcome run(const SensitivitySettings& settings);

    double sensimax = 0, sensistep = 0;
    // Toggled by a click on the graph; the analysis holds between runs while set.
    bool sensipause = false;
    // Set when the graph window closes, opens a file or takes a pasted picture;
    // the analysis stops before its next run.
    bool sensicancel = false;

    bool running() const;

private:
    void finish();

    engine::Engine& engine_;
    SensitivityHost& host_;
};

}  // namespace quelta::graph
