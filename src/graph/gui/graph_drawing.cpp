/*
 * Drives a GraphDrawing step by step to its end while a DrawPacer pumps messages, supplies the
 * speed bar, shows highlighted segments, honours pauses and waits; the default pacer does none of
 * these.
 */
#include "graph/gui/graph_drawing.h"

namespace quelta::graph {

DrawResult drawAll(GraphDrawing& drawing, DrawPacer& pacer) {
    for (;;) {
        pacer.processMessages();
        if (const int speed = pacer.speed(); speed >= 0) drawing.setSpeed(speed);
        const DrawStep s = drawing.step();
        if (s == DrawStep::Done) break;
        if (s != DrawStep::Highlighted) continue;
        pacer.showPicture();
        pacer.processMessages();
        while (pacer.paused()) pacer.waitWhilePaused();
        // The speed is read again after a pause, so a change made while paused already sets this
        // wait.
        if (const int speed = pacer.speed(); speed >= 0) drawing.setSpeed(speed);
        pacer.wait(drawing.waitUnits());
    }
    if (drawing.result().status == DrawResult::Drawn) {
        pacer.showPicture();
        pacer.processMessages();
    }
    return drawing.result();
}

DrawResult drawAll(GraphDrawing& drawing) {
    DrawPacer none;
    return drawAll(drawing, none);
}

}  // namespace quelta::graph
