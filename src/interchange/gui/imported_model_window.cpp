// Files of other tools (.xmile, .stmx, .mdl) opened from File > Open or the
// command line: the translated model in a text model window named after the
// file with .ptm (not yet saved), and the import report in a text window
// beside it. Imported models run in double-precision arithmetic, and the
// results table of a run of the file the window saves shows the source's names.
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "interchange/gui/imported_model_window.h"

#include "editor/gui/TEditForm.h"
#include "engine/engine.h"
#include "interchange/import.h"
#include "interchange/scheme_layout.h"
#include "scheme/gui/TSchemaWindow.h"
#include "platform/child_window.h"
#include "platform/main_window_services.h"
#include "table/gui/results_transfer.h"

namespace quelta::interchange {

namespace {

QString textKind() { return QLatin1String(editor::TEditForm::kKind); }

// A text model window whose first file is translated from another tool's;
// afterwards it is a text model window like any other.
class ImportedModelWindow : public editor::TEditForm {
public:
    using TEditForm::TEditForm;

    // File > Open of a text model while this window is active.
    void reopen(const QString& path) override {
        sourceNames_.clear();
        Open(path);
    }

    // Wherever the model is saved, a run of that file shows the source's names.
    void saveFile() override {
        TEditForm::saveFile();
        rememberSourceNames();
    }
    void saveFileAs() override {
        TEditForm::saveFileAs();
        rememberSourceNames();
    }
    bool checkSaveFile() override {
        const bool done = TEditForm::checkSaveFile();
        rememberSourceNames();
        return done;
    }

    void openFile(const QString& path) override {
        const ImportResult r = importFile(path.toStdString());
        const QFileInfo info(path);
        // The report first, so the model's window ends up active beside it.
        if (auto* report = dynamic_cast<editor::TEditForm*>(mainWindow().createChild(textKind()))) {
            report->RichEdit1->setPlainText(QString::fromStdString(r.report));
            report->RichEdit1->document()->setModified(false);
            report->setWindowTitle(QStringLiteral("Quelta - Import report - %1").arg(info.fileName()));
        }
        QStringList text;
        for (const auto& l : r.lines) text << QString::fromStdString(l);
        RichEdit1->setPlainText(text.join(QLatin1Char('\n')));
        RichEdit1->moveCursor(QTextCursor::Start);
        const QString ptm = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ptm");
        PathName = ptm;
        saved = false;
        setWindowTitle(QStringLiteral("Quelta - Text Model - %1").arg(QFileInfo(ptm).fileName()));
        RichEdit1->document()->setModified(!r.refused);
        if (r.refused) {
            mainWindow().setCreateopenerror(true);
            mainWindow().platform().message(QString::fromStdString(refusalMessage(r)));
        } else {
            mainWindow().store().arithmetic = engine::Arithmetic::Double;
            sourceNames_ = r.displayNames;
            rememberSourceNames();
        }
        ToolbarManagement();
        // The model's window in front, the report beside it.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }

private:
    void rememberSourceNames() {
        if (!sourceNames_.empty() && saved) table::setSourceNames(PathName, sourceNames_);
    }

    std::map<std::string, std::string> sourceNames_;
};

// File > Open as Scheme: a model of another tool as a scheme window laid out
// from the file's view (named after the file with .vec, not yet saved), with
// the import report beside it.
void openAsScheme(platform::MainWindowServices& main) {
    const auto choice = main.openDialog(platform::kTypeAllFiles, QStringLiteral("Open file"), QString());
    if (!choice) return;
    const QString path = choice->path;
    const ImportResult r = importFile(path.toStdString());
    const QFileInfo info(path);
    if (auto* report = dynamic_cast<editor::TEditForm*>(main.createChild(textKind()))) {
        report->RichEdit1->setPlainText(QString::fromStdString(r.report));
        report->RichEdit1->document()->setModified(false);
        report->setWindowTitle(QStringLiteral("Quelta - Import report - %1").arg(info.fileName()));
    }
    if (r.refused) {
        main.platform().message(QString::fromStdString(refusalMessage(r)));
        return;
    }
    auto* window = dynamic_cast<scheme::TSchemaWindow*>(main.createChild(QLatin1String(scheme::TSchemaWindow::kKind)));
    if (!window) return;
    const QString vec = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".vec");
    window->scheme = schemeFromImport(r);
    window->scheme.PathName = vec.toStdString();
    window->setWindowTitle(scheme::TSchemaWindow::childCaption(vec));
    window->PaintBox1Paint();
    main.store().arithmetic = engine::Arithmetic::Double;
}

}  // namespace

platform::ChildWindowKind importedModelKind() {
    platform::ChildWindowKind k;
    k.kind = QStringLiteral("imported");
    k.create = [](platform::MainWindowServices& main) -> platform::ChildWindow* { return new ImportedModelWindow(main); };
    k.openExtensions = k.commandLineExtensions = {QStringLiteral(".xmile"), QStringLiteral(".stmx"),
                                                  QStringLiteral(".mdl")};
    platform::KindCommand openAsSchemeCommand;
    openAsSchemeCommand.menu = QStringLiteral("File");
    openAsSchemeCommand.objectName = QStringLiteral("OpenAsScheme1");
    openAsSchemeCommand.caption = QStringLiteral("Open as Scheme");
    openAsSchemeCommand.run = &openAsScheme;
    openAsSchemeCommand.checkReady = false;
    k.commands = {openAsSchemeCommand};
    return k;
}

}  // namespace quelta::interchange
