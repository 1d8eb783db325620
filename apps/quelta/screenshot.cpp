// quelta-screenshot: renders the workbench into a PNG, for the documentation:
// with a text model, a text window and the table of its run, or the table with
// a time graph or a phase graph of the run in a graph window; with a scheme
// (.vec), the scheme window showing it.
// Usage: quelta-screenshot OUT.png MODEL.ptm|SCHEME.vec
//        quelta-screenshot --time A,B,.. OUT.png MODEL.ptm
//        quelta-screenshot --phase Y,X OUT.png MODEL.ptm
//        quelta-screenshot --time-axis A,B,.. OUT.png MODEL.ptm   (common scale, x axis in model time)
//        quelta-screenshot --table OUT.png MODEL.ptm   (the run's table, a cut header's tool tip)
//        quelta-screenshot --listed OUT.png   (the listed element's dialog, seven points)
//        quelta-screenshot --multirun ELEMENT OUT.png MODEL.ptm   (a multi-run analysis of the epidemic example;
//                                                                 its dialog goes to OUT-dialog.png)
//        quelta-screenshot --overlay ELEMENT OUT.png MODEL.ptm    (its contact rate's sensitivity, every run on one graph)
//        quelta-screenshot --import ELEMENT OUT.png MODEL.mdl|.xmile|.stmx   (a model of another tool opened as a text
//                                                  model and run; opened as a scheme and run in OUT-scheme.png)
// On an X display (QT_QPA_PLATFORM=xcb under xvfb-run) --table grabs the screen,
// so the tool tip shows; elsewhere each picture is the window alone.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <iostream>

#include "analysis/gui/TMultiRunForm.h"
#include "analysis/gui/multirun_commands.h"
#include "graph/gui/TGraphForm.h"
#include "editor/gui/TEditForm.h"
#include "graph/gui/graph_commands.h"
#include "scripted_platform.h"
#include "graph/gui/tsimbitmapform.h"
#include "interchange/gui/imported_model_window.h"
#include "platform/child_window.h"
#include "scheme/gui/TSchemaWindow.h"
#include "scheme/gui/element_dialogs.h"
#include "scheme/scheme.h"
#include "shell/dialogs.h"
#include "shell/tsimform.h"
#include "table/gui/TResultsForm.h"
#include "table/table_data.h"

namespace {

QMdiArea* mdiArea(quelta::shell::tsimform& w) { return w.findChild<QMdiArea*>(QStringLiteral("mdiArea")); }

int usage() {
    std::cerr << "usage: quelta-screenshot [--time A,B,..|--phase Y,X|--time-axis A,B,..|--multirun E|--overlay E]"
                 " OUT.png MODEL.ptm|SCHEME.vec\n"
                 "       quelta-screenshot --table OUT.png MODEL.ptm\n"
                 "       quelta-screenshot --listed OUT.png\n"
                 "       quelta-screenshot --import ELEMENT OUT.png MODEL.mdl|.xmile|.stmx\n";
    return 2;
}

bool save(QWidget& w, const QString& out) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (w.grab().save(out)) return true;
    std::cerr << "quelta-screenshot: cannot write " << out.toStdString() << "\n";
    return false;
}

// The scheme window with its drawing in view and, when the same model exists
// as a text model beside the scheme file, that model in a text window.
int schemeShot(quelta::shell::tsimform& w, const QString& out, const QString& file) {
    w.resize(1100, 600);
    w.show();
    const QString textModel = file.left(file.size() - 4) + QStringLiteral(".ptm");
    const bool withText = QFileInfo::exists(textModel);
    if (withText) w.createChild(QStringLiteral("text"))->openFile(textModel);
    auto* window = w.createChild(QStringLiteral("scheme"));
    window->openFile(file);
    if (w.createopenerror()) return 1;
    // Element numbers off: on a listed element they share the place of its switches' text.
    auto* scheme = qobject_cast<quelta::scheme::TSchemaWindow*>(window);
    scheme->scheme.Sothutu = false;
    scheme->PaintBox1Paint();
    const QList<QMdiSubWindow*> subs = mdiArea(w)->subWindowList(QMdiArea::CreationOrder);
    const QSize area = mdiArea(w)->viewport()->size();
    const int schemeWidth = withText ? 640 : area.width() - 16;
    subs.back()->setGeometry(8, 8, schemeWidth, area.height() - 16);
    if (withText) subs.front()->setGeometry(schemeWidth + 16, 8, area.width() - schemeWidth - 24, area.height() - 16);
    mdiArea(w)->setActiveSubWindow(subs.back());
    w.hours = 0;
    w.minutes = 7;
    w.seconds = 12;
    w.timer1timer();
    return save(w, out) ? 0 : 1;
}

