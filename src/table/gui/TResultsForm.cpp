/*
 * Implements the table child window, whose text cells live in data_ and are drawn by ResultsGrid.
 * Open streams a .tbl file through a ValueReader into data_, and Save writes data_ back through
 * table::writeTableFile. Each export goes through exportAs, which calls the writer of the chosen
 * entry in the export table with the cells in their shown column order. Long operations are
 * bracketed by busyStart and busyEnd and pump events between rows. The flags saved, empty and
 * Modified decide whether the Save button shows and whether closing asks to save.
 */
#include "table/gui/TResultsForm.h"

#include <QClipboard>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <utility>

#include "platform/rtf_font.h"
#include "engine/model_store.h"
#include "platform/main_window_services.h"
#include "platform/print_image.h"
#include "platform/save_file.h"
#include "stream/file_io.h"
#include "stream/value_stream.h"
#include "table/export_formats.h"
#include "table/gui/results_transfer.h"
#include "table/table_export.h"
#include "table/table_file.h"

namespace quelta::table {

using platform::kOperationPanel;
using platform::kSizePanel1;
using platform::kSizePanel2;

namespace {

// Only a dot after the last '/' counts as an extension: "dir/x.csv" becomes "dir/x.tbl", while
// "a.b/c" becomes "a.b/c.tbl". Backslashes are not looked at.
QString changeExtension(const QString& path, const QString& ext) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash) return path.left(dot) + ext;
    return path + ext;
}

// The progress flash after a written file, the export's message after a failed one.
void endExport(platform::MainWindowServices& main, const ExportResult& r) {
    if (r.ok)
        main.progress();
    else
        main.platform().message(QString::fromStdString(r.message));
}

}  // namespace

QStringList TResultsForm::saveFilters() {
    QStringList filters{QStringLiteral("Quelta table (*.tbl)")};
    // The table filter comes first, then one filter per export format in array order, then All
    // files. With the three formats, the .rtf filter is entry 2 counting from 1.
    for (const ExportFormat& f : exportFormats()) filters << QString::fromLatin1(f.filter);
    filters << QStringLiteral("All files (*.*)");
    return filters;
}

int TResultsForm::filterIndexOf(const ExportFormat& format) {
    const QStringList filters = saveFilters();
    // indexOf counts from 0; adding 1 gives the dialog's index that counts from 1.
    return static_cast<int>(filters.indexOf(QString::fromLatin1(format.filter))) + 1;
}

TResultsForm::TResultsForm(platform::MainWindowServices& main, QWidget* parent) : ChildWindow(main, parent) {
    setWindowTitle(QStringLiteral("Quelta - Table Child Window"));
    resize(560, 360);
    // A new window starts with 30 rows and 20 columns, 4 of the rows and 1 of the columns fixed.
    data_.resize(30, 20);
    data_.fixedRows = 4;
    data_.fixedCols = 1;
    StringGrid1 = new ResultsGrid(data_, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);
    StringGrid1->refreshLayout();
}

TResultsForm::~TResultsForm() = default;

void TResultsForm::setGridSize(std::int32_t rows, std::int32_t cols) {
    const std::int32_t fr = data_.fixedRows, fc = data_.fixedCols;
    data_.resize(rows, cols);
    // The old fixed counts are kept but always leave at least one row and one column scrollable:
    // resizing to 3 rows with 4 fixed gives 2 fixed rows.
    data_.fixedRows = std::min(fr, std::max(0, rows - 1));
    data_.fixedCols = std::min(fc, std::max(0, cols - 1));
    StringGrid1->refreshLayout();
}

void TResultsForm::setCell(std::int32_t row, std::int32_t col, const QString& text) {
    // Out-of-range cells are ignored, and the grid is not told of the change; the caller follows
    // up with gridChanged.
    if (row < 0 || col < 0 || row >= data_.rows || col >= data_.cols) return;
    data_.set(row, col, text.toStdString());
}

QString TResultsForm::cell(std::int32_t row, std::int32_t col) const {
    if (row < 0 || col < 0 || row >= data_.rows || col >= data_.cols) return {};
    return QString::fromStdString(data_.at(row, col));
}

void TResultsForm::numberCells() {
    // Row 0 gets column indexes, then column 0 gets row indexes, so cell (0,0) ends as "0".
    for (std::int32_t c = 0; c < data_.cols; ++c) data_.at(0, c) = std::to_string(c);
    for (std::int32_t r = 0; r < data_.rows; ++r) data_.at(r, 0) = std::to_string(r);
    StringGrid1->cellsChanged();
}

