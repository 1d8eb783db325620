/*
 * A child window that edits model text in a plain-text editor, and opens and saves .ptm model
 * files, plain text and RTF. Edits, selection moves and activation all end in ToolbarManagement,
 * which sends the enabled commands and the line count to the main window. Opening reads into a
 * string first and replaces the window's text only on success. Saving picks a format by extension,
 * and the modified flag and saved decide what closing must ask. Find and replace share the
 * class-wide ContinueSearch flag and FoundAt, which searchFrom sets.
 */
#include "editor/gui/TEditForm.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QVBoxLayout>

#include "platform/rtf_font.h"
#include "editor/rtf.h"
#include "editor/search.h"
#include "engine/engine.h"
#include "interchange/gui/xmile_save.h"
#include "platform/main_window_services.h"
#include "platform/save_file.h"
#include "stream/text_codec.h"

namespace quelta::editor {

using platform::kSizePanel1;
using platform::kWorkingTimePanel;

// Shared by every text window; it is passed to searchStart with the current selection to choose
// where the next search begins.
bool TEditForm::ContinueSearch = false;

namespace {

// Looks only at the file name, so a dot in a folder name does not count. Example: "/a.b/model.PTM"
// gives ".ptm"; "README" gives an empty string.
QString lowerExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// The name with its extension replaced (or appended when it has none).
QString changeExtension(const QString& path, const QString& ext) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder, so the extension is appended. Example:
    // "dir.x/model" with ".txt" gives "dir.x/model.txt"; "a/b.ptm" gives "a/b.txt".
    if (dot > slash) return path.left(dot) + ext;
    return path + ext;
}

// Both are passed to findText: case folding one UTF-16 unit at a time, and word units as letters,
// digits or underscore.
char16_t foldUnit(char16_t c) { return QChar(c).toCaseFolded().unicode(); }
bool wordUnit(char16_t c) { return QChar(c).isLetterOrNumber() || c == u'_'; }

QString decodePlainText(const QByteArray& bytes) {
    // Strict UTF-8 is tried first; any invalid sequence makes the whole file go through
    // cp1252ToUtf8 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromStdString(stream::cp1252ToUtf8(bytes.toStdString()));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // CR LF is replaced before lone CR; otherwise each CR LF would become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

// The order matters: saveAsFromDialog maps filter index 1 to .ptm, 2 to .txt and 3 to everything
// else.
QStringList TEditForm::saveFilters() {
    return {QStringLiteral("Quelta plain text model (*.ptm)"), QStringLiteral("Plain text (*.txt)"),
            QStringLiteral("All file (*.*)")};
}

TEditForm::TEditForm(platform::MainWindowServices& main, QWidget* parent) : ChildWindow(main, parent) {
    setWindowTitle(QStringLiteral("Quelta - Text Child Window - Noname"));
    resize(337, 278);
    RichEdit1 = new RichEditControl(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setMaxLength(5'000'000);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(16);
    RichEdit1->setFont(font);
    // The selection stays visible when the editor loses the focus.
    QPalette pal = RichEdit1->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    RichEdit1->setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);
    connect(RichEdit1, &QPlainTextEdit::textChanged, this, &TEditForm::RichEdit1Change);
    connect(RichEdit1, &QPlainTextEdit::selectionChanged, this, &TEditForm::RichEdit1SelectionChange);
    connect(RichEdit1, &QPlainTextEdit::cursorPositionChanged, this, &TEditForm::RichEdit1SelectionChange);
    // Starting revision, so a cursor signal not caused by an edit counts as a selection change.
    lastCursorRevision_ = RichEdit1->document()->revision();
}

// Counts blocks, less a trailing empty one. Example: "a\nb\n" has three blocks, and the last has
// length 1 (its terminator only), so the count is 2.
int TEditForm::lineCount() const {
    const QTextDocument* doc = RichEdit1->document();
    // An empty document still has one block; it counts as zero lines.
    if (RichEdit1->textLength() == 0) return 0;
    int n = doc->blockCount();
    if (doc->lastBlock().length() <= 1) --n;  // an empty last line does not count
    return n;
}

QStringList TEditForm::lines() const {
    // Follows the same rule as lineCount: text after the final newline is a line only when it is
    // not empty.
    QStringList l = RichEdit1->toPlainText().split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

void TEditForm::FormCreate() {
    mainWindow().menucuasocon(0);
    PathName = kNoname;
    mainWindow().setPrintHint(QStringLiteral("Print document"));
    mainWindow().setStatusText(kSizePanel1, QStringLiteral("Number of lines: %1").arg(lineCount()));
    mainWindow().buttonvisible(QString());
    RichEdit1->document()->setModified(false);
    // saved false means no file backs the window, so CheckSaveFile will go through the Save As
    // dialog.
    saved = false;
    ToolbarManagement();
}

// Builds a comma list of enabled commands, with paste always present. Example: modified text with
// a selection gives "save,undo,cut,copy,delete,selectall,find,replace,clear,paste".
void TEditForm::ToolbarManagement() {
    QString list;
    if (RichEdit1->document()->isModified())
        list = RichEdit1->textLength() == 0 ? QStringLiteral("undo") : QStringLiteral("save,undo");
    if (RichEdit1->textCursor().hasSelection()) list += QStringLiteral(",cut,copy,delete");
    if (RichEdit1->textLength() > 0) list += QStringLiteral(",selectall,find,replace,clear");
    mainWindow().setStatusText(kSizePanel1, QStringLiteral("Number of rows: %1").arg(lineCount()));
    mainWindow().setPrintHint(QStringLiteral("Print the content of the text model window"));
    mainWindow().buttonvisible(list + QStringLiteral(",paste"));
}

void TEditForm::RichEdit1Change() {
    // Records the revision, so the cursor signals this edit also fires are recognised in
    // RichEdit1SelectionChange.
    lastCursorRevision_ = RichEdit1->document()->revision();
    ToolbarManagement();
    mainWindow().setStatusText(kSizePanel1, QStringLiteral("Number of lines: %1").arg(lineCount()));
}

void TEditForm::RichEdit1SelectionChange() {
    // A caret moved by an edit was already handled as a text change.
    const int revision = RichEdit1->document()->revision();
    // An edit not yet recorded: only the revision is taken, and the toolbar update is left to the
    // text-change handling.
    if (revision != lastCursorRevision_) {
        lastCursorRevision_ = revision;
        return;
    }
    ToolbarManagement();
}

void TEditForm::FormActivate() { ToolbarManagement(); }

void TEditForm::FormDeactivate() {
    mainWindow().setStatusText(kWorkingTimePanel, QString());
    mainWindow().setStatusText(kSizePanel1, QString());
    mainWindow().setPrintHint(QStringLiteral("Print active child window"));
}

// Closing goes on only when the main window reports Ready and any unsaved text was saved or
// discarded.
bool TEditForm::FormCloseQuery() { return mainWindow().Ready() && CheckSaveFile(); }

void TEditForm::FormClose() {
    mainWindow().menucuasocon(-1);
    mainWindow().setStatusText(kWorkingTimePanel, QString());
    mainWindow().setStatusText(kSizePanel1, QString());
    mainWindow().buttonvisible(QString());
    mainWindow().setPrintHint(QStringLiteral("Print child window"));
}

void TEditForm::setCaptionFor(const QString& path) {
    setWindowTitle(QStringLiteral("Text model window - ") + QFileInfo(path).fileName());
}

// Fills text and returns Read. On a failure it shows the error itself and returns Failed. When the
// text is too long it returns TooLong without a message, leaving that to the caller.
TEditForm::ReadResult TEditForm::readFrom(const QString& path, QString& text) {
    QByteArray bytes;
    QString error;
    if (!platform::readWholeFile(path, bytes, &error)) {
        mainWindow().platform().message(
            QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), error));
        return ReadResult::Failed;
    }
    // No UTF-8 character takes more than three bytes for a UTF-16 unit.
    const auto longerThanTheEditor = [this](qsizetype units) { return units > RichEdit1->maxLength(); };
    if (lowerExtension(path) != QLatin1String(".ptm")) {
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const bool rtf = isRtf(view);
        // This early bound, taken before decoding, also holds for the single-byte fallback.
        // Example: 15,000,003 bytes mean at least 5,000,001 units, over the limit of 5,000,000 set
        // in the constructor.
        if (!rtf && longerThanTheEditor(bytes.size() / 3)) return ReadResult::TooLong;
        // The byte-order mark and the CR LF style are noted from the raw bytes, so writeTo can
        // write the file back the same way.
        const bool bom = !rtf && bytes.startsWith("\xEF\xBB\xBF");
        const bool crLf = !rtf && bytes.contains("\r\n");
        text = rtf ? QString::fromStdString(readRtf(view)) : decodePlainText(bytes);
        bytes.clear();
        // The exact check on the decoded text, after the raw bytes were released.
        if (longerThanTheEditor(text.size())) return ReadResult::TooLong;
        // Taken over only with the text: a refused file leaves the window as it was.
        plainBom_ = bom;
        plainCrLf_ = crLf;
        return ReadResult::Read;
    }
    // A text model file: an Integer n, then n Strings.
    try {
        // decodeModelLines signals malformed model files by throwing; the catch below turns that
        // into a message and Failed.
        const engine::ModelLines lines =
            engine::decodeModelLines(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        bytes.clear();
        std::size_t textBytes = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) textBytes += lines[i].size();
        const std::size_t breaks = lines.empty() ? 0 : lines.size() - 1;
        // Bound before converting: each line's UTF-8 gives at least a third as many units, plus
        // one unit per line break. Example: 3 lines of 30 bytes give 2 + 90/3 = 32.
        if (longerThanTheEditor(static_cast<qsizetype>(breaks + textBytes / 3))) return ReadResult::TooLong;
        QStringList l;
        for (std::size_t i = 0; i < lines.size(); ++i)
            l.push_back(QString::fromUtf8(lines[i].data(), static_cast<qsizetype>(lines[i].size())));
        text = l.join(QLatin1Char('\n'));
        if (longerThanTheEditor(text.size())) return ReadResult::TooLong;
        // A .ptm file's text carries no byte-order mark or CR LF to keep on a later plain-text
        // save.
        plainBom_ = false;
        plainCrLf_ = false;
        return ReadResult::Read;
    } catch (const std::exception& e) {
        mainWindow().platform().message(QString::fromUtf8(e.what()));
        return ReadResult::Failed;
    }
}

void TEditForm::Open(const QString& path) {
    // Pending edits are offered for saving first; Cancel, or a failed save, keeps the current
    // text.
    if (!CheckSaveFile()) return;
    const QString before = PathName;
    const QString caption = windowTitle();
    // Path and caption are set before reading, and put back when the text is too long.
    PathName = path;
    setCaptionFor(path);
    QString text;
    const ReadResult read = readFrom(path, text);
    if (read == ReadResult::TooLong) {
        // Opened cut, the text would later be saved over the whole file.
        PathName = before;
        setWindowTitle(caption);
        mainWindow().platform().message(QStringLiteral("Cannot open file \"%1\" in a text window: its text is "
                                                       "longer than the %2 characters a text window holds.")
                                            .arg(QDir::toNativeSeparators(path))
                                            .arg(RichEdit1->maxLength()));
        return;
    }
    if (read != ReadResult::Read) return;
    RichEdit1->setPlainText(text);
    mainWindow().progress();
    RichEdit1->moveCursor(QTextCursor::Start);
    // Freshly loaded text counts as unmodified, and saved marks PathName as a real file for
    // CheckSaveFile.
    RichEdit1->document()->setModified(false);
    saved = true;
    ToolbarManagement();
}

void TEditForm::showLine(int line) {
    // line is 1-based; a number with no block leaves the caret where it was.
    const QTextBlock block = RichEdit1->document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    RichEdit1->setTextCursor(cursor);
    RichEdit1->ensureCursorVisible();
    RichEdit1->setFocus();
}

// Picks the format by extension: .ptm as encoded model lines, .rtf as paragraphs in the editor's
// font and text colour. Anything else is written as UTF-8 plain text, with the byte-order mark and
// line breaks noted when the file was read.
bool TEditForm::writeTo(const QString& path) {
    QByteArray bytes;
    if (lowerExtension(path) == QLatin1String(".ptm")) {
        std::vector<std::string> l;
        // lines() drops a trailing empty line, so .ptm stores only real lines.
        for (const auto& line : lines()) l.push_back(line.toStdString());
        const auto encoded = engine::encodeModelFile(l);
        bytes = QByteArray(reinterpret_cast<const char*>(encoded.data()), static_cast<qsizetype>(encoded.size()));
    } else if (lowerExtension(path) != QLatin1String(".rtf")) {
        // Plain text stays plain text, so the runner and the Run command read it as model lines.
        QString text = RichEdit1->toPlainText();
        if (plainCrLf_) text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        bytes = (plainBom_ ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    } else {
        std::vector<std::string> paragraphs;
        // RTF keeps every paragraph, including an empty last one.
        for (const auto& p : RichEdit1->toPlainText().split(QLatin1Char('\n'))) paragraphs.push_back(p.toStdString());
        bytes = QByteArray::fromStdString(
            writeRtf(paragraphs, platform::rtfFontOf(RichEdit1->font(), RichEdit1->palette().color(QPalette::Text))));
    }
    // The earlier file stays whole unless the new one is written completely.
    QString error;
    if (!platform::saveWholeFile(path, bytes, &error)) {
        mainWindow().platform().message(platform::saveFailureMessage(
            path, QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), error)));
        return false;
    }
    return true;
}

