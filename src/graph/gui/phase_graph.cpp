/*
 * Draws a phase graph, one parameter's values against another's, as a GraphDrawing advanced one
 * piece per step. step passes through detail::stageStep to begin, which checks both arrays, finds
 * their ranges from entry 1 on and writes the axis texts. point then draws one segment per call,
 * and finish adds the marks and ends the painting. When animation is due, a segment is first drawn
 * in the marker colour and returned as Highlighted. The next call redraws it in the user colour
 * before moving on. The painter stays open on the picture's bitmap from construction until end.
 */
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "graph/gui/draw_support.h"
#include "graph/gui/graph_drawing.h"

namespace quelta::graph {

namespace {

using detail::pixel;

class PhaseGraph final : public GraphDrawing {
public:
    // Y is the first parameter and X the second. The marker colour is the highlight colour for the
    // user's pen, and the painter opens on the picture's bitmap here.
    PhaseGraph(GraphPicture& picture, const GraphData& data, const DrawSettings& settings)
        : GraphDrawing(settings.speed), Yname_(data._param1name), Xname_(data._param2name), Y_(data._param1value), X_(data._param2value),
          set_(settings), W_(picture.W), H_(picture.H),
          marker_(highlightColor(settings.userColor)), g_(&picture.bitmap) {
        g_.setFont(detail::pictureFont(picture.font));
    }

    DrawStep step() override {
        return detail::stageStep(stage_, [this] { return begin(); }, [this] { return point(); },
                                 [this] { return finish(); });
    }

    // The phase graph waits ten times longer per unit than the time graph.
    int waitUnits() const override { return 10 * (kTopSpeed - speed_); }

private:
    using Stage = detail::Stage;
    enum class Rounding { Trunc, Nearest };

    // Every way out of the drawing comes here, for a failure, a constant element or success. It
    // stores the result, ends the painter and moves the stage to Done.
    DrawStep end(DrawResult::Status status, const char* message) {
        result_ = {status, message};
        stage_ = Stage::Done;
        g_.end();
        return DrawStep::Done;
    }

    // An x axis named runstep shows whole numbers; any other x axis shows four decimals.
    QString xText(double v) const { return detail::fixed(v, Xname_ == "runstep" ? 0 : 4); }

    // Maps entry t into the plot: (W + 280) / range pixels per unit from the left edge at 30, and
    // y measured upward from H + 310. Example: W = 0 with x from 0 to 10 maps x = 5 to dx = 140,
    // pixel 170. If pixel yields no value, the result is nullopt, which every caller treats as
    // failure.
    std::optional<QPoint> place(std::size_t t, Rounding r) const {
        auto scaled = [r](double v) { return pixel(r == Rounding::Nearest ? std::nearbyint(v) : v); };
        const auto dx = scaled((W_ + 280.0) / (xmax_ - xmin_) * ((*X_)[t] - xmin_));
        const auto dy = scaled((H_ + 280.0) / (ymax_ - ymin_) * ((*Y_)[t] - ymin_));
        if (!dx || !dy) return std::nullopt;
        return QPoint(30 + *dx, H_ + 310 - *dy);
    }

