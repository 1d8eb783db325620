#pragma once
// What the engine asks of its caller. The engine shows nothing itself: it hands
// each message text to the host, which shows it (a message box in the
// workbench, stderr in the runner). Every hook defaults to doing nothing.
#include <string>
#include <vector>

namespace quelta::engine {

struct EngineError;
struct UnknownName;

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
    virtual void setBusyCursor(bool /*on*/) {}
    virtual void setSpinEditsEnabled(bool /*on*/) {}
    virtual void setDrawGraphEnabled(bool /*on*/) {}
    // A failing evaluation during a sensitivity analysis: the graph-side
    // clean-up (busy flag, size boxes, scale labels, speed bar).
    virtual void sensitivityCleanup() {}
    // The results transfer after a successful read-and-run.
    virtual void storedata() {}
};

}  // namespace quelta::engine
