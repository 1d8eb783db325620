#pragma once
// The main window: a multi-document frame that owns the model store and every
// child window, routes the tool bar and menu commands to the active child
// window, and offers the child windows their shared services.
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QPrinter>
#include <array>
#include <memory>

#include "engine/engine.h"
#include "engine/engine_host.h"
#include "engine/model_store.h"
#include "platform/child_window.h"
#include "platform/graph_services.h"
#include "platform/main_window_services.h"
#include "platform/window_kind.h"
#include "shell/dialogs.h"

class QAction;
class QLabel;
class QProgressBar;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolBar;

namespace quelta::shell {

class AboutWindow;
class BrowserPane;
class ComputerInfoWindow;
class FindReplaceDialog;

// The file named on the command line: the arguments after the program, joined
// by blanks, at most four leading blanks removed; neither lower-cased nor unquoted.
QString commandLineFileName(const QStringList& arguments);
// The extension of a file name in lower case (ASCII letters only), with its dot.
QString lowerExtension(const QString& path);
// "Working time: hh:mm:ss" (each part at least two digits).
QString workingTimeText(int hours, int minutes, int seconds);

// tsimform: the main window ("simulation form"). Its controls are private: tests find them by objectName.
// Its kind-specific menus and commands come from the kinds it is given
// (platform/window_kind.h).
class tsimform : public QMainWindow,
                 public platform::MainWindowServices,
                 public platform::GraphServices,
                 public engine::EngineHost {
    Q_OBJECT
public:
    struct Options {
        QStringList arguments;  // the program's arguments, the program first
        QString rootPath;  // empty: the program's folder
        bool startupRequests = true;  // post the about / command line / open requests
        int aboutAutoCloseMs = 4000;  // the start-up About window closes itself
    };

    // Window message codes of the start-up and close-child requests.
    enum Request : int {
        kOpenRequest = 5393,
        kCloseChildRequest = 5394,
        kAboutRequest = 5395,
        kCreatingRequest = 5397,
    };

    tsimform(Options options, platform::ChildWindowRegistry kinds);
    ~tsimform() override;

    // ---- fields ----
    engine::ModelStore store_;
    engine::Engine engine_{store_, *this};
    bool createopenerror_ = false;
    QString CMStr;
    QString RootPath;
    bool sensipause = false;
    QString phaseortime_;
    RunFiles files;  // modelfile, storefile, saveresults, cancel
    int seconds = 0, minutes = 0, hours = 0;
    QStringList arguments_;  // the program's arguments, read by commandline

    // ---- single-instance dialogs ----
    AboutWindow* AboutBox = nullptr;
    TDefineFileIO* DefineFileIO = nullptr;
    ComputerInfoWindow* ComputerInfo = nullptr;
    TSetTime* SetTime = nullptr;
    TCoKhong* CoKhong = nullptr;
    TCoKhongThoibo* CoKhongThoibo = nullptr;
    TCloseQuelta* CloseQuelta = nullptr;
    FindReplaceDialog* FindDialog1 = nullptr;
    FindReplaceDialog* ReplaceDialog1 = nullptr;
    QFont FontDialog1;  // the font last chosen
    QColor ColorDialog1 = Qt::black;  // the colour last chosen
    QColor penColor = Qt::black;  // the frame's drawing surface pen

    QString commandline();

    // ---- MainWindowServices ----
    engine::ModelStore& store() override { return store_; }
    engine::Engine& engine() override { return engine_; }
    QWidget* frame() override { return this; }
    engine::NumberFormat numberFormat() const override;
    QString rootPath() const override { return RootPath; }
    bool Ready() override;
    void buttonvisible(const QString& list) override;
    void menucuasocon(int adjust) override;
    void progress() override;
    void setStatusText(int panel, const QString& text) override;
    QString statusText(int panel) const override;
    void setBusyCursor(bool on) override;
    void setPrintHint(const QString& hint) override;
    void setMenuCommandsEnabled(const QString& kind, bool on) override;
    bool createopenerror() const override { return createopenerror_; }
    void setCreateopenerror(bool on) override { createopenerror_ = on; }
    bool confirmOverwrite(const QString& fileName) override;
    QMessageBox::StandardButton askYesNoCancel(const QString& question) override;
    std::optional<std::array<QString, 3>> askTimeFrame() override;
    std::optional<platform::FileChoice> openDialog(int fileType, const QString& title,
                                                   const QString& fileName) override;
    std::optional<platform::FileChoice> saveDialog(int fileType, const QString& title,
                                                   const QString& fileName) override;
    QPrinter& printer() override { return printer_; }
    QString dialogFolder() override;
    void fileChosen(const QString& path) override;
    int spinValue(int spin) const override;
    void setSpinValue(int spin, int value) override;
    void setSpinsEnabled(bool on) override;
    void setSpinsVisible(bool on) override;
    bool spinsShown() const;
    bool spinsEnabled() const;
    void setSpinHints(const QString& spin1, const QString& spin2) override;
    void enableDrawGraphCommands() override;
    platform::GraphServices& graphServices() override { return *this; }
    platform::ChildWindow* activechild() override;
    QList<platform::ChildWindow*> childWindows() const override;
    platform::ChildWindow* createChild(const QString& kind) override;

    // ---- GraphServices ----
    int trackBarPosition() const override;
    void setTrackBar(int position, bool enabled) override;
    QString phaseortime() const override { return phaseortime_; }
    void setPhaseortime(const QString& what) override { phaseortime_ = what; }
    QColor drawingColor() const override { return penColor; }

    // ---- EngineHost ----
    void showMessage(const std::string& text) override;
    void setOperationText(const std::string& text) override;
    void processMessages() override;
    // A run keeps the size boxes and the cursor busy; a failed one takes back
    // the Draw Graph button.
    void runStarted() override;
    void runEnded(engine::RunEnd end) override;
    // The graph side's clean-up: the active window, size boxes, scale labels, speed bar.
    void sensitivityRunFailed() override;
    // storedata: the kind that takes a run's results (the table window) shows them.
    void resultsReady() override { storedata(); }
    void storedata();
    void setDrawGraphEnabled(bool on);
    void showError(const engine::EngineError& error) override;
    void reportUnknownNames(const std::vector<engine::UnknownName>& names) override;
    // After a failed run of a model file: its text window (opened when none
    // shows the file) with the cursor on the line of the mistake.
    void showMistakeLine(const QString& modelFile);

    // The open dialog's and the save dialog's file types.
    QStringList openFilters() const;
    QStringList saveFilters() const;

public slots:
    // File and edit commands (routed to the active child window).
    void openbuttonclick();
    void savebuttonclick();
    void Luvotp1Click();
    void printbuttonclick();
    void printersetupbuttonclick();
    void selectallbuttonclick();
    void cutbuttonclick();
    void copybuttonclick();
    void pastebuttonclick();
    void deletebuttonclick();
    void clearbuttonclick();
    void undobuttonclick();
    void findbuttonclick();
    void replacebuttonclick();
    void finddialog1find();
    void replacedialog1find();
    void replacedialog1replace();
    void replacedialog1replaceall();
    void fontbuttonclick();
    void colorbuttonclick();
    // Execute.
    void runbuttonclick();
    void runmodel1click();
    void spinedit1change();
    void spinedit2change();
    // The create commands of a kind: "Create New Window" and "Create New Window/Open".
    void createWindowClick(const QString& kind);
    void createOpenWindowClick(const QString& kind);
    // Child Windows menu.
    void cascade2click();
    void tile2click();
    void arrangeicons2click();
    void dangbieutuongClick();
    void dangcuasoClick();
    void next2click();
    void previous1click();
    void close2click();
    void closeall2click();
    void exit2click();
    // Help.
    void Contents1Click();
    void sysinfo1click();
    void about1click();
    // Timer and requests.
    void timer1timer();
    void doopenrequest();
    void doclosechildrequest();
    void doaboutrequest();
    void docreatingrequest();

    // The help document beside the program.
    QString helpDocumentPath() const;
    // Shows the browser pane only while no child window is open.
    void updateBrowserPane();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Tab from the tool bar stays in the tool bar or goes back to the active
    // child window, never into another one.
    bool focusNextPrevChild(bool next) override;

private:
    // tsimform_menus.cpp
    void createActions();
    void createMenus();
    void addKindMenus();
    void addKindCommands(QMenu& menu);
    QAction* addKindCommand(QMenu& menu, const platform::ChildWindowKind& kind, const platform::KindCommand& c);
    void runKindCommand(const platform::ChildWindowKind& kind, const platform::KindCommand& c);
    void addPrecisionItem(QMenu& execute);
    void createToolBar();
    void createStatusBar();
    void setScaleLabels(const QString& y, const QString& x);
    // The main window's own entry of the shared file-type list.
    static std::vector<platform::FileFilter> ownFilters();
    void postRequest(Request code);
    void showChild(platform::ChildWindow* w);
    void placeChild(QMdiSubWindow* sub, platform::ChildWindow* w);
    void activateChild(platform::ChildWindow* w);
    void subWindowActivated(QMdiSubWindow* sub);
    void fillWindowMenu();
    void spinChanged(int spin);
    // Runs `command` on the active child window after the busy check.
    template <class F>
    void routed(F command, bool checkReady = true);
    void openIntoNewWindow(const QString& kind, const QString& path);
    void closeChild(platform::ChildWindow* w);
    QSpinBox* spinBox(int spin) const;
    static platform::ChildWindow* childOf(QMdiSubWindow* sub);
    static QMdiSubWindow* subOf(platform::ChildWindow* w);
    void printFrame();

    // ---- controls ----
    QToolBar* Panel2 = nullptr;
    QAction *OpenButton, *SaveButton, *SelectallButton, *FindButton, *ReplaceButton, *FontButton, *ColorButton,
        *PrintButton, *PrinterSetupButton, *CutButton, *DeleteButton, *PasteButton, *UndoButton, *CopyButton,
        *ClearButton, *RunButton, *GraphBttn;
    QSlider* TrackBar1 = nullptr;
    QLabel *YScale = nullptr, *XScale = nullptr;
    QSpinBox *SpinEdit1 = nullptr, *SpinEdit2 = nullptr;
    QLabel* StatusPanels[platform::kStatusPanelCount] = {};
    // Shown while a run is under way: the steps done, in thousandths.
    QProgressBar* runProgress = nullptr;
    static constexpr int kRunProgressRange = 1000;
    QMdiArea* mdiArea = nullptr;
    BrowserPane* WebBrowser1 = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* Childwindows2 = nullptr;
    // dangbieutuong ("as icons") and dangcuaso ("as windows"): Bring All to Icon / to Window.
    QAction *cascade2, *tile2, *arrangeicons2, *dangbieutuong, *dangcuaso, *next2, *previous1, *close2, *closeall2,
        *exit2;
    QAction *Open1, *Save1, *Luvotp1, *PrinterSetup1, *Print1;  // Luvotp1 ("save to file"): Save as
    QAction* Runmodel1 = nullptr;
    QAction* DoublePrecision1 = nullptr;  // Execute > Double-Precision Arithmetic
    QAction *Contents1, *sysinfo1, *about1;
    // The kinds' commands, by when they are enabled.
    struct KindAction {
        QString kind;
        platform::CommandEnabled enabled;
        QAction* action;
    };
    std::vector<KindAction> kindActions_;

    platform::ChildWindowRegistry kinds_;
    QPointer<platform::ChildWindow> active_;
    QPrinter printer_;
    QString openDialogFileName_;
    QString lastFolder_;
    bool resultsFileAsked_ = false;  // the running text model's results file was asked about
    QAction* spinPanelAction_ = nullptr;  // YScale, SpinEdit1, XScale, SpinEdit2 in the tool bar
    QPointer<QSpinBox> spinWithFocus_;    // the size box that had the focus when the boxes were disabled
    QStackedWidget* client_ = nullptr;
};

}  // namespace quelta::shell