// Draws the graph of the run as Execute > Draw Graph does for this choice.
quelta::graph::tsimbitmapform* drawGraph(quelta::shell::tsimform& w, const QString& mode, const QStringList& names) {
    auto& g = quelta::graph::GraphCommands::of(w);
    if (mode.startsWith(QLatin1String("--time"))) {
        g.radioscale = mode == QLatin1String("--time");
        g.modelTimeAxis = mode == QLatin1String("--time-axis");
        w.store_.timegrname.clear();
        for (const QString& n : names) w.store_.timegrname.push_back(n.toStdString());
        g.timegrparam();
    } else {
        if (names.size() != 2) return nullptr;
        g.param1name = names[0].toStdString();
        g.param2name = names[1].toStdString();
        g.phasegrparam();
    }
    return qobject_cast<quelta::graph::tsimbitmapform*>(w.activechild());
}

// The table on the left behind, the graph window sized to its whole picture.
int graphShot(quelta::shell::tsimform& w, const QString& out, const QString& mode, const QStringList& names) {
    const QList<QMdiSubWindow*> subs = mdiArea(w)->subWindowList(QMdiArea::CreationOrder);
    const QSize area = mdiArea(w)->viewport()->size();
    subs[1]->setGeometry(0, 0, area.width() * 3 / 5, area.height());
    mdiArea(w)->setActiveSubWindow(subs[1]);
    auto* graph = drawGraph(w, mode, names);
    if (!graph) {
        std::cerr << "quelta-screenshot: nothing to draw for " << names.join(',').toStdString() << "\n";
        return 1;
    }
    // A larger plot through the size spins, as the user sets it.
    w.setSpinValue(quelta::platform::kHeightSpin, 100);
    w.setSpinValue(quelta::platform::kWidthSpin, 200);
    auto* sub = qobject_cast<QMdiSubWindow*>(graph->parentWidget());
    const QSize frame = sub->size() - graph->size();
    const QSize size = (graph->bitmap.bitmap.size() + QSize(4, 4) + frame).boundedTo(area);
    sub->setGeometry(area.width() - size.width(), 0, size.width(), size.height());
    subs[0]->hide();
    w.hours = 0;
    w.minutes = 3;
    w.seconds = 41;
    w.timer1timer();
    return save(w, out) ? 0 : 1;
}

// The graph window that `command` leaves active, beside the table behind it,
// with the dialog it asks answered by `answer`.
int commandShot(quelta::shell::tsimform& w, const QString& out, const QString& menuItem,
                quelta::platform::ScriptedPlatform::DialogHandler answer) {
    quelta::platform::ScriptedPlatform ui;
    ui.dialogAnswers.push_back(std::move(answer));
    ui.unscripted = [](const QString& what) { std::cerr << "quelta-screenshot: " << what.toStdString() << "\n"; };
    quelta::platform::install(&ui);
    if (auto* item = w.findChild<QAction*>(menuItem)) item->trigger();
    quelta::platform::install(nullptr);
    for (const QString& m : ui.messages) std::cerr << "quelta-screenshot: " << m.toStdString() << "\n";
    const QList<QMdiSubWindow*> subs = mdiArea(w)->subWindowList(QMdiArea::CreationOrder);
    const QSize area = mdiArea(w)->viewport()->size();
    QMdiSubWindow* graph = nullptr;
    for (QMdiSubWindow* s : subs)
        if (qobject_cast<quelta::graph::tsimbitmapform*>(s->widget())) graph = s;
    if (!graph) return 1;
    for (QMdiSubWindow* s : subs)
        if (s != graph) s->setGeometry(0, 0, area.width() / 2, area.height());
    subs[0]->hide();
    auto* picture = qobject_cast<quelta::graph::tsimbitmapform*>(graph->widget());
    const QSize frame = graph->size() - picture->size();
    const QSize size = (picture->bitmap.bitmap.size() + QSize(4, 4) + frame).boundedTo(area);
    graph->setGeometry(area.width() - size.width(), 0, size.width(), size.height());
    mdiArea(w)->setActiveSubWindow(graph);
    w.hours = 0;
    w.minutes = 5;
    w.seconds = 2;
    w.timer1timer();
    return save(w, out) ? 0 : 1;
}

