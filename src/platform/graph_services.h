#pragma once
// The main window's side of the graphs, apart from its shared services: the
// drawing-speed bar, what a new graph window is to draw, and the pen colour
// the time graph's first curve takes. The main window implements it; graph
// windows and the Draw Graph command reach it through
// MainWindowServices::graphServices().
#include <QColor>
#include <QString>

#include "graph/drawing_speed.h"

namespace quelta::platform {

using graph::kTopSpeed;

class GraphServices {
public:
    virtual ~GraphServices() = default;

    // The drawing-speed bar TrackBar1 (0 to kTopSpeed).
    virtual int trackBarPosition() const = 0;
    virtual void setTrackBar(int position, bool enabled) = 0;
    // What a new graph window is to draw ("time", "phase" or empty).
    virtual QString phaseortime() const = 0;
    virtual void setPhaseortime(const QString& what) = 0;
    // The pen colour of the frame's drawing surface (the Colour command).
    virtual QColor drawingColor() const = 0;
};

}  // namespace quelta::platform
