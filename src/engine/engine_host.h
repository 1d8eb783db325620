#pragma once
// What the engine tells its caller. The engine shows nothing itself: it hands
// each message text to the host, which shows it (a message box in the
// workbench, stderr in the runner), and tells it of the run's events, which the
// host shows as it likes. Every hook defaults to doing nothing.
#include <string>
#include <vector>

namespace quelta::engine {

struct EngineError;
struct UnknownName;

// How a read or a run ended (EngineHost::runEnded).
enum class RunEnd {
    Finished,  // every step computed
    Refused,   // stopped before its first step (a zero time step), its message shown
    Failed,    // the read or an evaluation failed, its message shown
};

class EngineHost {
public:
    virtual ~EngineHost() = default;
    virtual void showMessage(const std::string& /*text*/) {}
    // A failure of a read or a run with its location; the message box shows
    // the message, then the location. By default the message alone.
    virtual void showError(const EngineError& error);
    // Names a model uses but defines nowhere, found after a read and before
    // its run (the run then goes on and fails where it meets one).
    virtual void reportUnknownNames(const std::vector<UnknownName>& /*names*/) {}
    // The status bar's fourth panel: the long operation in progress ("" clears it).
    virtual void setOperationText(const std::string& /*text*/) {}
    virtual void processMessages() {}
    // The run begins its steps.
    virtual void runStarted() {}
    // A read or a run ended (after a failure's message).
    virtual void runEnded(RunEnd /*end*/) {}
    // An evaluation failed during a sensitivity analysis, which ends with it.
    virtual void sensitivityRunFailed() {}
    // A model was read and run to its end: its results are ready (the
    // workbench's `storedata` puts them into a table window).
    virtual void resultsReady() {}
};

}  // namespace quelta::engine
