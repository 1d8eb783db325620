/*
 * Runs the multi-run command for one main window. It checks that a model is loaded and lets the
 * dialog pick the settings. It then runs the analysis on a copy of the model while a progress
 * window processes events, so that Cancel can stop it. Refusals and failures are reported, and the
 * result opens a graph window per recorded element plus a statistics table. The instance is a
 * direct child of the main frame, and both dialogs are created on first use and again whenever
 * their QPointer has gone null.
 */
#include "analysis/gui/multirun_commands.h"

#include "analysis/gui/analysis_pictures.h"
#include "analysis/statistics_table.h"
#include "engine/engine.h"
#include "engine/model_store.h"
#include "engine/number_text.h"
#include "graph/gui/tsimbitmapform.h"
#include "platform/child_window.h"
#include "table/gui/TResultsForm.h"

namespace quelta::analysis {

MultiRunCommands::MultiRunCommands(platform::MainWindowServices& m) : QObject(m.frame()), main(m) {
    setObjectName(QStringLiteral("MultiRunCommands"));
}

// Looks up an existing direct child of the frame; only when there is none is a new one made, owned
// by the frame through its QObject parent.
MultiRunCommands& MultiRunCommands::of(platform::MainWindowServices& main) {
    if (auto* c = main.frame()->findChild<MultiRunCommands*>(QString(), Qt::FindDirectChildrenOnly)) return *c;
    return *new MultiRunCommands(main);
}

TMultiRunForm& MultiRunCommands::MultiRunForm() {
    // form_ is a QPointer, so it reads null again once the dialog is destroyed, and a fresh dialog
    // is then made.
    if (!form_) form_ = new TMultiRunForm(main.frame());
    return *form_;
}

TMultiRunProgress& MultiRunCommands::ProgressForm() {
    if (!progress_) progress_ = new TMultiRunProgress(main.frame());
    return *progress_;
}

void MultiRunCommands::multirun1click() {
    if (!main.Ready()) return;
    engine::ModelStore& store = main.store();
    if (!holdsModel(store)) {
        main.platform().message(QString::fromLatin1(kNoModelToAnalyse));
        return;
    }
    TMultiRunForm& d = MultiRunForm();
    d.fill(store);
    if (main.platform().exec(d) != QDialog::Accepted) return;
    const auto chosen = d.settings();
    // Settings with a problem end the command without running; the returned text is not shown
    // here.
    if (!std::holds_alternative<MultiRunSettings>(chosen)) return;
    const MultiRunSettings& settings = std::get<MultiRunSettings>(chosen);

    // The runs read a copy; the store stays as the last run left it.
    const engine::ModelStore model = copyModel(store);
    TMultiRunProgress& p = ProgressForm();
    p.cancelled = false;
    p.show(0, settings.runs);
    // The busy flag stays set for the whole analysis, including while the callback processes
    // events.
    store.SFBusy = true;
    main.setStatusText(platform::kOperationPanel, QStringLiteral("Multi-run analysis..."));
    // The callback runs on this thread about every 50 ms. Processing events lets the Cancel button
    // set cancelled, and returning false stops the workers.
    const MultiRunResult r = runMultiRun(model, settings, [&](std::uint64_t done, std::uint64_t total) {
        p.show(done, total);
        main.platform().processEvents();
        return !p.cancelled;
    });
    p.hide();
    store.SFBusy = false;
    main.setStatusText(platform::kOperationPanel, QString());

    if (r.end == MultiRunEnd::Refused) {
        main.platform().message(QString::fromStdString(r.message));
        return;
    }
    // The failed run's sampled values are listed by name after the located detail, giving for
    // example "run 17 with k=1.5, x0=3".
    if (r.end == MultiRunEnd::Failed && r.failure) {
        std::string values;
        for (std::size_t j = 0; j < r.varied.size() && j < r.failedValues.size(); ++j)
            values += (j ? ", " : "") + r.varied[j] + "=" + engine::shortestRoundTrip(r.failedValues[j]);
        engine::EngineError located = *r.failure;
        main.engine().locate(located);
        std::string detail = located.detail();
        detail += (detail.empty() ? "" : "\n") + ("run " + std::to_string(r.failedRun)) +
                  (values.empty() ? "" : " with " + values);
        main.platform().message(QString::fromStdString(located.message), QString::fromStdString(detail));
    }
    // Runs that finished before a failure or a cancel are still shown.
    if (r.completedRuns > 0) showResult(r);
}

void MultiRunCommands::showResult(const MultiRunResult& r) {
    for (const ElementStatistics& e : r.elements) {
        auto* w = qobject_cast<graph::tsimbitmapform*>(main.createChild(QStringLiteral("graph")));
        // If the "graph" kind gives no graph window, no further graph windows are tried, but the
        // table still is.
        if (!w) break;
        // lastspinh and lastspinv are passed as the picture's width and height.
        const BandPicture b = drawBandGraph(r, e.name, w->windowFont, w->lastspinh, w->lastspinv);
        w->showPicture(b.picture.bitmap, QStringLiteral("Multi-run Analysis - ") + QString::fromStdString(e.name),
                       b.texts);
    }
    auto* t = qobject_cast<table::TResultsForm*>(main.createChild(QStringLiteral("table")));
    if (!t) return;
    // The replaced grid is reset and announced, marked modified and not empty, and the toolbar is
    // then updated for that state.
    t->grid() = statisticsTable(r, main.numberFormat());
    t->gridReset();
    t->gridChanged();
    t->Modified = true;
    t->empty = false;
    t->Toolbarmanagement();
}

platform::ChildWindowKind multiRunKind() {
    platform::ChildWindowKind k;
    k.kind = QStringLiteral("multirun");
    platform::KindCommand run;
    run.menu = QStringLiteral("Execute");
    run.objectName = QStringLiteral("Multirun1");
    run.caption = QStringLiteral("Multi-run Analysis...");
    run.run = [](platform::MainWindowServices& main) { MultiRunCommands::of(main).multirun1click(); };
    run.checkReady = false;  // multirun1click asks itself
    k.commands = {run};
    return k;
}

}  // namespace quelta::analysis