void TResultsForm::FormCreate() {
    saved = false;
    empty = true;
    lastspinv = 0;
    lastspinh = 0;
    mainWindow().menucuasocon(0);
    mainWindow().store().RFBusy = false;
    // With no name, the first Save goes through SaveAs.
    PathName = kNoname;
}

void TResultsForm::Toolbarmanagement() {
    QString list = QStringLiteral("spin1,spin2,copy");
    // Save is offered only when there is content that has not been saved.
    if (!empty && !saved) list += QStringLiteral(",save");
    mainWindow().buttonvisible(list);
}

void TResultsForm::FormActivate() {
    Toolbarmanagement();
    mainWindow().setSpinValue(1, lastspinv);
    mainWindow().setSpinValue(2, lastspinh);
    mainWindow().setMenuCommandsEnabled(kind(), true);
    mainWindow().setStatusText(kSizePanel1, QStringLiteral("Row count: %1").arg(data_.rows));
    mainWindow().setStatusText(kSizePanel2, QStringLiteral("Column count: %1").arg(data_.cols));
}

void TResultsForm::FormDeactivate() {
    mainWindow().setStatusText(kSizePanel1, QString());
    mainWindow().setStatusText(kSizePanel2, QString());
    mainWindow().setMenuCommandsEnabled(kind(), false);
}

// Closing goes ahead only when the main window is ready and the save question is not cancelled.
bool TResultsForm::FormCloseQuery() { return mainWindow().Ready() && CheckSaveFile(); }

void TResultsForm::FormClose() {
    mainWindow().menucuasocon(-1);
    data_ = TableData{};
    StringGrid1->refreshLayout();
    mainWindow().buttonvisible(QString());
    mainWindow().setStatusText(kSizePanel1, QString());
    mainWindow().setStatusText(kSizePanel2, QString());
    mainWindow().setMenuCommandsEnabled(kind(), false);
    if (mainWindow().frame()) mainWindow().frame()->update();
}

// Yes answers with the saved flag after Save, No allows the close, and Cancel refuses it.
bool TResultsForm::CheckSaveFile() {
    if (!Modified) return true;
    const auto answer = mainWindow().askYesNoCancel(QStringLiteral("Save file?"));
    if (answer == QMessageBox::Yes) {
        Save();
        return saved;
    }
    return answer == QMessageBox::No;
}

void TResultsForm::busyStart(const QString& operation) {
    mainWindow().setStatusText(kOperationPanel, operation);
    // RFBusy stays set until busyEnd, which undoes each of these four steps.
    mainWindow().store().RFBusy = true;
    mainWindow().setSpinsEnabled(false);
    mainWindow().setBusyCursor(true);
}

void TResultsForm::busyEnd() {
    mainWindow().setStatusText(kOperationPanel, QString());
    mainWindow().store().RFBusy = false;
    mainWindow().setSpinsEnabled(true);
    mainWindow().setBusyCursor(false);
}

void TResultsForm::setCaptionFor(const QString& path) {
    setWindowTitle(QStringLiteral("Table child window - ") + QFileInfo(path).fileName());
}

bool TResultsForm::writeTableFile(const QString& path) {
    // Written as it is encoded; a failed save leaves the earlier file whole.
    try {
        table::writeTableFile(platform::fsName(path), data_, [this] { mainWindow().platform().processEvents(); });
    } catch (const std::exception&) {
        // Any std::exception from the writer becomes a false result, which Save turns into its
        // failure message.
        return false;
    }
    return true;
}

void TResultsForm::Save() {
    busyStart(QStringLiteral("Saving file..."));
    if (PathName == kNoname) {
        SaveAs();
    } else {
        // The name is forced to the table extension before writing.
        PathName = QString::fromStdString(withTableExtension(PathName.toStdString()));
        bool ok = false;
        try {
            ok = writeTableFile(PathName);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok) {
            setCaptionFor(PathName);
            Modified = false;
            saved = true;
            mainWindow().progress();
        } else {
            mainWindow().platform().message(
                platform::saveFailureMessage(PathName, QStringLiteral("Error while saving file!")));
        }
    }
    busyEnd();
    Toolbarmanagement();
}

