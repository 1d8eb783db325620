#pragma once
// Time and phase graphs drawn piece by piece into a GraphPicture. A drawing
// never waits and never pumps messages itself: whoever drives it (the graph
// window, the runner, a test) does that between pieces, so an animated drawing
// can show each highlighted segment, honour a pause and wait as long as the
// speed bar says.
#include <QColor>
#include <QPoint>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "graph/drawing_speed.h"
#include "graph/graph_data.h"
#include "graph/gui/graph_picture.h"

namespace quelta::graph {

inline constexpr const char* kTimeGraphError = "Lỗi vẽ đồ thị thời gian!";
inline constexpr const char* kPhaseGraphError = "Error while drawing phase graph!";
inline constexpr const char* kPhaseConstant = "Can not draw phase graph because one element is constant!";

// What the drawing reads from the main window.
struct DrawSettings {
    QColor userColor = Qt::black;  // the Color tool button's colour
    int speed = kTopSpeed;         // TrackBar1, 0 to kTopSpeed, which draws without animation
    bool radioscale = true;        // individual scale (time graph)
    QString sensitivityLabel;      // "k=1.5" during a sensitivity analysis, else empty
    // The workbench's additions to a time graph: the x axis in model time with
    // round ticks (`times`: the time of every point), and round value ticks on
    // the y axis of a common-scale graph.
    bool modelTimeAxis = false;
    TRealArrayRef times;
    bool valueTicks = false;
};

struct DrawResult {
    enum Status {
        Drawn,
        Failed,           // `message` is shown; what was drawn so far stays
        ConstantElement,  // phase graph: `message` is shown, the window is left unmodified and closes
    };
    Status status = Drawn;
    std::string message;
};

// A text written into the picture, kept so that callers and tests can see what
// stands where without reading glyphs.
struct DrawnText {
    QPoint topLeft;
    QString text;
    QColor color;
};

enum class DrawStep {
    Drew,         // one piece drawn; call step() again
    Highlighted,  // a segment stands in the highlight colour: show the picture,
                  // honour the pause, wait waitUnits(), then call step() again
    Done,         // finished; see result()
};

class GraphDrawing {
public:
    virtual ~GraphDrawing() = default;
    virtual DrawStep step() = 0;
    // The wait after a highlighted segment, in time-graph units:
    // (kTopSpeed - speed) for a time graph, ten times that for a phase graph.
    virtual int waitUnits() const = 0;
    const DrawResult& result() const { return result_; }
    const std::vector<DrawnText>& texts() const { return texts_; }
    // The speed bar moved during the drawing: the rest is paced by the new
    // position (10: drawn without highlighting or waiting). Labels stay where
    // the drawing's first speed puts them.
    void setSpeed(int speed) { speed_ = speed < 0 ? 0 : speed > kTopSpeed ? kTopSpeed : speed; }
    int speed() const { return speed_; }

protected:
    explicit GraphDrawing(int speed) { setSpeed(speed); }
    bool animatedNow() const { return speed_ < kTopSpeed; }

    int speed_ = kTopSpeed;
    DrawResult result_;
    std::vector<DrawnText> texts_;
};

// The time graph of `_timegrname` / `_timegrvalue` and the phase graph of
// `_param1value` (Y) against `_param2value` (X). The drawing keeps its own
// references to the arrays; the picture must outlive it.
std::unique_ptr<GraphDrawing> timegraph(GraphPicture& picture, const GraphData& data, const DrawSettings& settings);
std::unique_ptr<GraphDrawing> phasegraph(GraphPicture& picture, const GraphData& data, const DrawSettings& settings);

// A suggested length of one wait unit: the time graph then waits up to 20 ms per
// segment, the phase graph up to 200 ms, the sensitivity analysis 0.2 to 0.4 s
// between runs.
inline constexpr int kWaitUnitMilliseconds = 2;

// What the driver of an animated drawing supplies.
class DrawPacer {
public:
    virtual ~DrawPacer() = default;
    virtual void processMessages() {}  // before every piece
    virtual void showPicture() {}      // repaint the window from the picture
    virtual bool paused() { return false; }
    virtual void waitWhilePaused() { processMessages(); }  // may block for the next message
    virtual void wait(int /*units*/) {}                    // a timed wait that keeps pumping
    // The speed the rest of the drawing goes at (the speed bar now), or -1 to keep it.
    virtual int speed() { return -1; }
};

// Runs a drawing to its end with the pacing of the graph window: messages
// before every piece; after a highlighted segment the picture shown, messages,
// the pause, the wait; at a normal end the picture shown once more.
DrawResult drawAll(GraphDrawing& drawing, DrawPacer& pacer);
DrawResult drawAll(GraphDrawing& drawing);  // no animation pacing: for the runner and tests

}  // namespace quelta::graph
