/*
 * Both commands stop at the first refusal or cancelled question and change nothing after it. The
 * busy check comes first, then the scheme-checked test, then the dialogs one at a time. The three
 * strings of the chosen time frame go in order to the exporter or the runner, together with the
 * main window's number format.
 */
#include "scheme/gui/scheme_commands.h"

#include <QFile>
#include <QFileInfo>

#include "engine/engine.h"
#include "platform/main_window_services.h"
#include "scheme/gui/TSchemaWindow.h"
#include "scheme/model_export.h"
#include "scheme/scheme_run.h"

namespace quelta::scheme {

namespace {

// Index of the text model entry in the window's save filters, so the save dialog opens with that
// type chosen.
constexpr int kTextModelFilter = 3;

// A file counts as existing only when it opens for reading, so one that exists but cannot be read
// is written without the replace question.
bool canBeRead(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

}  // namespace

void ExportModelClick(const Scheme& s, platform::MainWindowServices& main, const QString& folder) {
    if (!main.Ready()) return;
    platform::Platform& ui = main.platform();
    if (!s.SchemaGood) {
        ui.message(QString::fromLatin1(kSchemeNotCompleted));
        return;
    }
    platform::FileDialogRequest request;
    request.title = kExportTitle;
    request.directory = folder;
    request.filters = TSchemaWindow::saveFilters();
    request.filterIndex = kTextModelFilter;
    const auto choice = main.askSaveFileName(request);
    if (!choice) return;
    // The overwrite check and the export both use the name exportFileName derives from the choice,
    // not the name typed in the dialog.
    const QString path = QString::fromStdString(exportFileName(choice->path.toStdString()));
    if (canBeRead(path) && !main.confirmOverwrite(path)) return;
    const auto frame = main.askTimeFrame();
    if (!frame) return;
    const ExportResult r = exportModel(s, path.toStdString(), (*frame)[0].toStdString(), (*frame)[1].toStdString(),
                                       (*frame)[2].toStdString(), main.numberFormat());
    if (!r.ok) {
        ui.message(QString::fromStdString(r.message));
        return;
    }
    main.progress();
}

bool RunschemaClick(const Scheme& s, platform::MainWindowServices& main) {
    if (!main.Ready()) return false;
    if (!s.SchemaGood) {
        main.platform().message(QString::fromLatin1(kSchemeNotComplete));
        return false;
    }
    const auto frame = main.askTimeFrame();
    if (!frame) return false;
    // The run's own messages reach the user through the engine's host.
    if (!RunScheme(s, main.engine(), (*frame)[0].toStdString(), (*frame)[1].toStdString(),
                   (*frame)[2].toStdString(), main.numberFormat()))
        return false;
    // Reached only after RunScheme reports success; every earlier return leaves the Draw Graph
    // commands as they were.
    main.enableDrawGraphCommands();
    return true;
}

}  // namespace quelta::scheme