void TEditForm::afterWrite() {
    RichEdit1->document()->setModified(false);
    saved = true;
    mainWindow().progress();
    ToolbarManagement();
}

void TEditForm::Save1Click() {
    // Unmodified text is not rewritten; a window without a file goes through Save As.
    if (!RichEdit1->document()->isModified()) return;
    if (PathName != kNoname) {
        if (writeTo(PathName)) afterWrite();
        return;
    }
    Saveas1Click();
}

void TEditForm::Saveas1Click() {
    // Empty text is never saved to a new file.
    if (RichEdit1->textLength() == 0) return;
    saveAsFromDialog(true);
}

// The dialog result and the XMILE export both return Cancelled, which CheckSaveFile treats like
// Written, so closing goes on. Declined and Failed stop it.
TEditForm::SaveAsResult TEditForm::saveAsFromDialog(bool offerXmile) {
    const QString remembered = PathName;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save file");
    request.fileName = PathName;
    request.filters = saveFilters();
    if (offerXmile) request.filters << interchange::xmileSaveFilter();
    if (PathName == kNoname) {
        // With no file yet, the dialog starts on the .ptm filter.
        request.filterIndex = 1;
    } else {
        const QString ext = lowerExtension(PathName).toUpper();
        // Example: "model.TXT" selects filter 2; "model.rtf" selects 3, all files.
        request.filterIndex = ext == QLatin1String(".TXT") ? 2 : ext == QLatin1String(".PTM") ? 1 : 3;
    }
    const auto choice = mainWindow().askSaveFileName(request);
    if (!choice) return SaveAsResult::Cancelled;
    if (offerXmile && choice->filterIndex == kXmileFilter) {
        saveAsXmile(interchange::xmileFileName(choice->path));
        return SaveAsResult::Cancelled;  // an export: the window's own file stays as it was
    }

    QString name = choice->path;
    const QString e = lowerExtension(name);
    // The saved name always ends in .txt or .ptm. A .txt name is kept as it is. Under filter 2,
    // any name not ending in .ptm becomes .txt. Every other name becomes .ptm. Example:
    // "notes.rtf" under all files becomes "notes.ptm".
    if (e != QLatin1String(".txt")) {
        if (choice->filterIndex == 2 && e != QLatin1String(".ptm"))
            name = changeExtension(name, QStringLiteral(".txt"));
        else
            name = changeExtension(name, QStringLiteral(".ptm"));
    }
    PathName = name;
    if (QFileInfo::exists(name) && !mainWindow().confirmOverwrite(name)) {
        // A declined overwrite restores the earlier path, so the window stays tied to its old
        // file.
        PathName = remembered;
        return SaveAsResult::Declined;
    }
    setCaptionFor(name);
    if (!writeTo(name)) return SaveAsResult::Failed;
    afterWrite();
    return SaveAsResult::Written;
}