int multirunShot(quelta::shell::tsimform& w, const QString& out, const QString& element) {
    using quelta::analysis::TMultiRunForm;
    return commandShot(w, out, QStringLiteral("Multirun1"),
                       quelta::platform::ScriptedPlatform::fillThenClick<TMultiRunForm>(
                           [element, out](TMultiRunForm& d) {
                               d.setVaried(QStringLiteral("contactrate"), QStringLiteral("uniform(0.2,0.4)"));
                               d.setVaried(QStringLiteral("recoveryrate"), QStringLiteral("triangular(0.07,0.1,0.14)"));
                               for (int i = 0; i < d.ElementList->count(); ++i)
                                   d.setRecorded(d.ElementList->item(i)->text(), d.ElementList->item(i)->text() == element);
                               d.RunsEdit->setValue(1000);
                               d.LatinBttn->setChecked(true);
                               d.show();
                               // The dialog as it was filled in, beside the result.
                               d.grab().save(out.left(out.size() - 4) + QStringLiteral("-dialog.png"));
                           },
                           QStringLiteral("Run")));
}

int overlayShot(quelta::shell::tsimform& w, const QString& out, const QString& element) {
    using quelta::graph::TGraphForm;
    return commandShot(w, out, QStringLiteral("Graph1"),
                       quelta::platform::ScriptedPlatform::fillThenClick<TGraphForm>(
                           [element](TGraphForm& d) {
                               d.PageControl1->setCurrentWidget(d.TimeGr);
                               for (int i = 0; i < d.DSTimeList->count(); ++i)
                                   d.DSTimeList->item(i)->setSelected(d.DSTimeList->item(i)->text() == element);
                               d.pass12BttnClick();
                               d.SelName->setText(QStringLiteral("contactrate"));
                               d.SelMin->setText(QStringLiteral("0.2"));
                               d.SelMax->setText(QStringLiteral("0.4"));
                               d.SelStep->setText(QStringLiteral("0.025"));
                               d.SensiYes->click();
                               d.SensiOverlay->setChecked(true);
                           },
                           QStringLiteral("Draw")));
}

// The windows of `subs` but `shown` hidden; those placed at their rectangles.
void arrange(quelta::shell::tsimform& w, const std::vector<std::pair<QWidget*, QRect>>& shown) {
    for (QMdiSubWindow* s : mdiArea(w)->subWindowList()) s->hide();
    for (const auto& [child, at] : shown) {
        auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
        sub->show();
        sub->setGeometry(at);
        mdiArea(w)->setActiveSubWindow(sub);
    }
}

