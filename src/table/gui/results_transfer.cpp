/*
 * Moves a finished run from the model store into a new table window. It sizes the window's grid,
 * writes the header rows, swaps in names kept for imported models, fills one row per step, and
 * then saves the table when asked. While it runs, the store's RFBusy flag, the disabled spins and
 * the busy cursor mark the work, and both the success path and the error path put them back.
 * Source names live in a map kept for the program's life, keyed by the model file's cleaned
 * absolute path; setSourceNames must fill it before a run can show them.
 */
#include "table/gui/results_transfer.h"

#include <QDir>
#include <QFileInfo>

#include "engine/literal_evaluator.h"
#include "engine/model_store.h"
#include "platform/main_window_services.h"
#include "platform/save_file.h"
#include "table/gui/TResultsForm.h"
#include "table/results_layout.h"
#include "table/table_file.h"

namespace quelta::table {

using platform::kOperationPanel;
using platform::kSizePanel1;
using platform::kSizePanel2;

namespace {

constexpr int kStepColumnWidth = 80;  // the first column shows the step numbers and header labels

void displayFailed(platform::MainWindowServices& main) {
    main.platform().message(QStringLiteral("Error displaying results in table!"));
    main.store().exitRUN = true;
}

QString resultsFileName(const QString& storefile) {
    return QString::fromStdString(withTableExtension(storefile.toStdString()));
}

// Per model file (its absolute name), as setSourceNames gave them.
std::map<QString, std::map<std::string, std::string>>& sourceNames() {
    // Created on first call and kept for the program's life.
    static std::map<QString, std::map<std::string, std::string>> names;
    return names;
}

// Relative and absolute spellings of one file, and ones with "." or "..", give the same key.
QString modelFileKey(const QString& modelFile) { return QDir::cleanPath(QFileInfo(modelFile).absoluteFilePath()); }

// The element names of header row 1 replaced by the source's, where it has one
// (an element renamed since keeps its name).
void showSourceNames(const QString& modelFile, TableData& t) {
    if (modelFile.isEmpty()) return;
    const auto names = sourceNames().find(modelFileKey(modelFile));
    if (names == sourceNames().end()) return;
    // Columns 0 and 1 hold the step and time labels, so names start at column 2; each name is
    // looked up by its normal form.
    for (std::int32_t c = 2; c < t.cols; ++c)
        if (const auto it = names->second.find(engine::normalForm(t.at(1, c))); it != names->second.end())
            t.at(1, c) = it->second;
}

}  // namespace

void setSourceNames(const QString& modelFile, std::map<std::string, std::string> names) {
    // Replaces any names stored earlier for the same file.
    sourceNames()[modelFileKey(modelFile)] = std::move(names);
}

void storedata(platform::MainWindowServices& main, const platform::ResultsFile& file) {
    engine::ModelStore& store = main.store();
    main.setStatusText(kOperationPanel, QStringLiteral("Transfering results to table window..."));
    // Lets the status text show before the window is built.
    main.platform().processEvents();
    const std::int32_t row = resultRows(store);
    const std::int32_t col = resultCols(store);
    auto* t = qobject_cast<TResultsForm*>(main.createChild(QLatin1String(TResultsForm::kKind)));
    // This failure comes before any busy state is set, so only the status text needs clearing.
    if (!t) {
        displayFailed(main);
        main.setStatusText(kOperationPanel, QString());
        return;
    }
    t->Modified = true;
    t->empty = false;
    store.RFBusy = true;
    main.setSpinsEnabled(false);
    main.setBusyCursor(true);
    const engine::NumberFormat fmt = main.numberFormat();
    try {
        // The grid must have its size before any cell is written.
        t->setGridSize(row, col);
        main.setStatusText(kSizePanel1, QStringLiteral("Row count: %1").arg(row));
        main.setStatusText(kSizePanel2, QStringLiteral("Column count %1").arg(col));
        t->StringGrid1->setColWidth(0, kStepColumnWidth);
        fillResultHeader(store, fmt, t->grid());
        showSourceNames(file.modelFile, t->grid());
        // Steps 0 to ntime fill rows 3 onwards; events are processed between rows so the window
        // stays responsive during long runs.
        for (std::uint32_t s = 0; s <= store.ntime; ++s) {
            main.platform().processEvents();
            fillResultRow(store, fmt, s, t->grid());
        }
        t->gridChanged();
    } catch (const std::exception&) {
        // The rows filled so far stay in the window.
        t->gridChanged();
        displayFailed(main);
        store.RFBusy = false;
        main.setSpinsEnabled(true);
        main.setBusyCursor(false);
        main.setStatusText(kOperationPanel, QString());
        return;
    }
    // A scheme run asks here: it has no file dialog of its own.
    if (file.save &&
        (!file.askBeforeReplacing || platform::mayReplaceFile(main.platform(), resultsFileName(file.path)))) {
        main.setStatusText(kOperationPanel, QStringLiteral("Saving results to file..."));
        main.platform().processEvents();
        t->PathName = file.path;
        t->Save();
    }
    t->empty = false;
    t->Toolbarmanagement();
    store.RFBusy = false;
    main.setSpinsEnabled(true);
    main.setBusyCursor(false);
    main.setStatusText(kOperationPanel, QString());
}

}  // namespace quelta::table