void TEditForm::saveAsXmile(const QString& path) {
    // The model is named after the window's own file, or after the export path when the window is
    // unnamed; completeBaseName drops the extension.
    const QString named = PathName == kNoname ? path : PathName;
    std::vector<std::string> l;
    for (const auto& line : lines()) l.push_back(line.toStdString());
    interchange::saveXmileFile(mainWindow(), path, [&] {
        return interchange::writeXmile(l, {}, QFileInfo(named).completeBaseName().toStdString());
    });
}

// True means the caller may go on and the text may be dropped: it was unmodified, the answer was
// No, or it was saved. Cancel, a failed write or a declined overwrite give false.
bool TEditForm::CheckSaveFile() {
    if (!RichEdit1->document()->isModified()) return true;
    const auto answer = mainWindow().askYesNoCancel(QStringLiteral("Save file?"));
    if (answer == QMessageBox::No) return true;
    if (answer != QMessageBox::Yes) return false;
    // saved means PathName is a file this window read or wrote, so it is rewritten without a
    // dialog.
    if (saved) {
        // A save that failed keeps the window and its text.
        if (!writeTo(PathName)) return false;
        afterWrite();
        return true;
    }
    switch (saveAsFromDialog(false)) {
        case SaveAsResult::Cancelled:
        case SaveAsResult::Written:
            return true;
        case SaveAsResult::Declined:
        case SaveAsResult::Failed:
            return false;
    }
    return false;
}