// A model of another tool as the user brings it in: File > Open (its report
// beside the text model), Save, Execute > Run of the saved model and the time
// graph of `element`; then File > Open as Scheme, the completeness check, the
// scheme's run and its time graph. Works on a copy of the file, since saving
// the translation writes beside it.
int importShot(quelta::shell::tsimform& w, const QString& out, const QString& element, const QString& file) {
    using quelta::platform::FileChoice;
    using quelta::platform::ScriptedPlatform;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QFileInfo(file).fileName());
    if (!QFile::copy(file, copy)) return 1;
    w.resize(1280, 800);
    w.show();
    ScriptedPlatform ui;
    ui.unscripted = [](const QString& what) { std::cerr << "quelta-screenshot: " << what.toStdString() << "\n"; };
    quelta::platform::install(&ui);
    const QSize area = mdiArea(w)->viewport()->size();
    const int left = area.width() * 2 / 5;

    ui.openAnswers.push_back(FileChoice{copy, quelta::platform::kTypeAllFiles});
    w.openbuttonclick();
    auto* text = qobject_cast<quelta::editor::TEditForm*>(w.activechild());
    quelta::platform::ChildWindow* report = nullptr;
    for (auto* c : w.childWindows())
        if (c != text && qobject_cast<quelta::editor::TEditForm*>(c)) report = c;
    if (!text || !report) return 1;
    text->saveFile();
    const QString ptm = text->PathName;
    ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<quelta::shell::TDefineFileIO>(
        [ptm, &dir](quelta::shell::TDefineFileIO& d) {
            d.Edit1->setText(ptm);
            d.Edit2->setText(dir.filePath(QStringLiteral("results.tbl")));
            d.RadioButton2->setChecked(true);
        },
        QStringLiteral("Execute")));
    w.runmodel1click();
    auto* table = w.activechild();
    auto* graph = drawGraph(w, QStringLiteral("--time"), {element});
    if (!graph) return 1;
    // The graph as large as its picture at the right, its run's table below.
    const int right = area.width() - left;
    const auto graphHeight = [&](quelta::graph::tsimbitmapform* g) {
        mdiArea(w)->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(g->parentWidget()));
        w.setSpinValue(quelta::platform::kHeightSpin, 38);
        w.setSpinValue(quelta::platform::kWidthSpin, 40);
        const QWidget* sub = g->parentWidget();
        return std::min(g->bitmap.bitmap.height() + 4 + sub->height() - g->height(), area.height() * 3 / 5);
    };
    const int textGraphHeight = graphHeight(graph);
    arrange(w, {{report, QRect(0, 0, left, area.height() * 2 / 5)},
                {text, QRect(0, area.height() * 2 / 5, left, area.height() - area.height() * 2 / 5)},
                {table, QRect(left, textGraphHeight, right, area.height() - textGraphHeight)},
                {graph, QRect(left, 0, right, textGraphHeight)}});
    // The source's names in the table's header shown whole.
    if (auto* results = qobject_cast<quelta::table::TResultsForm*>(table))
        for (int c = 2; c <= 4; ++c) {
            const QString name = QString::fromStdString(results->grid().at(1, c));
            results->StringGrid1->setColWidth(c, results->StringGrid1->fontMetrics().horizontalAdvance(name) + 16);
        }
    w.hours = 0;
    w.minutes = 1;
    w.seconds = 24;
    w.timer1timer();
    if (!save(w, out)) return 1;

    ui.openAnswers.push_back(FileChoice{copy, quelta::platform::kTypeAllFiles});
    if (auto* item = w.findChild<QAction*>(QStringLiteral("OpenAsScheme1"))) item->trigger();
    auto* scheme = qobject_cast<quelta::scheme::TSchemaWindow*>(w.activechild());
    if (!scheme) return 1;
    scheme->scheme.completenessCheck();
    ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<quelta::shell::TSetTime>(
        [](quelta::shell::TSetTime& d) {
            d.StartT->setText(QStringLiteral("0"));
            d.EndT->setText(QStringLiteral("30"));
            d.StepT->setText(QStringLiteral("0.125"));
        },
        QStringLiteral("Continue")));
    scheme->RunschemaClick();
    auto* schemeTable = w.activechild();
    auto* schemeGraph = drawGraph(w, QStringLiteral("--time"), {element});
    if (!schemeGraph || schemeGraph == graph) return 1;
    const int schemeGraphHeight = graphHeight(schemeGraph);
    arrange(w, {{scheme, QRect(0, 0, left, area.height())},
                {schemeTable, QRect(left, schemeGraphHeight, right, area.height() - schemeGraphHeight)},
                {schemeGraph, QRect(left, 0, right, schemeGraphHeight)}});
    w.minutes = 2;
    w.seconds = 3;
    w.timer1timer();
    quelta::platform::install(nullptr);
    for (const QString& m : ui.messages) std::cerr << "quelta-screenshot: " << m.toStdString() << "\n";
    return save(w, out.left(out.size() - 4) + QStringLiteral("-scheme.png")) ? 0 : 1;
}

// The listed element's dialog as a double-click opens it, with seven points.
int listedShot(quelta::shell::tsimform& w, const QString& out) {
    using namespace quelta::scheme;
    Scheme s;
    const auto f = s.InsertElement(kListedKind, 100, 100);
    const auto y = s.InsertElement(kVarKind, 300, 100);
    TElement& e = s.Elements[static_cast<std::size_t>(f)];
    e.Name = "Birth rate";
    e.VarName = "birthrate";
    e.LFCalc = "-++";
    e.LFtime = {0, 10, 20, 30, 40, 50, 60};
    e.LFvalue = {0.03, 0.029, 0.027, 0.025, 0.022, 0.02, 0.018};
    s.Elements[static_cast<std::size_t>(y)].VarName = "births";
    s.Elements[static_cast<std::size_t>(y)].Name = "Births";
    e.OutVar = {y};  // shown under "Elements being influenced"
    SchemeDialogs& dialogs = SchemeDialogs::instance();
    const ElementEdit edit = beginElementEdit(s, f, dialogs.values, w.numberFormat());
    QDialog* d = dialogs.load(edit.dialog);
    d->show();
    return save(*d, out) ? 0 : 1;
}

