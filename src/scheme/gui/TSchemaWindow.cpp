/*
 * Hosts a simulation scheme in a child window of the main window. The paint box forwards paint and
 * mouse events to TSchemaWindow, which passes mouse input and tool clicks to the SchemeEditor and
 * acts on the EditorOutput it returns. BMP holds the rendered scheme, and bmp1 holds BMP with
 * editor feedback drawn over it. Files are read on a worker thread while this thread keeps
 * non-input events flowing, and saving picks scheme, bitmap or XMILE output from the chosen filter
 * and extension. CheckSaveFile decides whether closing or reopening may go on, and the main
 * window's spins, panels and buttons are set on activation and cleared on deactivation or close.
 */
#include "scheme/gui/TSchemaWindow.h"
#include "stream/ascii.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <future>
#include <utility>

#include "engine/engine.h"
#include "engine/model_store.h"
#include "interchange/gui/xmile_save.h"
#include "platform/main_window_services.h"
#include "platform/print_image.h"
#include "platform/save_file.h"
#include "scheme/gui/TDauVaoForm.h"
#include "scheme/gui/scheme_tool_icons.h"
#include "scheme/gui/element_dialogs.h"
#include "scheme/gui/scheme_commands.h"
#include "scheme/scheme_file.h"
#include "scheme/scheme_run.h"

namespace quelta::scheme {

using platform::kOperationPanel;
using platform::kSizePanel1;
using platform::kSizePanel2;

namespace {

// This text is both the caption name and the PathName of a scheme with no file yet; saveAsXmile
// tests PathName against the same text.
const QString kNoname = QStringLiteral("Noname");

// File names reach the plain C++ scheme as the file system's bytes.
std::string fsName(const QString& path) { return QFile::encodeName(path).toStdString(); }
// This is the reverse of fsName, used for showing and saving under the scheme's stored name.
QString fromFsName(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString lowerAscii(const QString& s) { return QString::fromStdString(stream::lowerAscii(s.toStdString())); }

// The extension of the name part (with its dot), or empty; and the name without it.
int extensionStart(const QString& path) {
    // Only a dot after the last forward slash counts. Example: "/a.b/c" gives -1 and "/a/c.VEC"
    // gives the index of its dot; with neither slash nor dot, -1 > -1 fails and -1 comes back.
    const int slash = static_cast<int>(path.lastIndexOf(QLatin1Char('/')));
    const int dot = static_cast<int>(path.lastIndexOf(QLatin1Char('.')));
    return dot > slash ? dot : -1;
}

bool isSchemeFile(const QString& path) {
    const int dot = extensionStart(path);
    return dot >= 0 && lowerAscii(path.mid(dot)) == QLatin1String(".vec");
}

// The size falls back to 1024 by 768 when there is no primary screen.
QSize screenSize() {
    if (const QScreen* s = QGuiApplication::primaryScreen()) return s->size();
    return {1024, 768};
}

constexpr int kBitmapType = 2;

}  // namespace

// A .vec choice is kept even under the bitmap filter and .bmp is kept under any filter; anything
// else becomes .bmp under kBitmapType and .vec otherwise. Examples: ("a.txt", kBitmapType) gives
// "a.bmp", ("a.BMP", 1) gives "a.bmp", ("a", 1) gives "a.vec", and ("a.vec", kBitmapType) stays
// "a.vec".
QString forcedSchemeExtension(const QString& chosen, int filterIndex) {
    const int dot = extensionStart(chosen);
    const QString ext = dot >= 0 ? lowerAscii(chosen.mid(dot)) : QString();
    const QString stem = dot >= 0 ? chosen.left(dot) : chosen;
    QString forced;
    if (filterIndex == kBitmapType && ext != QLatin1String(".vec"))
        forced = QStringLiteral(".bmp");
    else
        forced = ext == QLatin1String(".bmp") ? QStringLiteral(".bmp") : QStringLiteral(".vec");
    return stem + forced;
}

// ---------------------------------------------------------------- paint box

SchemePaintBox::SchemePaintBox(TSchemaWindow& window) : QWidget(&window), w_(window) {
    setObjectName(QStringLiteral("PaintBox1"));
    // paintEvent draws the image from the corner over the box, which is kept at the image's size,
    // so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SchemePaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, w_.shownImage());
}

void SchemePaintBox::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // Only the Shift key reaches the editor; other modifiers are dropped.
    w_.PaintBox1MouseDown(at.x(), at.y(), e->modifiers() & Qt::ShiftModifier);
}

void SchemePaintBox::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    w_.PaintBox1MouseMove(at.x(), at.y(), e->modifiers() & Qt::ShiftModifier);
}

