#pragma once
// The table window: a grid of text cells (the results of a run, or a table
// file), saved and opened as a .tbl file.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "platform/child_window.h"
#include "table/gui/results_grid.h"
#include "table/table_data.h"
#include "table/table_export.h"

class QPlainTextEdit;

namespace quelta::table {

struct ExportFormat;

class TResultsForm : public platform::ChildWindow {
    Q_OBJECT
public:
    explicit TResultsForm(platform::MainWindowServices& main, QWidget* parent = nullptr);
    ~TResultsForm() override;

    static inline const QString kNoname = QStringLiteral("Noname");
    // SaveDialog1: the table, each export format, all files (indexes from 1).
    static QStringList saveFilters();
    static int filterIndexOf(const ExportFormat& format);

    static constexpr char kKind[] = "table";
    QString kind() const override { return QLatin1String(kKind); }

    // Controls and fields.
    ResultsGrid* StringGrid1 = nullptr;
    // Hidden and left empty: the rich text export hands the rows straight to
    // the RTF writer rather than through an editor.
    QPlainTextEdit* RichEdit1 = nullptr;
    QString PathName = kNoname;
    bool Modified = false;
    bool saved = false;
    bool empty = true;
    const QString c9 = QStringLiteral("\t"), c10 = QStringLiteral("\n"), c13 = QStringLiteral("\r"),
                  c1310 = QStringLiteral("\r\n");
    QString mystr;
    int lastspinv = 0;
    int lastspinh = 0;

    // The grid's cells. Change them through the grid operations below, or
    // directly followed by gridReset / gridChanged.
    TableData& grid() { return data_; }
    const TableData& grid() const { return data_; }
    // Sizes the grid (cells emptied), keeping the fixed counts where they fit.
    void setGridSize(std::int32_t rows, std::int32_t cols);
    void setCell(std::int32_t row, std::int32_t col, const QString& text);
    QString cell(std::int32_t row, std::int32_t col) const;
    void gridReset() { StringGrid1->refreshLayout(); }
    void gridChanged() { StringGrid1->cellsChanged(); }
    // A new numbered window: the top row shows column indexes, the left column row indexes.
    void numberCells();

    // Operations.
    void Open(const QString& path);
    void Save();
    void SaveAs();
    bool CheckSaveFile();
    void Toolbarmanagement();
    void printform();
    // Clipboard and exports (the Copy button and the Table menu). What leaves
    // the window has its columns in the order they are shown.
    void copy();
    void copyall();
    void exporttotextfile();
    void exporttoexel();
    void exporttocsv();  // Table > Save in CSV Format
    // The export in `format`: asks for the file, then writes the cells as shown.
    void exportAs(const ExportFormat& format);

    // Child window.
    void FormCreate() override;
    void FormActivate() override;
    void FormDeactivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void openFile(const QString& path) override { Open(path); }
    void reopen(const QString& path) override;
    int openFilterIndex() const override { return platform::kTypeTable; }
    QString filePath() const override { return PathName == kNoname ? QString() : PathName; }
    bool checkSaveFile() override { return CheckSaveFile(); }
    void saveFile() override { Save(); }
    void saveFileAs() override { SaveAs(); }
    void printWindow() override { printform(); }
    void copyToClipboard() override { copy(); }
    void applyFont(const QFont& font) override;
    void applyColor(const QColor& color) override;
    void spinChanged(int spin, int value) override;

private:
    void busyStart(const QString& operation);
    void busyEnd();
    bool writeTableFile(const QString& path);
    void setCaptionFor(const QString& path);
    // The export's save dialog: PathName with the format's extension, and the
    // chosen name with it in place of its own; nothing when cancelled.
    std::optional<QString> askExportName(const ExportFormat& format);
    // The cells as shown: the columns in the order the user has moved them into.
    TableView tableAsShown() const;
    std::function<void()> rowPump();
    void putOnClipboard(const std::string& text);

    TableData data_;
};

// The table window kind: .tbl files, the Table menu with its exports, and the
// results of every run (storedata).
platform::ChildWindowKind tableWindowKind();

}  // namespace quelta::table
