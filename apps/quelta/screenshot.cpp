// quelta-screenshot: renders the workbench into a PNG, for the documentation:
// a text window with the model and the table of its run, or the table with a
// time graph or a phase graph of the run in a graph window.
// Usage: quelta-screenshot OUT.png MODEL.ptm
//        quelta-screenshot --time A,B,.. OUT.png MODEL.ptm
//        quelta-screenshot --phase Y,X OUT.png MODEL.ptm
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTimer>
#include <iostream>

#include "graph/gui/graph_commands.h"
#include "graph/gui/tsimbitmapform.h"
#include "platform/child_window.h"
#include "shell/tsimform.h"

namespace {

int usage() {
    std::cerr << "usage: quelta-screenshot [--time A,B,..|--phase Y,X] OUT.png MODEL.ptm\n";
    return 2;
}

// Draws the graph of the run as Execute > Draw Graph does for this choice.
quelta::graph::tsimbitmapform* drawGraph(quelta::shell::tsimform& w, const QString& mode, const QStringList& names) {
    auto& g = quelta::graph::GraphCommands::of(w);
    if (mode == QLatin1String("--time")) {
        g.radioscale = true;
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

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QString mode;
    QStringList names;
    if (!args.isEmpty() && args.front().startsWith(QLatin1String("--"))) {
        if (args.size() != 4 || (args[0] != QLatin1String("--time") && args[0] != QLatin1String("--phase")))
            return usage();
        mode = args.takeFirst();
        names = args.takeFirst().split(QLatin1Char(','));
    }
    if (args.size() != 2) return usage();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quelta Studio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString out = args[0];
    const QString model = args[1];

    quelta::shell::tsimform::Options options;
    options.startupRequests = false;
    quelta::shell::tsimform w(options);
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

    const QList<QMdiSubWindow*> subs = w.mdiArea->subWindowList(QMdiArea::CreationOrder);
    const QSize area = w.mdiArea->viewport()->size();
    if (mode.isEmpty()) {
        // Text window on the left, the table on the right; the table active.
        subs[0]->setGeometry(0, 0, area.width() * 2 / 5, area.height());
        subs[1]->setGeometry(area.width() * 2 / 5, 0, area.width() - area.width() * 2 / 5, area.height());
        w.mdiArea->setActiveSubWindow(subs[1]);
    } else {
        // The table on the left behind, the graph window sized to its whole picture.
        subs[0]->showMinimized();
        subs[1]->setGeometry(0, 0, area.width() * 3 / 5, area.height());
        w.mdiArea->setActiveSubWindow(subs[1]);
        auto* graph = drawGraph(w, mode, names);
        if (!graph) {
            std::cerr << "quelta-screenshot: nothing to draw for " << names.join(',').toStdString() << "\n";
            return 1;
        }
        // A larger plot through the size spins, as the user sets it.
        w.SpinEdit1->setValue(100);
        w.SpinEdit2->setValue(200);
        auto* sub = qobject_cast<QMdiSubWindow*>(graph->parentWidget());
        const QSize frame = sub->size() - graph->size();
        const QSize want = graph->bitmap.bitmap.size() + QSize(4, 4) + frame;
        const QSize size = want.boundedTo(area);
        sub->setGeometry(area.width() - size.width(), 0, size.width(), size.height());
        subs[0]->hide();
    }
    w.hours = 0;
    w.minutes = 3;
    w.seconds = 41;
    w.timer1timer();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (!w.grab().save(out)) {
        std::cerr << "quelta-screenshot: cannot write " << out.toStdString() << "\n";
        return 1;
    }
    return 0;
}