void SchemePaintBox::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    w_.PaintBox1MouseUp(at.x(), at.y(), e->modifiers() & Qt::ShiftModifier);
}

void SchemePaintBox::mouseDoubleClickEvent(QMouseEvent* e) {
    // The double-click comes first, then the press it carries (which the
    // editor swallows), as the window's handlers expect.
    w_.PaintBox1DblClick();
    mousePressEvent(e);
}

// ---------------------------------------------------------------- creation

QStringList TSchemaWindow::saveFilters() {
    // Filter indexes compared in forcedSchemeExtension and Luvotp1Click refer to this order, so
    // reordering changes which output a choice gives.
    return {QStringLiteral("Quelta simulation diagram (*.vec)"), QStringLiteral("Bitmap (*.bmp)"),
            QStringLiteral("Quelta plain text model (*.ptm)"), QStringLiteral("All files (*.*)")};
}

QString TSchemaWindow::childCaption(const QString& fileName) {
    // Only the file name part is shown, without its directory.
    return QStringLiteral("Quelta - Simulation Scheme Child Window - ") + QFileInfo(fileName).fileName();
}

QString TSchemaWindow::fileCaption(const QString& fileName) {
    return QStringLiteral("Quelta - Simulation Scheme - ") + QFileInfo(fileName).fileName();
}

TSchemaWindow::TSchemaWindow(platform::MainWindowServices& main, QWidget* parent)
    : ChildWindow(main, parent), style_(SchemeStyle::initial(palette().color(QPalette::WindowText))) {
    setObjectName(QStringLiteral("TSchemaWindow"));
    setWindowTitle(childCaption(kNoname));
    resize(527, 340);
    createToolBar();
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The scroll area does not resize the paint box; PaintBox1Paint fixes the box at the image
    // size, and the area scrolls over it.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setBackgroundRole(QPalette::Base);
    PaintBox1 = new SchemePaintBox(*this);
    ScrollBox1->setWidget(PaintBox1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CoolBar1);
    layout->addWidget(ScrollBox1, 1);
    // The lambda reads BFBusy on each call, so the editor sees the store's current state rather
    // than a value taken here.
    editor.graphBusy = [this] { return mainWindow().store().BFBusy; };
}

TSchemaWindow::~TSchemaWindow() = default;

QToolButton* TSchemaWindow::addButton(const char* name, const QString& hint, void (TSchemaWindow::*handler)(),
                                      bool checkable) {
    // Each button calls its handler on click; the checkable ones are the mode buttons that
    // syncToolButtons keeps in step with the editor's tool.
    auto* b = new QToolButton(toolbar1);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(schemeToolIcon(QLatin1String(name)));
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setFixedHeight(24);
    b->setMinimumWidth(24);
    b->setIconSize(QSize(20, 20));
    connect(b, &QToolButton::clicked, this, handler);
    toolbar1->addWidget(b);
    return b;
}

