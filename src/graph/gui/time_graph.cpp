/*
 * Draws a time graph, each series of the graph data against its calculation step, as a
 * GraphDrawing advanced one piece per step. begin finds the common range over all series and the
 * step span C from the first series. startSeries then prepares each series in turn with its
 * colour, pen and own range. point draws one segment per call, writes the series number at fixed
 * steps and writes the legend row when the series ends. finish adds the red label, redraws the
 * frame and writes a model-time or step axis, plus value ticks on a common scale. Every series is
 * walked over its own length, but x positions always use C.
 */
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "graph/axis_ticks.h"
#include "graph/gui/draw_support.h"
#include "graph/gui/graph_drawing.h"

namespace quelta::graph {

namespace {

using detail::pixel;

class TimeGraph final : public GraphDrawing {
public:
    // animated_ is fixed from the starting speed. It only moves where the third series number of
    // each series falls.
    TimeGraph(GraphPicture& picture, const GraphData& data, const DrawSettings& settings)
        : GraphDrawing(settings.speed), pic_(picture), names_(data._timegrname), series_(data._timegrvalue), set_(settings),
          W_(picture.W), H_(picture.H), animated_(settings.speed < kTopSpeed), g_(&picture.bitmap) {
        g_.setFont(detail::pictureFont(picture.font));
    }

    DrawStep step() override {
        return detail::stageStep(stage_, [this] { return begin(); }, [this] { return point(); },
                                 [this] { return finish(); });
    }

    int waitUnits() const override { return kTopSpeed - speed_; }

private:
    using Stage = detail::Stage;

    // A null reference reads as an empty array, so the emptiness checks below also cover null.
    static const engine::TRealArray& valuesOf(const TRealArrayRef& a) {
        static const engine::TRealArray none;
        return a ? *a : none;
    }

    DrawStep fail() {
        result_ = {DrawResult::Failed, kTimeGraphError};
        return done();
    }

    DrawStep done() {
        stage_ = Stage::Done;
        g_.end();
        return DrawStep::Done;
    }

    DrawStep begin() {
        // Needs at least one series with a non-empty first series. A later empty series fails in
        // startSeries instead.
        if (series_.empty() || valuesOf(series_.front()).empty()) return fail();
        gmax_ = gmin_ = valuesOf(series_.front()).front();
        for (const auto& s : series_)
            for (const double v : valuesOf(s)) {
                if (v > gmax_) gmax_ = v;
                if (v < gmin_) gmin_ = v;
            }
        // A flat common range is widened by 150 either way. Example: all values 5 give a scale
        // from -145 to 155.
        if (gmax_ == gmin_) {
            gmax_ += 150;
            gmin_ -= 150;
        }
        // C is the step span of the first series. A single value gives C = 0, which place rejects,
        // so the drawing fails.
        C_ = static_cast<double>(valuesOf(series_.front()).size()) - 1;
        o_ = 0;
        if (!startSeries()) return fail();
        stage_ = Stage::Points;
        return DrawStep::Drew;
    }

    bool startSeries() {
        // Series 0 takes the user's colour. Series 1 to 9 take the palette, with black where the
        // palette colour equals the user's. Series 10 to 18 repeat palette entries 1 to 9 dotted,
        // so series 12 uses entry 3 dotted.
        if (o_ == 0) {
            colour_ = set_.userColor;
        } else if (o_ <= 9) {
            colour_ = paletteColor(o_).rgb() == set_.userColor.rgb() ? QColor(Qt::black) : paletteColor(o_);
        } else if (o_ <= 18) {
            colour_ = paletteColor(o_ - 9);
            dotted_ = true;
        }  // later series keep the pen of series 18
        pen_ = detail::seriesPen(colour_, dotted_);

        // A missing or empty series returns false, which ends the whole drawing as failed.
        values_ = o_ < static_cast<int>(series_.size()) ? series_[o_] : nullptr;
        const auto& v = valuesOf(values_);
        if (v.empty()) return false;
        smax_ = smin_ = v.front();
        for (const double x : v) {
            if (x > smax_) smax_ = x;
            if (x < smin_) smin_ = x;
        }
        // The true value of a flat series is kept before widening, so the legend shows that value
        // instead of the widened range.
        constant_ = smax_ == smin_;
        constantValue_ = smax_;
        if (constant_) {
            smax_ += 150;
            smin_ -= 150;
        }
        u_ = 0;
        return true;
    }

