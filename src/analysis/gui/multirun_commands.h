#pragma once
// Execute > Multi-run Analysis...: the dialog, the runs on every core behind a
// progress window with Cancel, and the result as band graphs in graph windows
// and a table window of the statistics. One instance per main window; the
// program offers the command by listing multiRunKind() among its kinds.
#include <QObject>
#include <QPointer>

#include "analysis/gui/TMultiRunForm.h"
#include "platform/main_window_services.h"
#include "platform/window_kind.h"

namespace quelta::analysis {

class MultiRunCommands : public QObject {
    Q_OBJECT
public:
    static MultiRunCommands& of(platform::MainWindowServices& main);

    platform::MainWindowServices& main;
    TMultiRunForm& MultiRunForm();
    TMultiRunProgress& ProgressForm();

    void multirun1click();
    // Shows a finished (or cancelled) analysis: a band graph per element and
    // the table of the statistics.
    void showResult(const MultiRunResult& r);

private:
    explicit MultiRunCommands(platform::MainWindowServices& main);
    QPointer<TMultiRunForm> form_;
    QPointer<TMultiRunProgress> progress_;
};

// Execute > Multi-run Analysis... for the main window's registry: a command,
// no window of its own.
platform::ChildWindowKind multiRunKind();

}  // namespace quelta::analysis