void TSchemaWindow::createToolBar() {
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    toolbar1 = new QToolBar(CoolBar1);
    toolbar1->setObjectName(QStringLiteral("toolbar1"));
    toolbar1->setIconSize(QSize(20, 20));
    auto* layout = new QVBoxLayout(CoolBar1);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->addWidget(toolbar1);

    Statebutton = addButton("Statebutton", QStringLiteral("State element"), &TSchemaWindow::StatebuttonClick, true);
    VarButton = addButton("VarButton", QStringLiteral("Intermediate element"), &TSchemaWindow::VarButtonClick, true);
    ListFunction =
        addButton("ListFunction", QStringLiteral("Listed element"), &TSchemaWindow::ListFunctionClick, true);
    ConstButton = addButton("ConstButton", QStringLiteral("Constant element"), &TSchemaWindow::ConstButtonClick, true);
    toolbar1->addSeparator();
    XoaButton = addButton("XoaButton", QStringLiteral("Delete"), &TSchemaWindow::XoaButtonClick, true);
    Conection = addButton("Conection", QStringLiteral("Link"), &TSchemaWindow::ConectionClick, true);
    toolbar1->addSeparator();
    DiemNoiCuoiButton = addButton("DiemNoiCuoiButton", QStringLiteral("Link node showing switch"),
                                  &TSchemaWindow::DiemNoiCuoiButtonClick);
    SpeedButton3 =
        addButton("SpeedButton3", QStringLiteral("Change the size of link node"), &TSchemaWindow::SpeedButton3Click);
    SoThuTuButton1 = addButton("SoThuTuButton1", QStringLiteral("Element number showing switch"),
                               &TSchemaWindow::SoThuTuButton1Click);
    toolbar1->addSeparator();
    ExportModel = addButton("ExportModel", QStringLiteral("Export model from scheme to a text format model file"),
                            &TSchemaWindow::ExportModelClick);
    // The export button shows bold italic green text instead of an icon.
    ExportModel->setIcon(QIcon());
    ExportModel->setText(QStringLiteral("eX"));
    ExportModel->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont exportFont = ExportModel->font();
    exportFont.setBold(true);
    exportFont.setItalic(true);
    ExportModel->setFont(exportFont);
    ExportModel->setStyleSheet(QStringLiteral("QToolButton { color: green; }"));
    SpeedButton1 = addButton("SpeedButton1", QStringLiteral("Check the completeness of the simulation scheme"),
                             &TSchemaWindow::SpeedButton1Click);
    Runschema =
        addButton("Runschema", QStringLiteral("Run model from simulation scheme"), &TSchemaWindow::RunschemaClick);
    toolbar1->addSeparator();
    SpeedButton2 = addButton("SpeedButton2", QStringLiteral("Switch between element/variable name showing"),
                             &TSchemaWindow::SpeedButton2Click);
    SpeedButton4 = addButton("SpeedButton4", QStringLiteral("Undo"), &TSchemaWindow::SpeedButton4Click);
    // Undo starts disabled; syncToolButtons enables it when the scheme reports undo as available.
    SpeedButton4->setEnabled(false);
}

QString TSchemaWindow::pathName() const { return fromFsName(scheme.PathName); }

engine::NumberFormat TSchemaWindow::numberFormat() const { return mainWindow().numberFormat(); }

TDauVaoForm* TSchemaWindow::lastCheckWindow() const { return lastCheck_; }

// ---------------------------------------------------------------- window events

void TSchemaWindow::FormCreate() {
    mainWindow().menucuasocon(0);
    // The working image is sized from the screen and the scheme's last spin values, and the paint
    // box follows it; bmp1 starts as the same image.
    BMP = NewBMP(screenSize(), scheme.lastspinv, scheme.lastspinh);
    bmp1 = BMP;
    PaintBox1->setFixedSize(BMP.size());
    scheme.CrD = 3;
    // Every flag starts cleared, so a new window has an unsaved, unmodified, empty scheme with no
    // selection and with the editor's connection and delete flags off.
    scheme.tenbien = scheme.SchemaGood = scheme.saved = scheme.Modified = false;
    scheme.Sothutu = scheme.DiemNoiCuoi = false;
    editor.Conected = editor.Conecting = editor.Deleting = false;
    editor.DownOnCrossPoint = editor.DownOnCrossToPoint = false;
    scheme.PathName = kNoname.toStdString();
    editor.FixCr = {-1, -1};
    editor.ToPaint.clear();
    editor.trongngoai = SchemeEditor::LinkDragSide::None;
    editor.Down = {0, 0};
    scheme.HalfX = scheme.HalfY = 20;
    scheme.Selected = -1;
    scheme.Elements.clear();
    scheme.Conections.clear();
    mainWindow().buttonvisible(QStringLiteral("spin1,spin2,save,copy"));
    // The same value is set again after a file is opened.
    editor.mouse_move_up = 1;
}

void TSchemaWindow::showSizePanels() {
    // The panels show the rendered image's size, not the window's size.
    mainWindow().setStatusText(kSizePanel1, QStringLiteral("x:%1").arg(BMP.width()));
    mainWindow().setStatusText(kSizePanel2, QStringLiteral("y:%1").arg(BMP.height()));
}

