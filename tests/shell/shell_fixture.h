#pragma once
// The main window with the scripted platform, and small helpers to write
// models and script the Run command's dialogs.
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "editor/gui/TEditForm.h"
#include "engine/engine.h"
#include "scripted_fixture.h"
#include "shell/dialogs.h"
#include "shell/tsimform.h"
#include "table/gui/TResultsForm.h"
#include "table/table_file.h"
#include "window_kinds.h"

namespace quelta::test {

class ShellTest : public ScriptedTest {
protected:
    ShellTest() {
        shell::tsimform::Options o;
        o.startupRequests = false;
        o.rootPath = dir.path();
        w = std::make_unique<shell::tsimform>(o, workbenchKinds());
        w->show();
    }
    ~ShellTest() override { w.reset(); }

    // A text model file of these lines.
    QString writeModel(const QString& name, const std::vector<std::string>& lines) {
        const QString p = path(name);
        const auto bytes = engine::encodeModelFile(lines);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return p;
    }

    // The Run command's file dialog filled and left with Execute (or Cancel).
    void scriptRunFiles(const QString& model, const QString& results, bool save,
                                 const QString& button = QStringLiteral("Execute")) {
        ui.dialogAnswers.push_back(platform::ScriptedPlatform::fillThenClick<shell::TDefineFileIO>(
            [=](shell::TDefineFileIO& d) {
                d.Edit1->setText(model);
                d.Edit2->setText(results);
                (save ? d.RadioButton1 : d.RadioButton2)->setChecked(true);
            },
            button));
    }

    // Runs a model file through Execute > Run, without saving the results.
    void run(const QString& model) {
        scriptRunFiles(model, path("unused.tbl"), false);
        w->runmodel1click();
    }

    template <class T>
    QList<T*> windowsOf() const {
        QList<T*> l;
        for (auto* c : w->childWindows())
            if (auto* t = qobject_cast<T*>(c)) l.push_back(t);
        return l;
    }

    std::unique_ptr<shell::tsimform> w;
};

// 1 state, 2 intermediates, 1 constant, 10 steps.
inline std::vector<std::string> smallModel() {
    return {"[*]STARTTIME=0",        "[*]ENDTIME=1",         "[*]TIMESTEP=0.1",
            "CONSTANT_ELEMENTS",     "[*]k=0.5",             "LISTED_ELEMENTS",
            "INTERMEDIATE_ELEMENTS", "[*]outflow=k*stock",   "[*]inflow=2",
            "STATE_ELEMENTS",        "[*]stock=100",         "[**]ChangeRateOf_stock=inflow-outflow"};
}

}  // namespace quelta::test
