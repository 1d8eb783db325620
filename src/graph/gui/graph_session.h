#pragma once
// What the graph windows of a main window share with its Draw Graph command:
// the dialog's scale and axis choices and the sensitivity analysis in
// progress. The Draw Graph command keeps it (graph_commands.h); a graph window
// reads it through this header alone.
#include "graph/sensitivity.h"

namespace quelta::platform {
class MainWindowServices;
}

namespace quelta::graph {

// How long a paused drawing or analysis waits for the next message at a time.
inline constexpr int kPauseSliceMilliseconds = 50;

class GraphSession {
public:
    // The session of this main window, made on first use.
    static GraphSession& of(platform::MainWindowServices& main);

    bool radioscale = true;      // the dialog starts with "Individual Scale"
    bool modelTimeAxis = false;  // the x axis: calculation steps (the default) or model time

    // The analysis state: `sensipause`, `sensicancel`, `sensimax`, `sensistep`.
    virtual SensitivityAnalysis& analysis() = 0;

protected:
    ~GraphSession() = default;
};

}  // namespace quelta::graph