void TEditForm::Print1Click() {
    QPrinter& printer = mainWindow().printer();
    // The printer is shared through the main window and takes this window's path as its document
    // name.
    printer.setDocName(PathName);
    if (!mainWindow().platform().printDialog(printer)) return;
    RichEdit1->document()->print(&printer);
}

void TEditForm::Selectall1Click() { RichEdit1->selectAll(); }

void TEditForm::searchFrom(const platform::SearchRequest& request) {
    const QTextCursor cursor = RichEdit1->textCursor();
    const int selStart = cursor.selectionStart();
    const int selLength = cursor.selectionEnd() - cursor.selectionStart();
    // searchStart uses the selection's start and length, together with ContinueSearch, to choose
    // where findText begins.
    const std::size_t start = searchStart(ContinueSearch, static_cast<std::size_t>(selStart),
                                          static_cast<std::size_t>(selLength));
    const QString text = RichEdit1->toPlainText();
    // Views QString's UTF-16 buffer without copying; the positions found are used directly as
    // cursor positions.
    const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    const std::u16string_view what(reinterpret_cast<const char16_t*>(request.text.utf16()),
                                   static_cast<std::size_t>(request.text.size()));
    FoundAt = findText(view, what, start, {request.matchCase, request.wholeWord}, {foldUnit, wordUnit});
    if (FoundAt == kNotFound) {
        mainWindow().platform().message(QStringLiteral("Can not find string: ") + request.text);
        return;
    }
    RichEdit1->setFocus();
    QTextCursor found(RichEdit1->document());
    found.setPosition(static_cast<int>(FoundAt));
    // foldUnit maps unit to unit, so a match always has the search text's length, and that many
    // units are selected.
    found.setPosition(static_cast<int>(FoundAt) + static_cast<int>(request.text.size()), QTextCursor::KeepAnchor);
    RichEdit1->setTextCursor(found);
}

