// quelta-screenshot: renders the workbench with a text window, a table window
// and the status bar into a PNG, for the documentation.
// Usage: quelta-screenshot OUT.png MODEL.ptm
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyleFactory>
#include <QTimer>
#include <iostream>

#include "platform/child_window.h"
#include "shell/tsimform.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quelta-screenshot OUT.png MODEL.ptm\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quelta Studio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString model = QString::fromLocal8Bit(argv[2]);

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

    // Text window on the left, the table on the right; the table active.
    const QList<QMdiSubWindow*> subs = w.mdiArea->subWindowList(QMdiArea::CreationOrder);
    const QSize area = w.mdiArea->viewport()->size();
    subs[0]->setGeometry(0, 0, area.width() * 2 / 5, area.height());
    subs[1]->setGeometry(area.width() * 2 / 5, 0, area.width() - area.width() * 2 / 5, area.height());
    w.mdiArea->setActiveSubWindow(subs[1]);
    w.hours = 0;
    w.minutes = 3;
    w.seconds = 41;
    w.timer1timer();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (!w.grab().save(out)) {
        std::cerr << "quelta-screenshot: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