    // An individual scale uses this series' range; a common scale uses the range of all series. x
    // always spreads C steps over W + 280 pixels. Example: W = 0 and C = 280 put step u at pixel
    // 30 + u.
    std::optional<QPoint> place(std::size_t u) const {
        if (C_ == 0) return std::nullopt;
        const double v = valuesOf(values_)[u];
        const double lo = set_.radioscale ? smin_ : gmin_;
        const double hi = set_.radioscale ? smax_ : gmax_;
        const auto dx = pixel((W_ + 280.0) / C_ * static_cast<double>(u));
        const auto dy = pixel((H_ + 280.0) / (hi - lo) * (v - lo));
        if (!dx || !dy) return std::nullopt;
        return QPoint(30 + *dx, H_ + 310 - *dy);
    }

    void line(const QPoint& to, const QColor& colour) {
        // The series pen keeps its width and dash style and only takes the given colour.
        QPen p = pen_;
        p.setColor(colour);
        g_.setPen(p);
        g_.drawLine(prev_, to);
    }

    // Series numbers stand at three points of each series, shifted by series so
    // that the labels of different curves do not meet.
    void label(std::size_t u) {
        const double du = static_cast<double>(u);
        const double o = o_;
        const double late = animated_ ? 160 : 200;
        // Each series has three trigger steps, each moved by 20 steps per series number. Example:
        // C = 1000 and series 2 without animation give steps 50, 460 and 840.
        if (du == 20 * o + 10 || du == std::nearbyint(C_ / 2) + 20 * o - 80 || du == 20 * o + C_ - late)
            detail::writeText(g_, texts_, prev_ + QPoint(0, -8), QString::number(o_), colour_);
    }

    DrawStep point() {
        const auto& v = valuesOf(values_);
        // Finishes a highlighted segment in the series colour, writes any label and moves on.
        if (pending_) {
            line(*pending_, colour_);
            label(u_);
            prev_ = *pending_;
            pending_.reset();
            ++u_;
            return DrawStep::Drew;
        }
        // At the end of a series its legend row is written. Then the next series starts, or the
        // stage moves to Finish after the last one.
        if (u_ >= v.size()) {
            legend();
            ++o_;
            if (o_ >= static_cast<int>(series_.size())) {
                stage_ = Stage::Finish;
            } else if (!startSeries()) {
                return fail();
            }
            return DrawStep::Drew;
        }
        const auto at = place(u_);
        if (!at) return fail();
        // The first value only sets where the line starts.
        if (u_ == 0) {
            prev_ = *at;
            ++u_;
            return DrawStep::Drew;
        }
        // While animation is due, the segment is first drawn in the highlight colour and redrawn
        // in the series colour on the next call.
        if (animatedNow()) {
            line(*at, highlightColor(colour_));
            pending_ = at;
            return DrawStep::Highlighted;
        }
        line(*at, colour_);
        label(u_);
        prev_ = *at;
        ++u_;
        return DrawStep::Drew;
    }

    void legend() {
        const int rowHeight = fontPoints(pic_.font) + 8;
        // A series with no name in names_ still gets its number and its range or constant value.
        const QString name = QString::fromStdString(o_ < static_cast<int>(names_.size()) ? names_[o_] : std::string());
        QString text = "<" + QString::number(o_) + ">" + name + ": ";
        if (constant_)
            text += detail::fixed(constantValue_, 3);
        else
            text += detail::fixed(smin_, 3) + "<->" + detail::fixed(smax_, 3);
        // There is one row per series number, each the font's point size plus 8 high, to the right
        // of the frame. The legend line sits at W + 330 to W + 380 and the text starts at W + 390.
        detail::writeText(g_, texts_, QPoint(W_ + 390, rowHeight * o_ + 30), text, colour_);
        g_.setPen(pen_);
        const int y = rowHeight * o_ + 38;
        g_.drawLine(W_ + 330, y, W_ + 380, y);
    }

    // A model-time axis needs the time of every point, rising.
    bool timesFit() const {
        // Needs the option to be on, a time array, at least one step, exactly one time per value
        // of the first series and a last time after the first. Otherwise finish writes the step
        // axis.
        if (!set_.modelTimeAxis || !set_.times || C_ <= 0) return false;
        const auto& t = *set_.times;
        return static_cast<double>(t.size()) == C_ + 1 && t.back() > t.front();
    }