void TEditForm::Find(const platform::SearchRequest& request) { searchFrom(request); }

void TEditForm::ReplaceFind(const platform::SearchRequest& request) { searchFrom(request); }

void TEditForm::ReplaceReplace(const platform::SearchRequest& request, bool all) {
    if (request.text.isEmpty()) return;
    // Each match is selected by searchFrom and replaced through the cursor, and the next search
    // continues past it. The loop ends at the first search that finds nothing, and that search
    // also shows the not-found message.
    if (all) {
        ContinueSearch = false;
        do {
            ReplaceFind(request);
            if (FoundAt != kNotFound) RichEdit1->textCursor().insertText(request.replacement);
            ContinueSearch = true;
        } while (FoundAt != kNotFound);
        // Reset, so later Find commands start with ContinueSearch false.
        ContinueSearch = false;
        return;
    }
    // Replacing one match needs a selection; the search for the next match follows.
    if (!RichEdit1->textCursor().hasSelection()) return;
    RichEdit1->textCursor().insertText(request.replacement);
    // Searching goes on from the replacement, not from the top.
    ContinueSearch = true;
    ReplaceFind(request);
}

void TEditForm::copyToClipboard() {
    const QTextCursor c = RichEdit1->textCursor();
    if (!c.hasSelection()) return;
    // QTextCursor marks line breaks in selected text with U+2029; they become '\n' for the
    // clipboard.
    mainWindow().platform().clipboard()->setText(c.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
}

void TEditForm::cut() {
    QTextCursor c = RichEdit1->textCursor();
    if (!c.hasSelection()) return;
    copyToClipboard();
    c.removeSelectedText();
}

void TEditForm::paste() {
    const QMimeData* data = mainWindow().platform().clipboard()->mimeData();
    if (!data || !data->hasText()) return;
    RichEdit1->insertLimited(data->text());
}

void TEditForm::deleteSelection() { RichEdit1->textCursor().removeSelectedText(); }

void TEditForm::clearAll() {
    RichEdit1->clear();  // clears the undo history too
    // Clearing leaves the document unmodified, so it is marked modified to make closing still ask
    // whether to save.
    RichEdit1->document()->setModified(true);
    ToolbarManagement();
}

void TEditForm::undo() { RichEdit1->undo(); }

void TEditForm::applyFont(const QFont& font) { RichEdit1->setFont(font); }

// Registers the window kind. It opens .ptm and .txt from the open dialog, and .rtf too from the
// command line, with the text-model filter as the default open type.
platform::ChildWindowKind textWindowKind() {
    platform::ChildWindowKind k;
    k.kind = QLatin1String(TEditForm::kKind);
    k.create = [](platform::MainWindowServices& main) -> platform::ChildWindow* { return new TEditForm(main); };
    k.openExtensions = {QStringLiteral(".ptm"), QStringLiteral(".txt")};
    k.showsModelMistakes = true;
    k.commandLineExtensions = {QStringLiteral(".ptm"), QStringLiteral(".txt"), QStringLiteral(".rtf")};
    k.filters = {{platform::kTypeTextModel, QStringLiteral("Quelta plain text model (*.ptm)")},
                 {platform::kTypePlainTextAll, QStringLiteral("Plain text all (*.ptm; *.txt)")},
                 {platform::kTypePlainTextOnly, QStringLiteral("Plain text only (*.txt)"),
                  QStringLiteral("Plain text (*.txt)")},
                 {platform::kTypeRichText, QStringLiteral("Rich text (*.rtf)")}};
    k.menu = QStringLiteral("Text Model");
    k.createName = QStringLiteral("newtextwindow");
    k.createOpenName = QStringLiteral("newopentextwindow");
    k.openFileType = platform::kTypeTextModel;
    return k;
}

}  // namespace quelta::editor
