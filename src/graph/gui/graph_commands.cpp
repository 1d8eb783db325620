/*
 * Carries Draw Graph from the main window's command to a drawn graph. graph1click checks that the
 * store holds a complete run, shows the reused dialog and then either starts a sensitivity
 * analysis or turns the dialog's choice into a time or phase graph. A time or phase graph has its
 * values prepared in the store, picks or makes a graph window, hands that window's spin values to
 * the main window and lets the window draw. During an analysis, each run comes back through
 * drawRun. With overlay on, runs only collect curves in kept_, and drawOverlaid paints them as one
 * picture after the last run.
 */
#include "graph/gui/graph_commands.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <variant>

#include "graph/graph_data.h"
#include "graph/gui/TGraphForm.h"
#include "graph/gui/graph_drawing.h"
#include "graph/gui/overlay_graph.h"
#include "graph/gui/tsimbitmapform.h"

namespace quelta::graph {

namespace {

// True when the array holds entry 0 (unchecked) plus one non-null array per element, each the
// run's length; e.g. count 2 and 50 points need size 3 with a[1] and a[2] each 50 long.
bool arraysOfRun(const engine::AofTRealArray& a, std::size_t count, std::size_t points) {
    if (a.size() != count + 1) return false;
    for (std::size_t i = 1; i <= count; ++i)
        if (!a[i] || a[i]->size() != points) return false;
    return true;
}

}  // namespace

// Every name list must hold one more entry than its count, and every value array must match the
// time array's length; an empty time array counts as no run.
bool storeHoldsRun(const engine::ModelStore& s) {
    if (!s.time || !s.runstepvalue) return false;
    const std::size_t points = s.time->size();
    return points > 0 && s.runstepvalue->size() == points && s.statename.size() == s.ns + 1u &&
           s.ratename.size() == s.ns + 1u && s.varparamname.size() == s.nv + 1u && s.paramname.size() == s.np + 1u &&
           arraysOfRun(s.statevalue, s.ns, points) && arraysOfRun(s.ratevalue, s.ns, points) &&
           arraysOfRun(s.varparamvalue, s.nv, points);
}

GraphCommands::GraphCommands(platform::MainWindowServices& m)
    : QObject(m.frame()), main(m), analysis_(m.engine(), *this) {
    setObjectName(QStringLiteral("GraphCommands"));
}

// Looks only among the frame's direct children, where the constructor places each new instance, so
// later calls for the same main window find the same one.
GraphCommands& GraphCommands::of(platform::MainWindowServices& main) {
    if (auto* g = main.frame()->findChild<GraphCommands*>(QString(), Qt::FindDirectChildrenOnly)) return *g;
    return *new GraphCommands(main);
}

GraphSession& GraphSession::of(platform::MainWindowServices& main) { return GraphCommands::of(main); }

// form_ is a QPointer, so a dialog destroyed with its parent reads as null and is made afresh,
// with its controls back at their first state.
TGraphForm& GraphCommands::GraphForm() {
    if (!form_) form_ = new TGraphForm(main.frame());
    return *form_;
}

void GraphCommands::graph1click() {
    if (!main.Ready()) return;
    engine::ModelStore& s = main.store();
    // A run that failed released the arrays the dialog and the graph would read.
    if (!storeHoldsRun(s)) return;
    TGraphForm& d = GraphForm();
    // graphcancel is true while the dialog is open and stays true for any answer but OK.
    graphcancel = true;
    d.graphdlg(s);
    graphcancel = main.platform().exec(d) != QDialog::Accepted;
    if (graphcancel) return;

    QWidget* page = d.PageControl1->currentWidget();
    // Accepting on the Sensitivity page draws nothing; the analysis starts only from the time or
    // phase page, whose choice each run redraws.
    if (page == d.Sensitivity) return;
    if (page == d.TimeGr && d.VeList->count() == 0) return;
    if (page == d.PhaseGr && (d.EditY->text().isEmpty() || d.EditX->text().isEmpty())) return;

    // The flag stays set through the whole analysis; targetWindow reads it to skip the save
    // question between runs.
    s.sensisimulating = d.SensiYes->isChecked();
    if (s.sensisimulating) {
        startSensitivity();
        return;
    }
    prepareFromDialog();
}

void GraphCommands::prepareFromDialog() {
    TGraphForm& d = GraphForm();
    engine::ModelStore& s = main.store();
    if (d.PageControl1->currentWidget() == d.PhaseGr) {
        param1name = lowerAscii(d.EditY->text().toStdString());
        param2name = lowerAscii(d.EditX->text().toStdString());
        phasegrparam();
        return;
    }
    // The scale, the x axis choice and the list's names go into the fields timegrparam reads;
    // timegrvalue is reset to one null slot per name.
    radioscale = d.IndividualScaleBttn->isChecked();
    modelTimeAxis = d.XTimeBttn->isChecked();
    const QStringList names = TGraphForm::names(d.VeList);
    timegrvarcount = static_cast<std::uint16_t>(names.size());
    s.timegrname.clear();
    for (const QString& n : names) s.timegrname.push_back(n.toStdString());
    s.timegrvalue.assign(s.timegrname.size(), nullptr);
    timegrparam();
}

// With no graph window active, a new one is made and returned as it is. An active one is asked
// about saving (not during an analysis), then marked modified, unnamed, retitled and given a new
// bitmap widened by extraWidth.
tsimbitmapform* GraphCommands::targetWindow(const QString& caption, int extraWidth) {
    auto* w = qobject_cast<tsimbitmapform*>(main.activechild());
    if (!w) return qobject_cast<tsimbitmapform*>(main.createChild(QStringLiteral("graph")));
    // Its answer does not stop the drawing.
    if (!main.store().sensisimulating) w->checksavegraph();
    w->graphmodified = true;
    w->pathname = tsimbitmapform::kNoname;
    w->setWindowTitle(caption);
    w->createbmp(extraWidth);
    w->update();
    return w;
}

// Before the window draws, the main window's two spin controls take the window's last values, and
// the graph buttons are shown.
void GraphCommands::handOver(tsimbitmapform& w) {
    main.setSpinValue(1, w.lastspinv);
    main.setSpinValue(2, w.lastspinh);
    main.buttonvisible(QStringLiteral("spin1,spin2,save,copy,paste"));
    w.childcanberesized = 1;
}

// If the values cannot be prepared, nothing further happens and no window is touched.
void GraphCommands::timegrparam() {
    engine::ModelStore& s = main.store();
    if (!timegrparamValues(s)) return;
    main.graphServices().setPhaseortime(QLatin1String(kTimeKind));
    tsimbitmapform* w = targetWindow(QStringLiteral("Graph Child Window - Noname"), kFreshLegendWidth);
    if (!w) return;
    w->setGraph(timeGraphData(s));
    handOver(*w);
    w->timegraph();
}

// Same order as the time graph, with the phase names kept in param1name (Y) and param2name (X).
void GraphCommands::phasegrparam() {
    engine::ModelStore& s = main.store();
    if (!phasegrparamValues(s, param1name, param2name)) return;
    main.graphServices().setPhaseortime(QLatin1String(kPhaseKind));
    tsimbitmapform* w = targetWindow(QStringLiteral("Graph - Noname"), 0);
    if (!w) return;
    w->setGraph(phaseGraphData(s, param1name, param2name));
    handOver(*w);
    w->phasegraph();
}

// ---------------------------------------------------------------- sensitivity analysis

void GraphCommands::startSensitivity() {
    // A parse error comes back as a string: no run happens, and sensisimulating, set by
    // graph1click, is cleared again. The curves kept with overlay on are drawn only if a run
    // produced some and none failed; overlay_ and kept_ are reset afterwards, so later ordinary
    // draws are not collected.
    TGraphForm& d = GraphForm();
    engine::ModelStore& s = main.store();
    const auto parsed =
        parseSensitivitySettings(d.SelName->text().toStdString(), d.SelMin->text().toStdString(),
                                 d.SelMax->text().toStdString(), d.SelStep->text().toStdString(), main.numberFormat());
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        s.sensisimulating = false;
        main.platform().message(QString::fromStdString(*error));
        return;
    }
    overlay_ = d.SensiOverlay->isChecked();
    kept_.clear();
    const SensitivityOutcome out = analysis_.run(std::get<SensitivitySettings>(parsed));
    if (out.end == SensitivityEnd::Refused) main.platform().message(QString::fromStdString(out.message));
    if (overlay_ && !kept_.empty() && out.end != SensitivityEnd::RunFailed)
        drawOverlaid(std::get<SensitivitySettings>(parsed));
    overlay_ = false;
    kept_.clear();
}

