/*
 * A fake main window that implements the frame services, the graph services and the engine host
 * all at once. A child window under test therefore talks to one object, whose public fields a test
 * both presets and inspects. Most overrides just store their argument in a field or return one,
 * and the few that hold logic are in the .cpp. The engine is built on the store and on this object
 * as its host. Child windows are owned in `children`, and the last one created is `active`.
 */
#pragma once
// The main window's services without the shell: records what a child window
// asks of the frame, so a child window is tested on its own.
#include <QMap>
#include <QPrinter>
#include <QWidget>
#include <algorithm>

#include "engine/engine.h"
#include "engine/model_store.h"
#include "platform/child_window.h"
#include "platform/graph_services.h"
#include "platform/main_window_services.h"
#include "platform/window_kind.h"

namespace quelta::test {

class FakeMainWindow : public platform::MainWindowServices,
                       public platform::GraphServices,
                       public engine::EngineHost {
public:
    FakeMainWindow();
    ~FakeMainWindow() override;

    // Declared before engineData because members are built in declaration order and the engine
    // takes a reference to the store; moving it below would give the engine an unbuilt store.
    engine::ModelStore storeData;
    engine::Engine engineData{storeData, *this};
    QWidget frameWidget;
    QString buttons;  // the last buttonvisible list
    std::vector<int> menuAdjusts;  // every menucuasocon call
    int progressCalls = 0;
    // setStatusText and statusText use the panel number directly as the index, so 0 to 3 are the
    // only valid panels.
    QString panels[4];
    bool busyCursor = false;
    QString printHint;
    QMap<QString, bool> menuCommands;  // setMenuCommandsEnabled, by kind
    bool openError = false;
    // spinValue and setSpinValue index these as 0 to 2. setSpinHints writes hints only for spins 1
    // and 2, so spinHints[0] stays empty.
    int spins[3] = {0, 0, 0};
    bool spinsEnabled = true;
    bool spinsVisible = false;
    int readyRefusals = 0;
    // Starts at 10 and disabled; setTrackBar clamps any later position into 0..kTopSpeed, so -3
    // becomes 0.
    int trackBar = 10;
    bool trackBarEnabled = false;
    QColor penColor = Qt::black;
    QString phaseortimeValue;
    QString spinHints[3];
    QString rootFolder;
    QPrinter printerData;
    // Every question asked through confirmOverwrite or askYesNoCancel, in order; the scripted
    // platform's questions list records them as well.
    std::vector<QString> overwriteQuestions;
    std::vector<QString> yesNoCancelQuestions;

    // Whether a word of the last buttonvisible list enables its button.
    bool enabled(const char* word) const { return buttons.contains(QLatin1String(word)); }

    engine::ModelStore& store() override { return storeData; }
    engine::Engine& engine() override { return engineData; }
    QWidget* frame() override { return &frameWidget; }
    // A default-constructed format, so numbers are formatted with NumberFormat's defaults.
    engine::NumberFormat numberFormat() const override { return {}; }
    QString rootPath() const override { return rootFolder; }
    bool Ready() override;
    void buttonvisible(const QString& list) override { buttons = list; }
    void menucuasocon(int adjust) override { menuAdjusts.push_back(adjust); }
    void progress() override { ++progressCalls; }
    void setStatusText(int panel, const QString& text) override { panels[panel] = text; }
    QString statusText(int panel) const override { return panels[panel]; }
    void setBusyCursor(bool on) override { busyCursor = on; }
    void setPrintHint(const QString& hint) override { printHint = hint; }
    void setMenuCommandsEnabled(const QString& kind, bool on) override { menuCommands[kind] = on; }
    bool createopenerror() const override { return openError; }
    void setCreateopenerror(bool on) override { openError = on; }
    bool confirmOverwrite(const QString& fileName) override;
    QMessageBox::StandardButton askYesNoCancel(const QString& question) override;
    // Always returns no choice, as a cancelled time-frame dialog would.
    std::optional<std::array<QString, 3>> askTimeFrame() override { return std::nullopt; }
    std::optional<platform::FileChoice> openDialog(int fileType, const QString& title,
                                                   const QString& fileName) override;
    std::optional<platform::FileChoice> saveDialog(int fileType, const QString& title,
                                                   const QString& fileName) override;
    QPrinter& printer() override { return printerData; }
    int spinValue(int spin) const override { return spins[spin]; }
    void setSpinValue(int spin, int value) override { spins[spin] = value; }
    void setSpinsEnabled(bool on) override { spinsEnabled = on; }
    void setSpinsVisible(bool on) override { spinsVisible = on; }
    void setSpinHints(const QString& spin1, const QString& spin2) override {
        spinHints[1] = spin1;
        spinHints[2] = spin2;
    }
    // Empty: the fake keeps no record of graph commands being enabled.
    void enableDrawGraphCommands() override {}
    // The same object serves as its own graph services.
    platform::GraphServices& graphServices() override { return *this; }
    platform::ChildWindow* activechild() override { return active; }
    QList<platform::ChildWindow*> childWindows() const override;
    // A window of a kind in `kinds`.
    platform::ChildWindow* createChild(const QString& kind) override;

    int trackBarPosition() const override { return trackBar; }
    void setTrackBar(int position, bool enabled) override {
        // For example, a position one above kTopSpeed is stored as kTopSpeed, together with the
        // enabled flag that was passed.
        trackBar = std::clamp(position, 0, platform::kTopSpeed);
        trackBarEnabled = enabled;
    }
    QString phaseortime() const override { return phaseortimeValue; }
    void setPhaseortime(const QString& what) override { phaseortimeValue = what; }
    QColor drawingColor() const override { return penColor; }

    // As the main window: the active window learns of a failed analysis run.
    void sensitivityRunFailed() override;
    // The busy cursor follows runs: it is set when a run starts and cleared whatever RunEnd is
    // reported.
    void runStarted() override { busyCursor = true; }
    void runEnded(engine::RunEnd) override { busyCursor = false; }

    // The kinds createChild makes.
    platform::ChildWindowRegistry kinds;
    // Child windows made by createChild (owned here).
    std::vector<platform::ChildWindow*> children;
    // The window createChild made last. It starts null, so activechild returns null until a window
    // is created.
    platform::ChildWindow* active = nullptr;
};

}  // namespace quelta::test
