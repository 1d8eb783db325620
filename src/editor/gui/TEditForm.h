#pragma once
// The text model window: a plain editor in which a model is written, opened,
// saved (as a .ptm text model file, as plain text, or as rich text under an
// .rtf name), searched and printed.
#include <QString>
#include <QStringList>

#include "editor/gui/rich_edit_control.h"
#include "platform/child_window.h"

namespace quelta::editor {

class TEditForm : public platform::ChildWindow {
    Q_OBJECT
public:
    explicit TEditForm(platform::MainWindowServices& main, QWidget* parent = nullptr);

    static inline const QString kNoname = QStringLiteral("Noname");
    static QStringList saveFilters();  // ptmSaveDialog, indexes 1 to 3
    // File > Save As offers XMILE after them (an export of the model).
    static constexpr int kXmileFilter = 4;

    static constexpr char kKind[] = "text";
    QString kind() const override { return QLatin1String(kKind); }

    // Fields.
    RichEditControl* RichEdit1 = nullptr;
    QString PathName = kNoname;
    bool saved = false;
    long FoundAt = -1;
    // Shared by every text window: a search without a selection starts at the caret.
    static bool ContinueSearch;

    // Operations.
    void Open(const QString& path);
    void Save1Click();
    void Saveas1Click();
    void Print1Click();
    void Selectall1Click();
    void Find(const platform::SearchRequest& request);
    void ReplaceFind(const platform::SearchRequest& request);
    void ReplaceReplace(const platform::SearchRequest& request, bool all);
    bool CheckSaveFile();
    void ToolbarManagement();

    // The editor's lines as a text model file holds them (a last empty line dropped).
    QStringList lines() const;
    // Lines counted as the status bar shows them.
    int lineCount() const;

    // Child window.
    void FormCreate() override;
    void FormActivate() override;
    void FormDeactivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void openFile(const QString& path) override { Open(path); }
    void showLine(int line) override;
    int openFilterIndex() const override { return platform::kTypePlainTextAll; }
    QString filePath() const override { return PathName == kNoname ? QString() : PathName; }
    bool checkSaveFile() override { return CheckSaveFile(); }
    void saveFile() override { Save1Click(); }
    void saveFileAs() override { Saveas1Click(); }
    void printWindow() override { Print1Click(); }
    void copyToClipboard() override;
    void paste() override;
    void cut() override;
    void deleteSelection() override;
    void clearAll() override;
    void undo() override;
    void selectAll() override { Selectall1Click(); }
    void find(const platform::SearchRequest& r) override { Find(r); }
    void replaceFind(const platform::SearchRequest& r) override { ReplaceFind(r); }
    void replaceReplace(const platform::SearchRequest& r, bool all) override { ReplaceReplace(r, all); }
    void applyFont(const QFont& font) override;

private slots:
    void RichEdit1Change();
    void RichEdit1SelectionChange();

private:
    enum class SaveAsResult { Cancelled, Declined, Written, Failed };
    SaveAsResult saveAsFromDialog(bool offerXmile);
    void saveAsXmile(const QString& path);
    bool writeTo(const QString& path);
    // The file's text; Failed after the read's own message, TooLong (nothing
    // shown yet) when the text is more than the editor holds.
    enum class ReadResult { Read, Failed, TooLong };
    ReadResult readFrom(const QString& path, QString& text);
    void afterWrite();
    void setCaptionFor(const QString& path);
    void searchFrom(const platform::SearchRequest& request);

    int lastCursorRevision_ = -1;
    // How the plain text file last read was written, so that saving it keeps
    // its byte order mark and line ends (new files: neither, LF).
    bool plainBom_ = false;
    bool plainCrLf_ = false;
};

// The text window kind: .ptm and .txt files (.rtf too from the command line),
// the Text Model menu.
platform::ChildWindowKind textWindowKind();

}  // namespace quelta::editor