void TSchemaWindow::FormActivate() {
    ToolbarManagement();
    PaintBox1Paint();
    // The spins hold each other to the size rule: clearing the width first lets
    // this window's own pair through unchanged, whatever the last window left.
    activating_ = true;
    mainWindow().setSpinValue(2, 0);
    mainWindow().setSpinValue(1, scheme.lastspinv);
    mainWindow().setSpinValue(2, scheme.lastspinh);
    activating_ = false;
    showSizePanels();
    mainWindow().setSpinHints(QStringLiteral("Change the graph height"), QStringLiteral("Change the graph width"));
    editor.iname = -1;
}

void TSchemaWindow::FormDeactivate() {
    mainWindow().setSpinHints(QString(), QString());
    mainWindow().setStatusText(kSizePanel1, QString());
    mainWindow().setStatusText(kSizePanel2, QString());
}

// Closing needs the main window to be ready and CheckSaveFile's consent; a cancelled or failed
// save keeps the window open.
bool TSchemaWindow::FormCloseQuery() { return mainWindow().Ready() && CheckSaveFile(); }

void TSchemaWindow::FormClose() {
    mainWindow().menucuasocon(-1);
    mainWindow().buttonvisible(QString());
    // The size panels would otherwise outlive the last window.
    FormDeactivate();
    // The images are released once the window closes.
    BMP = QImage();
    bmp1 = QImage();
}

void TSchemaWindow::ToolbarManagement() {
    QString list = QStringLiteral("spin1,spin2,copy");
    // The save button appears only for a modified scheme.
    if (scheme.Modified) list += QStringLiteral(",save");
    mainWindow().buttonvisible(list);
    syncToolButtons();
}

void TSchemaWindow::syncToolButtons() {
    // At most one mode button is checked: the one matching the editor's tool.
    const Tool t = editor.tool();
    Statebutton->setChecked(t == Tool::State);
    VarButton->setChecked(t == Tool::Intermediate);
    ListFunction->setChecked(t == Tool::Listed);
    ConstButton->setChecked(t == Tool::Constant);
    XoaButton->setChecked(t == Tool::Delete);
    Conection->setChecked(t == Tool::Link);
    SpeedButton4->setEnabled(scheme.undoEnabled());
}

// ---------------------------------------------------------------- drawing

void TSchemaWindow::PaintBox1Paint() {
    // Every repaint renders BMP afresh from the scheme and drops any feedback being shown; the
    // paint box is resized only when the size has changed.
    BMP = renderScheme(scheme, screenSize(), style_);
    showingFeedback_ = false;
    if (PaintBox1->size() != BMP.size()) PaintBox1->setFixedSize(BMP.size());
    PaintBox1->update();
}

void TSchemaWindow::showFeedback(const std::vector<Overlay>& overlays) {
    // bmp1 is built from the current BMP, so the overlays last only until PaintBox1Paint clears
    // showingFeedback_.
    bmp1 = renderFeedback(BMP, scheme, overlays, style_);
    showingFeedback_ = true;
    PaintBox1->update();
}

void TSchemaWindow::carryOut(const EditorOutput& out) {
    // Steps run in a fixed order: messages, then the element dialog, repaint and feedback, and
    // last the toolbar, which is fully refreshed when asked for and otherwise only has its buttons
    // synced.
    for (const std::string& m : out.messages) mainWindow().platform().message(QString::fromStdString(m));
    if (out.openDialog >= 0) editElementThroughDialog(scheme, out.openDialog, mainWindow());
    if (out.repaint) PaintBox1Paint();
    if (out.feedback) showFeedback(out.overlays);
    if (out.toolbar)
        ToolbarManagement();
    else
        syncToolButtons();
}

// ---------------------------------------------------------------- tool bar

bool TSchemaWindow::toolClick(EditorOutput (SchemeEditor::*click)()) {
    // When the main window is busy, the editor is not called at all.
    if (!mainWindow().Ready()) {
        syncToolButtons();  // a refused click leaves the mode buttons as they were
        return false;
    }
    carryOut((editor.*click)());
    return true;
}