void TResultsForm::SaveAs() {
    if (empty) return;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save file");
    request.fileName = PathName;
    request.filters = saveFilters();
    request.filterIndex = 1;
    const auto choice = mainWindow().askSaveFileName(request);
    if (!choice) return;
    // Whatever filter is chosen, the name gets .tbl, so Save As always writes a table file.
    const QString name = changeExtension(choice->path, QStringLiteral(".tbl"));
    if (QFileInfo::exists(name) && !mainWindow().confirmOverwrite(name)) {
        // A declined overwrite clears the busy state and leaves PathName as it was.
        busyEnd();
        return;
    }
    PathName = name;
    Save();
}

void TResultsForm::Open(const QString& path) {
    busyStart(QStringLiteral("Opening file..."));
    try {
        // Read as it goes: the file's bytes are never held beside the cells.
        stream::InputFile file(platform::fsName(path));
        stream::ValueReader reader(file);
        // The header comes first, so the grid is sized and its fixed counts set before any cell is
        // read.
        const TableHeader h = readTableHeader(reader);
        data_.resize(h.rows, h.cols);
        data_.fixedRows = h.fixedRows;
        data_.fixedCols = h.fixedCols;
        StringGrid1->refreshLayout();
        mainWindow().setStatusText(kSizePanel1, QStringLiteral("Row count: %1").arg(h.rows));
        mainWindow().setStatusText(kSizePanel2, QStringLiteral("Column count: %1").arg(h.cols));
        try {
            for (std::int32_t r = 0; r < h.rows; ++r) {
                // Events are handled once per row, so a large file keeps the window responsive.
                mainWindow().platform().processEvents();
                for (std::int32_t c = 0; c < h.cols; ++c) data_.set(r, c, reader.readString());
            }
        } catch (...) {
            StringGrid1->cellsChanged();  // the cells read so far stay
            throw;
        }
        StringGrid1->cellsChanged();
        setCaptionFor(path);
        PathName = path;
        Modified = false;
        saved = true;
        empty = false;
        mainWindow().progress();
        Toolbarmanagement();
    } catch (const std::exception&) {
        mainWindow().platform().message(QStringLiteral("Error while opening file!"));
        mainWindow().setCreateopenerror(true);
    }
    busyEnd();
}

void TResultsForm::reopen(const QString& path) {
    // Open proceeds whatever the answer, even after Cancel.
    CheckSaveFile();  // its answer is not consulted
    Open(path);
}

void TResultsForm::printform() { platform::printImage(mainWindow(), grab().toImage(), PathName); }

// ---------------------------------------------------------------- clipboard and exports

std::function<void()> TResultsForm::rowPump() {
    return [this] { mainWindow().platform().processEvents(); };
}

TableView TResultsForm::tableAsShown() const { return TableView(data_, StringGrid1->columnOrder()); }

void TResultsForm::putOnClipboard(const std::string& text) {
    if (QClipboard* c = mainWindow().platform().clipboard()) c->setText(QString::fromStdString(text));
}

// The rows are read while events are handled: RFBusy keeps the commands that
// would reopen or close this table out until the text is built.
void TResultsForm::copy() {
    // std::exchange keeps the earlier RFBusy value and restores it afterwards, so a busy state set
    // by a caller is not cleared.
    const bool wasBusy = std::exchange(mainWindow().store().RFBusy, true);
    const ResultsGrid::Block b = StringGrid1->selectedBlock();
    const std::string text = copyText(tableAsShown(), CellBlock{b.top, b.left, b.bottom, b.right}, rowPump());
    mainWindow().store().RFBusy = wasBusy;
    putOnClipboard(text);
}

void TResultsForm::copyall() {
    const bool wasBusy = std::exchange(mainWindow().store().RFBusy, true);
    const std::string text = copyAllText(tableAsShown(), rowPump());
    mainWindow().store().RFBusy = wasBusy;
    putOnClipboard(text);
    mainWindow().progress();
}

std::optional<QString> TResultsForm::askExportName(const ExportFormat& format) {
    const std::string ext = format.extension;
    platform::FileDialogRequest request;
    request.title = QString::fromLatin1(format.title);
    request.fileName = QString::fromStdString(withExtension(PathName.toStdString(), ext));
    request.filters = saveFilters();
    request.filterIndex = filterIndexOf(format);
    const auto choice = mainWindow().askSaveFileName(request);
    if (!choice) return std::nullopt;
    // The chosen name always gets the format's extension in place of its own.
    return QString::fromStdString(withExtension(choice->path.toStdString(), ext));
}

