#pragma once
// The main window's graph side: the Draw Graph command with its dialog, the
// preparation of time and phase graphs from the model store, and the
// sensitivity analysis run from the dialog. One instance per main window, kept
// beside it (a child object of its frame), so the shell needs to know none of it:
// the graph window kind offers the command to the main window's menu.
#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

#include "graph/gui/graph_session.h"
#include "graph/sensitivity.h"
#include "platform/main_window_services.h"

namespace quelta::graph {

class TGraphForm;
class tsimbitmapform;

class GraphCommands : public QObject, public GraphSession, private SensitivityHost {
    Q_OBJECT
public:
    // The instance of this main window, made on first use.
    static GraphCommands& of(platform::MainWindowServices& main);

    platform::MainWindowServices& main;

    // Main-window fields of the graphs.
    bool graphcancel = false;
    std::uint16_t timegrvarcount = 0;
    std::string param1name, param2name;

    // The draw-graph dialog: made once, reused.
    TGraphForm& GraphForm();

    SensitivityAnalysis& analysis() override { return analysis_; }

    // Execute > Draw Graph.
    void graph1click();
    void timegrparam();
    void phasegrparam();

private:
    explicit GraphCommands(platform::MainWindowServices& main);

    void startSensitivity();
    // The graph window to draw into: the active one, made ready for a new
    // graph, or a new one.
    tsimbitmapform* targetWindow(const QString& caption, int extraWidth);
    void handOver(tsimbitmapform& w);
    // The dialog's choice turned into a time or phase graph.
    void prepareFromDialog();

    // SensitivityHost
    void waitBeforeRun(int units) override;
    void processMessages() override;
    void waitWhilePaused() override;
    int speed() override;
    void drawRun(const SensitivityRun& run) override;

    // "Draw every run on one graph": each run's curves, kept until the end.
    void keepRun(const SensitivityRun& run);
    void drawOverlaid(const SensitivitySettings& settings);
    bool overlay_ = false;
    struct KeptCurve {
        std::vector<double> x, y;
        std::string name;
        std::int64_t run = 0;
        double value = 0;
    };
    std::vector<KeptCurve> kept_;

    SensitivityAnalysis analysis_;
    QPointer<TGraphForm> form_;
};

// The graph window kind: .stm and .bmp files, the Graph menu, Draw Graph in
// the Execute menu and on GraphBttn.
platform::ChildWindowKind graphWindowKind();

// Whether the store holds a complete run whose arrays a graph may read (a
// failed run releases them while the counts stay).
bool storeHoldsRun(const engine::ModelStore& s);

}  // namespace quelta::graph