// A phase run keeps Y and X from entry 1 on and is skipped when either array is missing or holds
// only entry 0. A time run refills timegrname from the dialog and keeps each present curve with x
// as the point index, so 3 values get x = 0, 1, 2, whatever the x axis choice.
void GraphCommands::keepRun(const SensitivityRun& run) {
    TGraphForm& d = GraphForm();
    engine::ModelStore& s = main.store();
    if (d.PageControl1->currentWidget() == d.PhaseGr) {
        const auto y = phaseAxisValues(s, lowerAscii(d.EditY->text().toStdString()));
        const auto x = phaseAxisValues(s, lowerAscii(d.EditX->text().toStdString()));
        // The phase graph draws from entry 1 on.
        if (y && x && y->size() > 1 && x->size() > 1)
            kept_.push_back({std::vector<double>(x->begin() + 1, x->end()), std::vector<double>(y->begin() + 1, y->end()),
                             "", run.index, run.value});
        return;
    }
    s.timegrname.clear();
    for (const QString& n : TGraphForm::names(d.VeList)) s.timegrname.push_back(n.toStdString());
    if (!timegrparamValues(s)) return;
    for (std::size_t i = 0; i < s.timegrname.size(); ++i) {
        if (!s.timegrvalue[i]) continue;
        KeptCurve c{{}, *s.timegrvalue[i], s.timegrname[i], run.index, run.value};
        for (std::size_t k = 0; k < c.y.size(); ++k) c.x.push_back(static_cast<double>(k));
        kept_.push_back(std::move(c));
    }
}