// Every export asks before it replaces a file: a workbook replaced unasked was lost.
void TResultsForm::exportAs(const ExportFormat& format) {
    const auto name = askExportName(format);
    if (!name) return;
    // A declined overwrite returns before busyStart, so there is no busy state to undo.
    if (QFileInfo::exists(*name) && !mainWindow().confirmOverwrite(*name)) return;
    busyStart(QString::fromLatin1(format.status));
    // The workbook uses the main window's number format, and the rich text uses the grid's font
    // and text colour.
    const ExportContext context{mainWindow().numberFormat(),
                                platform::rtfFontOf(StringGrid1->font(), StringGrid1->textColor())};
    const ExportResult r = format.write(tableAsShown(), name->toStdString(), context, rowPump());
    endExport(mainWindow(), r);
    busyEnd();
}

// Each of these extensions is in the export array, so the lookup always finds an entry.
void TResultsForm::exporttotextfile() { exportAs(*exportFormatFor(".rtf")); }

void TResultsForm::exporttoexel() { exportAs(*exportFormatFor(".xlsx")); }

void TResultsForm::exporttocsv() { exportAs(*exportFormatFor(".csv")); }

void TResultsForm::applyFont(const QFont& font) {
    StringGrid1->setFont(font);
    StringGrid1->refreshLayout();
}

void TResultsForm::applyColor(const QColor& color) { StringGrid1->setTextColor(color); }

void TResultsForm::spinChanged(int spin, int value) {
    if (spin == 1) {
        // Row height runs from 24 to 54 (24 plus the clamped value); column width at 791 runs from
        // 90 to 890.
        lastspinv = std::clamp(value, 0, 30);
        StringGrid1->setDefaultRowHeight(lastspinv + 24);
    } else if (spin == 2) {
        lastspinh = std::clamp(value, 0, 800);
        StringGrid1->setDefaultColWidth(lastspinh + 90);
    }
}

namespace {

// A Table menu command on the active table window.
platform::KindCommand tableCommand(const char* objectName, const char* caption,
                                   std::function<void(TResultsForm&)> operation, bool checkReady = true) {
    platform::KindCommand c;
    c.menu = QStringLiteral("Table");
    c.objectName = QLatin1String(objectName);
    c.caption = QLatin1String(caption);
    // The command does nothing unless the active child window is a table window.
    c.onActive = [operation](platform::ChildWindow& w) {
        if (auto* t = qobject_cast<TResultsForm*>(&w)) operation(*t);
    };
    c.checkReady = checkReady;
    c.enabled = platform::CommandEnabled::WhileActive;
    return c;
}

}  // namespace

platform::ChildWindowKind tableWindowKind() {
    platform::ChildWindowKind k;
    k.kind = QLatin1String(TResultsForm::kKind);
    k.create = [](platform::MainWindowServices& main) -> platform::ChildWindow* { return new TResultsForm(main); };
    k.openExtensions = k.commandLineExtensions = {QStringLiteral(".tbl")};
    // The Excel filter text is taken from the .xlsx export entry, so the two stay the same.
    k.filters = {{platform::kTypeTable, QStringLiteral("Quelta table (*.tbl)")},
                 {platform::kTypeExcel, QString::fromLatin1(exportFormatFor(".xlsx")->filter)}};
    k.menu = QStringLiteral("Table");
    k.createName = QStringLiteral("newtablewindow");
    k.createOpenName = QStringLiteral("newopentablewindow");
    k.openFileType = platform::kTypeTable;
    k.closeOnOpenError = true;
    k.activateAfterOpen = true;
    // Each newly created window shows row and column indexes.
    k.afterCreate = [](platform::ChildWindow& w) {
        if (auto* t = qobject_cast<TResultsForm*>(&w)) t->numberCells();
    };
    // One Table menu command is added per export format, in array order. The lambda captures f by
    // reference into the static export array, so it stays valid.
    for (const ExportFormat& f : exportFormats())
        k.commands.push_back(tableCommand(f.menuName, f.menuCaption, [&f](TResultsForm& t) { t.exportAs(f); }));
    // Copy All does not ask whether the program is busy.
    // saotoanbo: "copy all".
    k.commands.push_back(tableCommand("saotoanbo", "Copy All to Clipboard", &TResultsForm::copyall, false));
    // Run results are handed to storedata.
    k.takeRunResults = &storedata;
    return k;
}

}  // namespace quelta::table