    DrawStep begin() {
        // Entry 0 (the initial point) is not drawn, so a single point leaves
        // nothing; axes of different lengths cannot be paired.
        if (!Y_ || !X_ || Y_->size() < 2 || X_->size() != Y_->size())
            return end(DrawResult::Failed, kPhaseGraphError);
        N_ = Y_->size();
        // Both ranges start from entry 1, like the loop, so entry 0 never affects the scale.
        ymax_ = ymin_ = (*Y_)[1];
        xmax_ = xmin_ = (*X_)[1];
        for (std::size_t t = 1; t < N_; ++t) {
            const double y = (*Y_)[t], x = (*X_)[t];
            if (y > ymax_) ymax_ = y;
            if (y < ymin_) ymin_ = y;
            if (x > xmax_) xmax_ = x;
            if (x < xmin_) xmin_ = x;
        }
        // A flat axis would divide by zero in place, so it ends as ConstantElement instead of
        // drawing.
        if (ymax_ == ymin_ || xmax_ == xmin_) return end(DrawResult::ConstantElement, kPhaseConstant);

        // The start mark is placed by truncation, while the segments in point are placed by
        // rounding.
        const auto start = place(1, Rounding::Trunc);
        if (!start) return end(DrawResult::Failed, kPhaseGraphError);
        P1_ = *start;
        detail::writeText(g_, texts_, QPoint(0, 5),
                          QString::fromStdString(Yname_) + "(" + detail::fixed(ymax_, 4) + ")", Qt::black);
        detail::writeText(g_, texts_, QPoint(W_ + 300, H_ + 325),
                          QString::fromStdString(Xname_) + "(" + xText(xmax_) + ")", Qt::black);
        detail::writeText(g_, texts_, QPoint(0, H_ + 325), detail::fixed(ymin_, 4) + "," + xText(xmin_), Qt::black);
        // The start is marked now, and marked again in finish over any segments drawn across it.
        detail::writeText(g_, texts_, P1_, QStringLiteral("+"), marker_);
        t_ = 1;
        stage_ = Stage::Points;
        return DrawStep::Drew;
    }

    void line(const QPoint& to, const QColor& colour) {
        g_.setPen(QPen(colour, 1));
        g_.drawLine(prev_, to);
    }

    DrawStep point() {
        // This is the second half of a highlighted segment: it is repainted in the user colour and
        // the walk moves on.
        if (pending_) {
            line(*pending_, set_.userColor);
            prev_ = *pending_;
            pending_.reset();
            ++t_;
            return DrawStep::Drew;
        }
        // Once past the last entry, the next step goes to finish.
        if (t_ >= N_) {
            stage_ = Stage::Finish;
            return DrawStep::Drew;
        }
        const auto at = place(t_, Rounding::Nearest);
        if (!at) return end(DrawResult::Failed, kPhaseGraphError);
        // Entry 1 only sets where the line starts; the first segment runs to entry 2.
        if (t_ == 1) {
            prev_ = *at;
            ++t_;
            return DrawStep::Drew;
        }
        // While animation is due, the segment is shown in the marker colour and kept pending for
        // the next call.
        if (animatedNow()) {
            line(*at, marker_);
            pending_ = at;
            return DrawStep::Highlighted;
        }
        line(*at, set_.userColor);
        prev_ = *at;
        ++t_;
        return DrawStep::Drew;
    }

    DrawStep finish() {
        if (!set_.sensitivityLabel.isEmpty())
            detail::writeText(g_, texts_, QPoint(180, 5), set_.sensitivityLabel, Qt::red);
        detail::writeText(g_, texts_, P1_, QStringLiteral("+"), marker_);
        // The last entry gets the "1" mark, placed by truncation like the start.
        const auto last = place(N_ - 1, Rounding::Trunc);
        if (!last) return end(DrawResult::Failed, kPhaseGraphError);
        detail::writeText(g_, texts_, *last, QStringLiteral("1"), marker_);
        return end(DrawResult::Drawn, "");
    }

    std::string Yname_, Xname_;
    TRealArrayRef Y_, X_;  // shared with the run
    DrawSettings set_;
    int W_, H_;
    QColor marker_;
    QPainter g_;

    Stage stage_ = Stage::Begin;
    std::size_t N_ = 0, t_ = 0;
    double ymax_ = 0, ymin_ = 0, xmax_ = 0, xmin_ = 0;
    QPoint P1_, prev_;
    std::optional<QPoint> pending_;
};

}  // namespace

// The drawing is built with its painter already open on the picture; nothing is drawn until the
// first step.
std::unique_ptr<GraphDrawing> phasegraph(GraphPicture& picture, const GraphData& data, const DrawSettings& settings) {
    return std::make_unique<PhaseGraph>(picture, data, settings);
}

}  // namespace quelta::graph