// several is true once any kept curve's name differs from the first's, that is, when more than one
// element is drawn. Then every curve gets a legend prefixed by its name; otherwise a legend is
// written only when the run changes. The picture's label uses the last run's value (kept_ is
// non-empty here), and the phase graph's legend starts further right.
void GraphCommands::drawOverlaid(const SensitivitySettings& settings) {
    TGraphForm& d = GraphForm();
    const bool phase = d.PageControl1->currentWidget() == d.PhaseGr;
    const engine::NumberFormat fmt = main.numberFormat();
    std::vector<OverlayCurve> curves;
    bool several = false;
    for (const KeptCurve& k : kept_) several = several || k.name != kept_.front().name;
    std::int64_t lastRun = -1;
    for (const KeptCurve& k : kept_) {
        QString legend;
        // One legend line per run (per curve when a run draws several elements).
        if (several || k.run != lastRun) {
            legend = QString::fromStdString(sensitivityLabel(settings.sensiname, k.value, fmt));
            if (several) legend = QString::fromStdString(k.name) + QLatin1Char(' ') + legend;
        }
        lastRun = k.run;
        curves.push_back({k.x, k.y, legend, static_cast<int>(k.run)});
    }
    const QString label = QString::fromStdString(sensitivityLabel(settings.sensiname, kept_.back().value, fmt));
    tsimbitmapform* w = qobject_cast<tsimbitmapform*>(main.activechild());
    if (!w) w = qobject_cast<tsimbitmapform*>(main.createChild(QStringLiteral("graph")));
    if (!w) return;
    const OverlayPicture p = drawOverlay(curves, label, phase ? QPoint(180, 5) : QPoint(30, 5), !phase, w->windowFont,
                                         w->lastspinh, w->lastspinv);
    w->showPicture(p.picture.bitmap, QStringLiteral("Graph Child Window - Noname"), p.texts);
}

// Each unit lasts kWaitUnitMilliseconds; e.g. 100 units wait 200 ms.
void GraphCommands::waitBeforeRun(int units) { main.platform().wait(units * kWaitUnitMilliseconds); }

void GraphCommands::processMessages() { main.platform().processEvents(); }

void GraphCommands::waitWhilePaused() { main.platform().wait(kPauseSliceMilliseconds); }

int GraphCommands::speed() { return main.graphServices().trackBarPosition(); }

// Without overlay, each run goes through the same path as a single draw, reading the dialog again.
void GraphCommands::drawRun(const SensitivityRun& run) {
    if (overlay_)
        keepRun(run);
    else
        prepareFromDialog();
}

// Both extensions are accepted when opening and on the command line; a new empty window clears the
// graph kind first.
platform::ChildWindowKind graphWindowKind() {
    const QStringList extensions{QStringLiteral(".bmp"), QStringLiteral(".stm")};
    platform::ChildWindowKind k{
        .kind = QLatin1String(tsimbitmapform::kKind),
        .create = [](platform::MainWindowServices& main) -> platform::ChildWindow* { return new tsimbitmapform(main); },
        .openExtensions = extensions,
        .commandLineExtensions = extensions,
        .filters = {{platform::kTypeGraph, QStringLiteral("Quelta graph (*.stm)"), {}},
                    {platform::kTypeBitmap, QStringLiteral("Bitmap (*.bmp)"), {}},
                    {platform::kTypeGraphOrBitmap, QStringLiteral("Graph (*.bmp; *.stm)"), {}}},
        .menu = QStringLiteral("Graph"),
        .createName = QStringLiteral("newgraphwindow"),
        .createOpenName = QStringLiteral("newopengraphwindow"),
        .openFileType = platform::kTypeGraph,
        .closeOnOpenError = true,
        .activateAfterOpen = true,
        // An empty window draws nothing yet.
        .beforeCreate = [](platform::MainWindowServices& main) { main.graphServices().setPhaseortime(QString()); },
    };
    platform::KindCommand draw;
    draw.menu = QStringLiteral("Execute");
    draw.objectName = QStringLiteral("Graph1");
    draw.caption = QStringLiteral("Draw Graph");
    // Each use looks up, or makes, this main window's GraphCommands.
    draw.run = [](platform::MainWindowServices& main) { GraphCommands::of(main).graph1click(); };
    draw.checkReady = false;  // graph1click asks itself
    draw.enabled = platform::CommandEnabled::AfterRun;
    draw.toolButton = QStringLiteral("GraphBttn");
    k.commands = {draw};
    return k;
}

}  // namespace quelta::graph