    // Round times under the x axis (a short mark on the frame, the value
    // centred below it) and the axis name below them.
    void timeAxis() {
        const auto& t = *set_.times;
        const double t0 = t.front(), t1 = t.back();
        const QFontMetrics fm = g_.fontMetrics();
        g_.setPen(QPen(Qt::black, 1));
        for (const double v : roundTicks(t0, t1)) {
            // Tick x is linear in time between the first and last time. Example: W = 0 with times
            // 0 to 10 puts the tick for 5 at pixel 170.
            const int x = 30 + static_cast<int>((W_ + 280.0) * (v - t0) / (t1 - t0));
            g_.drawLine(x, H_ + 310, x, H_ + 315);
            const QString text = QString::fromStdString(tickText(v));
            detail::writeText(g_, texts_, QPoint(x - fm.horizontalAdvance(text) / 2, H_ + 317), text, Qt::black);
        }
        const QString name = QStringLiteral("-Time-");
        detail::writeText(g_, texts_,
                          QPoint(static_cast<int>(std::nearbyint((W_ + 280.0) / 2 + 30)) - fm.horizontalAdvance(name) / 2,
                                 H_ + 319 + fm.height()),
                          name, Qt::black);
    }

    // Round values of the common scale along the y axis, inside the frame.
    void valueTicks() {
        const QFontMetrics fm = g_.fontMetrics();
        g_.setPen(QPen(Qt::black, 1));
        for (const double v : roundTicks(gmin_, gmax_)) {
            // Uses the common range, the same scale every curve is drawn with when radioscale is
            // false.
            const int y = H_ + 310 - static_cast<int>((H_ + 280.0) / (gmax_ - gmin_) * (v - gmin_));
            g_.drawLine(30, y, 35, y);
            detail::writeText(g_, texts_, QPoint(37, y - fm.height() / 2), QString::fromStdString(tickText(v)),
                              Qt::black);
        }
    }

    DrawStep finish() {
        if (!set_.sensitivityLabel.isEmpty())
            detail::writeText(g_, texts_, QPoint(30, 5), set_.sensitivityLabel, Qt::red);
        g_.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // The frame is redrawn after the curves so that curve ends along the edges do not cover
        // it.
        const QPoint frame[] = {{30, 30}, {W_ + 309, 30}, {W_ + 309, H_ + 309}, {30, H_ + 309}, {30, 30}};
        g_.drawPolyline(frame, 5);
        if (timesFit()) {
            timeAxis();
        } else {
            const int y = H_ + 325;
            // Step axis: 0 at the left, C at the right and the axis name in the middle.
            detail::writeText(g_, texts_, QPoint(W_ + 300, y), detail::fixed(C_, 0), Qt::black);
            detail::writeText(g_, texts_, QPoint(25, y), QStringLiteral("0"), Qt::black);
            detail::writeText(g_, texts_, QPoint(static_cast<int>(std::nearbyint((W_ + 280.0) / 2 + 5)), y),
                              QStringLiteral("-Calculation step-"), Qt::black);
        }
        // Value ticks only make sense on a common scale; with individual scales each curve has its
        // own.
        if (set_.valueTicks && !set_.radioscale) valueTicks();
        result_ = {DrawResult::Drawn, {}};
        return done();
    }

    GraphPicture& pic_;
    ArrayOfStr names_;
    AofTRealArray series_;  // shared with the run
    DrawSettings set_;
    int W_, H_;
    bool animated_;
    QPainter g_;

    Stage stage_ = Stage::Begin;
    double gmax_ = 0, gmin_ = 0, smax_ = 0, smin_ = 0, C_ = 0, constantValue_ = 0;
    bool constant_ = false, dotted_ = false;
    int o_ = 0;
    QColor colour_;
    QPen pen_;
    TRealArrayRef values_;
    std::size_t u_ = 0;
    QPoint prev_;
    std::optional<QPoint> pending_;
};

}  // namespace

// The drawing starts with its painter open on the picture, and draws only as its steps are called.
std::unique_ptr<GraphDrawing> timegraph(GraphPicture& picture, const GraphData& data, const DrawSettings& settings) {
    return std::make_unique<TimeGraph>(picture, data, settings);
}

}  // namespace quelta::graph