void TSchemaWindow::StatebuttonClick() { toolClick(&SchemeEditor::StatebuttonClick); }
void TSchemaWindow::VarButtonClick() { toolClick(&SchemeEditor::VarButtonClick); }
void TSchemaWindow::ListFunctionClick() { toolClick(&SchemeEditor::ListFunctionClick); }
void TSchemaWindow::ConstButtonClick() { toolClick(&SchemeEditor::ConstButtonClick); }
void TSchemaWindow::XoaButtonClick() { toolClick(&SchemeEditor::XoaButtonClick); }
void TSchemaWindow::ConectionClick() { toolClick(&SchemeEditor::ConectionClick); }
void TSchemaWindow::DiemNoiCuoiButtonClick() { toolClick(&SchemeEditor::DiemNoiCuoiButtonClick); }
void TSchemaWindow::SpeedButton3Click() { toolClick(&SchemeEditor::SpeedButton3Click); }
void TSchemaWindow::SoThuTuButton1Click() { toolClick(&SchemeEditor::SoThuTuButton1Click); }
void TSchemaWindow::SpeedButton2Click() { toolClick(&SchemeEditor::SpeedButton2Click); }

// Undo does not ask whether the program is busy.
void TSchemaWindow::SpeedButton4Click() { carryOut(editor.SpeedButton4Click()); }

// The export's save dialog opens beside the scheme's own file once it has one.
void TSchemaWindow::ExportModelClick() {
    quelta::scheme::ExportModelClick(scheme, mainWindow(),
                                     scheme.saved ? QFileInfo(pathName()).absolutePath() : QString());
}

void TSchemaWindow::RunschemaClick() {
    // A run that succeeds ends here; on failure, the engine's last error may name an element.
    if (quelta::scheme::RunschemaClick(scheme, mainWindow())) return;
    // The element whose formula failed is selected.
    const auto& error = mainWindow().engine().lastError();
    if (!error || error->where.element.empty()) return;
    // A name not found in the scheme gives a negative index, which leaves the selection as it was.
    const std::int32_t i = elementOfStoreName(scheme, error->where.element);
    if (i < 0) return;
    scheme.Selected = i;
    PaintBox1Paint();
}

void TSchemaWindow::SpeedButton1Click() {
    if (!mainWindow().Ready()) return;
    QStringList lines;
    for (const std::string& l : scheme.completenessCheck()) lines << QString::fromStdString(l);
    // Each check opens a new window owned by this one, and lastCheck_ points at the latest.
    lastCheck_ = new TDauVaoForm(lines, this);
}

// ---------------------------------------------------------------- mouse

void TSchemaWindow::PaintBox1MouseDown(int x, int y, bool shift) { carryOut(editor.PaintBox1MouseDown(x, y, shift)); }
void TSchemaWindow::PaintBox1MouseMove(int x, int y, bool shift) { carryOut(editor.PaintBox1MouseMove(x, y, shift)); }
void TSchemaWindow::PaintBox1MouseUp(int x, int y, bool shift) { carryOut(editor.PaintBox1MouseUp(x, y, shift)); }
void TSchemaWindow::PaintBox1DblClick() { carryOut(editor.PaintBox1DblClick()); }

// ---------------------------------------------------------------- files