// The run's table alone in the frame: two columns fitted to their headers (as a
// double-click on their edges does), the tool tip of a cut one shown.
int tableShot(quelta::shell::tsimform& w, const QString& out) {
    auto* table = qobject_cast<quelta::table::TResultsForm*>(w.activechild());
    if (!table) return 1;
    const QList<QMdiSubWindow*> subs = mdiArea(w)->subWindowList(QMdiArea::CreationOrder);
    subs[0]->hide();
    const QSize area = mdiArea(w)->viewport()->size();
    subs[1]->setGeometry(0, 0, area.width() * 3 / 4, area.height() * 3 / 4);
    mdiArea(w)->setActiveSubWindow(subs[1]);
    quelta::table::ResultsGrid* grid = table->StringGrid1;
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // Grid column 3 (the first state's rate) fitted; column 5, the next rate, still cut and its name in a tool tip.
    grid->resizeColumnToContents(2);
    QHeaderView* header = grid->horizontalHeader();
    const QPoint cut(header->sectionViewportPosition(4) + 20, grid->defaultRowHeight() * 3 / 2);
    QToolTip::showText(header->viewport()->mapToGlobal(cut), QString::fromStdString(table->grid().at(1, 5)),
                       header->viewport());
    w.hours = 0;
    w.minutes = 2;
    w.seconds = 5;
    w.timer1timer();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        const QRect frame = w.frameGeometry().intersected(screen.rect());
        if (screen.copy(frame).save(out)) return 0;
        std::cerr << "quelta-screenshot: cannot write " << out.toStdString() << "\n";
        return 1;
    }
    return save(w, out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QString mode;
    QStringList names;
    const bool listed = !args.isEmpty() && args.front() == QLatin1String("--listed");
    const bool tableMode = !args.isEmpty() && args.front() == QLatin1String("--table");
    if (listed) {
        if (args.size() != 2) return usage();
        args.removeFirst();
        args << QString();
    } else if (tableMode) {
        args.removeFirst();
    } else if (!args.isEmpty() && args.front().startsWith(QLatin1String("--"))) {
        static const QStringList modes{QStringLiteral("--time"), QStringLiteral("--phase"), QStringLiteral("--time-axis"),
                                       QStringLiteral("--multirun"), QStringLiteral("--overlay"),
                                       QStringLiteral("--import")};
        if (args.size() != 4 || !modes.contains(args[0])) return usage();
        mode = args.takeFirst();
        names = args.takeFirst().split(QLatin1Char(','));
    }
    if (args.size() != 2) return usage();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString out = args[0];
    const QString model = args[1];

    quelta::shell::tsimform::Options options;
    options.startupRequests = false;
    // The kinds the pictures show.
    quelta::shell::tsimform w(options, {quelta::editor::textWindowKind(), quelta::graph::graphWindowKind(),
                                        quelta::scheme::schemeWindowKind(), quelta::table::tableWindowKind(),
                                        quelta::analysis::multiRunKind(), quelta::interchange::importedModelKind()});
    if (listed) return listedShot(w, out);
    if (mode == QLatin1String("--import")) return importShot(w, out, names.value(0), model);
    if (model.endsWith(QLatin1String(".vec"), Qt::CaseInsensitive)) return schemeShot(w, out, model);
    w.resize(1280, 800);
    w.show();

    // The model in a text window, then its run in a table window.
    auto* text = w.createChild(QStringLiteral("text"));
    text->openFile(model);
    w.files.modelfile = model;
    w.files.saveresults = false;
    w.store_.exitRUN = false;
    w.store_.modelfile = model.toStdString();
    w.engine_.readtextmodel();
    if (w.store_.exitRUN) {
        std::cerr << "quelta-screenshot: the model did not run\n";
        return 1;
    }
    w.store_.run = true;
    w.enableDrawGraphCommands();
    if (mode == QLatin1String("--multirun")) return multirunShot(w, out, names.value(0));
    if (mode == QLatin1String("--overlay")) return overlayShot(w, out, names.value(0));
    if (!mode.isEmpty()) return graphShot(w, out, mode, names);
    if (tableMode) return tableShot(w, out);

    // Text window on the left, the table on the right; the table active.
    const QList<QMdiSubWindow*> subs = mdiArea(w)->subWindowList(QMdiArea::CreationOrder);
    const QSize area = mdiArea(w)->viewport()->size();
    subs[0]->setGeometry(0, 0, area.width() * 2 / 5, area.height());
    subs[1]->setGeometry(area.width() * 2 / 5, 0, area.width() - area.width() * 2 / 5, area.height());
    mdiArea(w)->setActiveSubWindow(subs[1]);
    w.hours = 0;
    w.minutes = 3;
    w.seconds = 41;
    w.timer1timer();
    return save(w, out) ? 0 : 1;
}
