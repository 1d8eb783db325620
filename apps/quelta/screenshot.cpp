// quelta-screenshot: renders the workbench into a PNG, for the documentation:
// with a text model, a text window and the table of its run; with a scheme
// (.vec), the scheme window showing it.
// Usage: quelta-screenshot OUT.png MODEL.ptm|SCHEME.vec
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyleFactory>
#include <QTimer>
#include <iostream>

#include "platform/child_window.h"
#include "scheme/gui/TSchemaWindow.h"
#include "shell/tsimform.h"

namespace {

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
    const QList<QMdiSubWindow*> subs = w.mdiArea->subWindowList(QMdiArea::CreationOrder);
    const QSize area = w.mdiArea->viewport()->size();
    const int schemeWidth = withText ? 640 : area.width() - 16;
    subs.back()->setGeometry(8, 8, schemeWidth, area.height() - 16);
    if (withText) subs.front()->setGeometry(schemeWidth + 16, 8, area.width() - schemeWidth - 24, area.height() - 16);
    w.mdiArea->setActiveSubWindow(subs.back());
    w.hours = 0;
    w.minutes = 7;
    w.seconds = 12;
    w.timer1timer();
    return save(w, out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quelta-screenshot OUT.png MODEL.ptm|SCHEME.vec\n";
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
    return save(w, out) ? 0 : 1;
}