bool TSchemaWindow::open(const QString& path) {
    platform::MainWindowServices& m = mainWindow();
    const engine::NumberFormat fmt = numberFormat();
    const std::string file = fsName(path);
    // A large scheme takes seconds to read: it is read on a thread of its own
    // while this one keeps the windows painted and shows how far it has come.
    // Input waits (and the busy check refuses commands) until the scheme is in
    // place; a file that cannot be read leaves the window as it was.
    std::atomic<int> percent{0};
    // The worker fills this separate Scheme. The lambdas capture it, percent, file and fmt by
    // reference, which stays valid because reading.get() is called before this function returns.
    Scheme loaded;
    auto reading = std::async(std::launch::async, [&] {
        // Progress arrives as a fraction: 0.457 is stored as 45.
        return readSchemeFile(file, loaded, fmt, [&percent](double done) { percent = static_cast<int>(done * 100); });
    });
    // RFBusy is set for the read and afterwards put back to its earlier value, not simply cleared.
    const bool wasBusy = std::exchange(m.store().RFBusy, true);
    m.setBusyCursor(true);
    m.setStatusText(kOperationPanel, QStringLiteral("Opening file..."));
    // The loop polls every 10 ms, and the status text changes only when the percentage does.
    for (int shown = 0; reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;) {
        if (percent != shown) {
            shown = percent;
            m.setStatusText(kOperationPanel, QStringLiteral("Opening file... %1%").arg(shown));
        }
        // Paint and timer events run, but clicks and keys wait until the read ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    const FileResult r = reading.get();
    m.setStatusText(kOperationPanel, QString());
    m.setBusyCursor(false);
    m.store().RFBusy = wasBusy;
    // The main window is flagged with the open error and shown the reader's message.
    if (!r.ok) {
        m.setCreateopenerror(true);
        m.platform().message(QString::fromStdString(r.message));
        return false;
    }
    // adopt receives the read scheme together with the file's name in file-system bytes.
    scheme.adopt(std::move(loaded), file);
    setWindowTitle(fileCaption(path));
    m.progress();
    // Moves and releases act on the opened elements, whatever was deleted before.
    editor.mouse_move_up = 1;
    ToolbarManagement();
    return true;
}

void TSchemaWindow::openFile(const QString& path) {
    // open's result is ignored, and the image is repainted either way.
    open(path);
    PaintBox1Paint();
}

void TSchemaWindow::reopen(const QString& path) {
    // The window takes the file's name once the file has been read.
    if (!CheckSaveFile()) return;
    // This runs only when CheckSaveFile lets the caller go on; a cancelled or failed save leaves
    // the current scheme open.
    openFile(path);
}

bool TSchemaWindow::save(const QString& path) {
    // The scheme is written with the main window's number format. On failure only the message is
    // shown, and the caption and toolbar stay as they were.
    const FileResult r = scheme.save(fsName(path), numberFormat());
    if (!r.ok) {
        mainWindow().platform().message(QString::fromStdString(r.message));
        return false;
    }
    mainWindow().progress();
    setWindowTitle(fileCaption(path));
    ToolbarManagement();
    return true;
}

bool TSchemaWindow::writePicture(const QString& path) {
    // Written whole or not at all: a failed write keeps the file that was there.
    if (!platform::saveImageFile(path, BMP, "BMP")) {
        mainWindow().platform().message(
            platform::saveFailureMessage(path, QStringLiteral("Cannot create file \"%1\".").arg(path)));
        return false;
    }
    mainWindow().progress();
    return true;
}

bool TSchemaWindow::saveChosen(const QString& target) {
    if (!isSchemeFile(target)) return writePicture(target);  // the scheme keeps its own file name
    // PathName is set before the write is tried, so it keeps the target even if the save fails.
    scheme.PathName = fsName(target);
    if (!save(target)) return false;
    // On success the caption becomes childCaption, replacing the fileCaption that save set.
    setWindowTitle(childCaption(target));
    return true;
}

void TSchemaWindow::Lutp1Click() {
    // Nothing happens for an unmodified scheme; a scheme with a file is saved in place, and
    // otherwise Save As runs.
    if (!scheme.Modified) return;
    if (scheme.saved)
        save(pathName());
    else
        Luvotp1Click();
}

void TSchemaWindow::Luvotp1Click() {
    // An empty scheme opens no dialog.
    if (scheme.Elements.empty()) return;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save file");
    request.fileName = pathName();
    request.filters = saveFilters();
    // The XMILE filter follows the four scheme filters.
    request.filters << interchange::xmileSaveFilter();
    request.filterIndex = 1;
    const auto choice = mainWindow().askSaveFileName(request);
    if (!choice) return;
    // An XMILE choice goes straight to saveAsXmile with xmileFileName's form of the path, skipping
    // the extension forcing and overwrite check made here.
    if (choice->filterIndex == kXmileFilter) {
        saveAsXmile(interchange::xmileFileName(choice->path));
        return;
    }
    const QString target = forcedSchemeExtension(choice->path, choice->filterIndex);
    // Declining the overwrite cancels the save.
    if (QFileInfo::exists(target) && !mainWindow().confirmOverwrite(target)) return;
    saveChosen(target);
}

void TSchemaWindow::saveAsXmile(const QString& path) {
    // The scheme keeps its own file name; like its export, it takes the time frame asked.
    const QString named = scheme.PathName == "Noname" ? path : pathName();
    platform::MainWindowServices& m = mainWindow();
    interchange::saveXmileFile(m, path, [&]() -> std::optional<interchange::XmileOutput> {
        const auto frame = m.askTimeFrame();
        // Cancelling the time frame question yields no output; otherwise the frame's three entries
        // are passed in order.
        if (!frame) return std::nullopt;
        return interchange::writeSchemeXmile(scheme, (*frame)[0].toStdString(), (*frame)[1].toStdString(),
                                             (*frame)[2].toStdString(), QFileInfo(named).completeBaseName().toStdString());
    });
}

bool TSchemaWindow::CheckSaveFile() {
    // A true result means the caller may go on. Nothing is asked for an unmodified or empty
    // scheme.
    if (!scheme.Modified) return true;
    if (scheme.Elements.empty() && scheme.Conections.empty()) return true;
    const auto answer = mainWindow().askYesNoCancel(QStringLiteral("Save File?"));
    if (answer == QMessageBox::Cancel) return false;
    // Cancel stops the caller; any answer other than Yes and Cancel goes on without saving.
    if (answer != QMessageBox::Yes) return true;
    // A save that fails keeps the window: closing would lose the work.
    if (scheme.saved) return save(pathName());
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save File");
    request.fileName = pathName();
    request.filters = saveFilters();
    request.filterIndex = 1;
    const auto choice = mainWindow().askSaveFileName(request);
    // Cancelling the file dialog still lets the caller go on unsaved, while refusing an overwrite
    // stops it.
    if (!choice) return true;
    const QString target = forcedSchemeExtension(choice->path, choice->filterIndex);
    if (QFileInfo::exists(target) && !mainWindow().confirmOverwrite(target)) return false;
    // A scheme with links but no elements goes on unsaved.
    if (scheme.Elements.empty()) return true;
    return saveChosen(target);
}

// ---------------------------------------------------------------- print, copy, format

void TSchemaWindow::printform() { platform::printImage(mainWindow(), grab().toImage(), pathName()); }

void TSchemaWindow::Mycopy() {
    // This copies the rendered scheme without feedback overlays; nothing is copied when there is
    // no clipboard.
    if (QClipboard* c = mainWindow().platform().clipboard()) c->setImage(BMP);
}

void TSchemaWindow::applyFont(const QFont& font) {
    style_.font = font;
    PaintBox1Paint();
    // The font is applied to this window's style and passed on with its colour to takeSchemeFont.
    takeSchemeFont(style_.font, style_.textColor);
}

void TSchemaWindow::applyColor(const QColor& color) {
    style_.textColor = color;
    takeSchemeFont(style_.font, style_.textColor);
    PaintBox1Paint();
}

void TSchemaWindow::spinChanged(int spin, int value) {
    // Spin 1 carries the value hinted as height and spin 2 the width; any other spin number
    // changes nothing.
    if (activating_) return;
    if (spin == 1)
        scheme.lastspinv = value;
    else if (spin == 2)
        scheme.lastspinh = value;
    else
        return;
    // The new size takes effect through a full re-render, and then the panels report it.
    PaintBox1Paint();
    showSizePanels();
}

platform::ChildWindowKind schemeWindowKind() {
    platform::ChildWindowKind k;
    // Describes the scheme window kind: .vec files open it from dialogs and from the command line,
    // and closeOnOpenError is set for it.
    k.kind = QLatin1String(TSchemaWindow::kKind);
    k.create = [](platform::MainWindowServices& main) -> platform::ChildWindow* { return new TSchemaWindow(main); };
    k.openExtensions = k.commandLineExtensions = {QStringLiteral(".vec")};
    k.filters = {{platform::kTypeScheme, QStringLiteral("Quelta simulation diagram (*.vec)")},
                 {platform::kTypeSchemeOrBitmap, QStringLiteral("Diagram (*.bmp; *.vec)")}};
    k.menu = QStringLiteral("Simulation Scheme");
    k.createName = QStringLiteral("NewSchemaWindow");
    k.createOpenName = QStringLiteral("NewOpenSchemaWindow");
    k.openFileType = platform::kTypeScheme;
    k.closeOnOpenError = true;
    return k;
}

}  // namespace quelta::scheme
