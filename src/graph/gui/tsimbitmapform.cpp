/*
 * A graph child window of the main window. It holds a GraphPicture, shows it in a scrolled paint
 * box and draws time or phase graphs into it. It also reads and writes graph files and bitmaps,
 * and exchanges pictures with the clipboard and printer. draw builds a GraphDrawing and runs it
 * through drawAll with a WindowPacer for pacing and pausing and an EscapeWatcher that finishes the
 * drawing on Esc. Spin, font and colour changes rebuild the picture through resizebmp, which draws
 * it again from data. Long operations set the store's BFBusy flag and disable the spins until they
 * end, and analysis state goes through the main window's GraphSession.
 */
#include "graph/gui/tsimbitmapform.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "engine/model_store.h"
#include "graph/graph_file.h"
#include "graph/gui/graph_session.h"
#include "graph/sensitivity.h"
#include "graph/spin_rules.h"
#include "platform/main_window_services.h"
#include "platform/print_image.h"
#include "platform/save_file.h"

namespace quelta::graph {

using platform::kOperationPanel;
using platform::kSizePanel1;
using platform::kSizePanel2;

namespace {

const QString kStopDrawing = QStringLiteral("Click mouse to stop drawing graph");
const QString kContinueDrawing = QStringLiteral("Click mouse to continue drawing graph");
const QString kStopAnalysis = QStringLiteral("Click mouse to stop simulation process");
const QString kContinueAnalysis = QStringLiteral("Click mouse to continue simulation process");

QString lowerAsciiText(const QString& s) { return QString::fromStdString(lowerAscii(s.toStdString())); }

// Only a dot after the last slash counts as an extension. Example: "a.b/c" becomes "a.b/c.bmp",
// and "c.stm" becomes "c.bmp".
QString changeExtension(const QString& path, const QString& ext) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash) return path.left(dot) + ext;
    return path + ext;
}

// The animated drawing's pacing through the platform: messages handled between
// pieces, the picture shown after each highlighted segment, a timed wait that
// keeps handling messages, and the pause by click.
class WindowPacer final : public DrawPacer {
public:
    explicit WindowPacer(tsimbitmapform& w) : w_(w) {}
    void processMessages() override { w_.mainWindow().platform().processEvents(); }
    void showPicture() override { w_.PaintBox1->repaint(); }
    // Once Esc has asked to finish, a pause is ignored so the drawing can run to its end.
    bool paused() override { return w_.paintpause && !w_.finishingDrawing(); }
    void waitWhilePaused() override { w_.mainWindow().platform().wait(kPauseSliceMilliseconds); }
    void wait(int units) override {
        if (units > 0) w_.mainWindow().platform().wait(units * kWaitUnitMilliseconds);
    }
    // The speed bar as it stands now, so moving it takes effect at once.
    int speed() override {
        // While finishing, the top speed is reported whatever the speed bar shows.
        return w_.finishingDrawing() ? kTopSpeed : w_.mainWindow().graphServices().trackBarPosition();
    }

private:
    tsimbitmapform& w_;
};

// Esc pressed anywhere in the main window while this window draws.
class EscapeWatcher final : public QObject {
public:
    // The filter is installed on the whole application, so Esc is seen whichever widget has focus.
    // The destructor removes it when draw's scope ends.
    explicit EscapeWatcher(tsimbitmapform& w) : w_(w) { qApp->installEventFilter(this); }
    ~EscapeWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys in other top-level windows pass on untouched.
        if (!widget || widget->window() != w_.window()) return false;
        // The Esc press is consumed here and does not reach the widget.
        w_.finishDrawing();
        return true;
    }

private:
    tsimbitmapform& w_;
};

}  // namespace

// ---------------------------------------------------------------- paint box

GraphPaintBox::GraphPaintBox(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setObjectName(QStringLiteral("PaintBox1"));
    setMouseTracking(true);
    // The image is painted over the box from its top left corner, so Qt is told the box paints its
    // own background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphPaintBox::setHint(bool on, const QString& text) {
    Hint = text;
    setHintOn(on);
}

void GraphPaintBox::setHintOn(bool on) {
    ShowHint = on;
    // An empty tooltip turns the hint off, and hideText removes one already on screen.
    setToolTip(on ? Hint : QString());
    if (!on) QToolTip::hideText();
}

void GraphPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void GraphPaintBox::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void GraphPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press and a left release inside the box, so dragging off the box before
    // release cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) emit clicked();
}

void GraphPaintBox::mouseMoveEvent(QMouseEvent*) { emit moved(); }

// ---------------------------------------------------------------- window

QStringList tsimbitmapform::saveFilters() {
    return {QStringLiteral("Quelta graph (*.stm)"), QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("All files (*)")};
}

tsimbitmapform::tsimbitmapform(platform::MainWindowServices& main, QWidget* parent)
    : ChildWindow(main, parent), windowFont(defaultGraphFont()) {
    setObjectName(QStringLiteral("tsimbitmapform"));
    setWindowTitle(QStringLiteral("Quelta - Graph Child Window - Noname"));
    resize(472, 263);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    QPalette blue = ScrollBox1->palette();
    blue.setColor(QPalette::Dark, Qt::blue);
    ScrollBox1->setPalette(blue);
    ScrollBox1->setWidgetResizable(false);
    PaintBox1 = new GraphPaintBox(bitmap.bitmap, ScrollBox1);
    ScrollBox1->setWidget(PaintBox1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);
    connect(PaintBox1, &GraphPaintBox::clicked, this, &tsimbitmapform::PaintBox1Click);
    connect(PaintBox1, &GraphPaintBox::moved, this, &tsimbitmapform::PaintBox1MouseMove);
}

tsimbitmapform::~tsimbitmapform() = default;

bool tsimbitmapform::analysisRunning() const { return mainWindow().store().sensisimulating; }

// Returned by reference so a click can flip the analysis's pause flag in place.
bool& tsimbitmapform::sensipause() const { return GraphSession::of(mainWindow()).analysis().sensipause; }

void tsimbitmapform::showSize() {
    mainWindow().setStatusText(kSizePanel1, QStringLiteral("x:%1").arg(bitmap.bitmap.width()));
    mainWindow().setStatusText(kSizePanel2, QStringLiteral("y:%1").arg(bitmap.bitmap.height()));
}

void tsimbitmapform::pictureChanged() {
    PaintBox1->setFixedSize(bitmap.bitmap.size());
    PaintBox1->update();
}

void tsimbitmapform::setCaption(const QString& prefix, const QString& path) {
    setWindowTitle(prefix + QFileInfo(path).fileName());
}

// Uses the window's own increments and font, then fits the paint box and the size panels to the
// new image.
void tsimbitmapform::createbmp(int extraWidth) {
    bitmap = graph::createbmp(extraWidth, lastspinh, lastspinv, windowFont);
    pictureChanged();
    showSize();
}

void tsimbitmapform::setGraph(GraphData graph) { data = std::move(graph); }

void tsimbitmapform::FormCreate() {
    mainWindow().menucuasocon(0);
    saved = formactivating = paintpause = painting = resizingbmp = false;
    Empty = true;
    lastspinv = lastspinh = 0;
    childcanberesized = 1;
    pathname = kNoname;
    // A fresh time graph gets room for its legend; any other kind gets none.
    createbmp(mainWindow().graphServices().phaseortime() == QLatin1String(kTimeKind) ? kFreshLegendWidth : 0);
    graphmodified = false;
    mainWindow().buttonvisible(QStringLiteral("spin1,spin2,save,copy,paste"));
    setWindowTitle(QStringLiteral("Graph Child Window - Noname"));
    mainWindow().store().BFBusy = false;
}

void tsimbitmapform::FormActivate() {
    formactivating = true;
    mainWindow().setSpinHints(QStringLiteral("Increase/Reduce graph height"),
                              QStringLiteral("Increase/Reduce graph width"));
    // For a drawn graph the spins show this window's own increments. Save is offered only when the
    // graph is unsaved and not empty.
    if (drawnGraph()) {
        QString list = QStringLiteral("spin1,spin2,paste");
        if (!saved && !Empty) list += QStringLiteral(",save");
        if (!Empty) list += QStringLiteral(",copy");
        mainWindow().buttonvisible(list);
        mainWindow().setSpinValue(1, lastspinv);
        mainWindow().setSpinValue(2, lastspinh);
    } else {
        mainWindow().buttonvisible(saved ? QStringLiteral("copy,paste") : QStringLiteral("save,copy,paste"));
    }
    showSize();
    formactivating = false;
}

void tsimbitmapform::FormDeactivate() {
    mainWindow().setStatusText(kSizePanel1, QString());
    mainWindow().setStatusText(kSizePanel2, QString());
    mainWindow().setSpinHints(QString(), QString());
}

// The window only closes when the main window is ready, no analysis is running and the save
// question is settled.
bool tsimbitmapform::FormCloseQuery() {
    return mainWindow().Ready() && !analysisRunning() && checksavegraph();
}

void tsimbitmapform::FormClose() {
    mainWindow().menucuasocon(-1);
    // Graph data is released only when its kind is set.
    if (!data._phaseortime.empty()) data.release();
    mainWindow().store().sensisimulating = false;
    // Closing ends any analysis that is still running.
    GraphSession::of(mainWindow()).analysis().sensicancel = true;
    bitmap.bitmap = QImage();
    mainWindow().buttonvisible(QString());
    mainWindow().setStatusText(kSizePanel1, QString());
    mainWindow().setStatusText(kSizePanel2, QString());
}

void tsimbitmapform::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// ---------------------------------------------------------------- drawing

void tsimbitmapform::timegraph() { draw(true); }

void tsimbitmapform::phasegraph() { draw(false); }

void tsimbitmapform::draw(bool time) {
    platform::MainWindowServices& m = mainWindow();
    engine::ModelStore& s = m.store();
    painting = true;
    s.BFBusy = true;
    m.setBusyCursor(true);
    m.setStatusText(kOperationPanel, time ? QStringLiteral("Drawing time graph...")
                                          : QStringLiteral("Drawing phase graph..."));
    // A rebuild for a new size, font or colour does not by itself mark the graph modified.
    if (!resizingbmp) graphmodified = true;

    DrawSettings settings;
    settings.userColor = m.graphServices().drawingColor();
    settings.speed = m.graphServices().trackBarPosition();
    settings.radioscale = GraphSession::of(m).radioscale;
    settings.modelTimeAxis = GraphSession::of(m).modelTimeAxis;
    settings.times = data._time;  // none in a graph read from a graph file: its axis stays in steps
    settings.valueTicks = true;
    // The red label is added only while an analysis runs, naming the varied value and its current
    // setting.
    if (s.sensisimulating)
        settings.sensitivityLabel = QString::fromStdString(sensitivityLabel(s.sensiname, s.sensimin, m.numberFormat()));
    DrawResult result;
    {
        auto drawing = time ? graph::timegraph(bitmap, data, settings) : graph::phasegraph(bitmap, data, settings);
        WindowPacer pacer(*this);
        EscapeWatcher escape(*this);
        finishDrawing_ = false;
        result = drawAll(*drawing, pacer);
        finishDrawing_ = false;
        // The drawing's texts are kept before the drawing is destroyed.
        texts = drawing->texts();
    }
    bool closeAfter = false;
    // A failure or a constant element is reported in a message.
    if (result.status != DrawResult::Drawn) m.platform().message(QString::fromStdString(result.message));
    if (result.status == DrawResult::ConstantElement) {
        graphmodified = false;
        // An analysis goes on with its next value, which may draw.
        closeAfter = !s.sensisimulating;
    }

    PaintBox1->setHint(false, QString());
    PaintBox1->update();
    m.setStatusText(kOperationPanel, QString());
    // During an analysis BFBusy stays set, since further drawings follow.
    if (!s.sensisimulating) s.BFBusy = false;
    m.setBusyCursor(false);
    Empty = false;
    painting = false;
    // The close is deferred so the window is not destroyed inside its own draw call.
    if (closeAfter) QTimer::singleShot(0, this, &tsimbitmapform::closeWindow);
}

QString tsimbitmapform::hintText() const {
    // A drawing pause takes precedence over the running-drawing hint; otherwise the last hint set
    // stays.
    if (paintpause) return kContinueDrawing;
    if (painting) return kStopDrawing;
    return PaintBox1->Hint;
}

void tsimbitmapform::PaintBox1MouseMove() {
    // During an analysis the hint speaks of the analysis, unless a drawing pause is in force.
    if (analysisRunning()) {
        if (!paintpause) PaintBox1->setHint(true, sensipause() ? kContinueAnalysis : kStopAnalysis);
        return;
    }
    // With nothing drawing and nothing paused, the hint is turned off.
    if (!painting && !paintpause && !sensipause()) {
        PaintBox1->setHintOn(false);
        return;
    }
    PaintBox1->setHint(true, hintText());
}

void tsimbitmapform::PaintBox1Click() {
    if (analysisRunning()) {
        if (paintpause) {
            // A pause left by a click during a drawing without animation would
            // hold the analysis's next animated drawing for ever: it ends here.
            paintpause = false;
            PaintBox1->setHint(true, sensipause() ? kContinueAnalysis : kStopAnalysis);
            return;
        }
        bool& pause = sensipause();
        pause = !pause;
        PaintBox1->setHint(true, pause ? kContinueAnalysis : kStopAnalysis);
        return;
    }
    if (!painting && !paintpause && !sensipause()) {
        PaintBox1->setHintOn(false);
        return;
    }
    // Toggles the drawing pause that WindowPacer::paused reads between pieces.
    paintpause = !paintpause;
    PaintBox1->setHint(true, hintText());
}

void tsimbitmapform::resizebmp() {
    platform::MainWindowServices& m = mainWindow();
    resizingbmp = true;
    // The picture's font is taken before createbmp replaces it with windowFont. After a font
    // change, the legend width therefore still follows the font the picture had.
    const QFont noted = bitmap.font;
    bitmap.bitmap = QImage();
    if (data.isPhase()) {
        createbmp(0);
        // The spins are off during the redraw, and painting also blocks spinChanged.
        m.setSpinsEnabled(false);
        phasegraph();
    } else if (data.isTime()) {
        createbmp(rebuiltLegendWidth(noted));
        m.setSpinsEnabled(false);
        timegraph();
    } else {
        // A window holding neither kind of graph gets a blank picture with no legend room.
        createbmp(0);
    }
    showSize();
    resizingbmp = false;
    m.buttonvisible(QStringLiteral("save,copy,paste,spin1,spin2"));
    m.setSpinsEnabled(true);
}

void tsimbitmapform::spinChanged(int spin, int value) {
    // Never while another graph is drawn, loaded or saved, nor in the middle
    // of this window's own drawing.
    if (formactivating || settingSpins_ || !drawnGraph() || painting || mainWindow().store().BFBusy) return;
    // Spin 1 drives the height increment (lastspinv) and spin 2 the width increment (lastspinh).
    // An unchanged value does nothing.
    if (spin != 1 && spin != 2) return;
    int& increment = spin == 1 ? lastspinv : lastspinh;
    if (increment == value) return;
    increment = value;
    resizebmp();
}

void tsimbitmapform::applyFont(const QFont& font) {
    if (!drawnGraph()) return;
    windowFont = font;
    resizebmp();
}

void tsimbitmapform::applyColor(const QColor&) {
    // The main window's pen already holds the colour; the picture is drawn with it.
    if (drawnGraph()) resizebmp();
}

void tsimbitmapform::sensitivityFailed() { childcanberesized = 0; }

// ---------------------------------------------------------------- files

void tsimbitmapform::endBusy() {
    mainWindow().store().BFBusy = false;
    mainWindow().setSpinsEnabled(true);
    mainWindow().setBusyCursor(false);
    mainWindow().setStatusText(kOperationPanel, QString());
}

void tsimbitmapform::open(const QString& path) {
    platform::MainWindowServices& m = mainWindow();
    m.store().BFBusy = true;
    m.setSpinsEnabled(false);
    m.setBusyCursor(true);
    // If the user keeps unsaved work, the open is abandoned and reported to the main window as an
    // open error.
    if (!checksavegraph()) {
        m.store().BFBusy = false;
        if (drawnGraph()) m.setSpinsEnabled(true);
        m.setBusyCursor(false);
        m.setStatusText(kOperationPanel, QString());
        m.setCreateopenerror(true);
        return;
    }
    m.store().sensisimulating = false;
    // Opening a file ends any analysis in progress.
    GraphSession::of(m).analysis().sensicancel = true;
    PaintBox1->setHintOn(false);
    const QString before = pathname;
    pathname = path;
    bool ok = false;
    // A .bmp suffix in any letter case loads a plain picture; anything else is read as a graph
    // file.
    if (lowerAsciiText(QFileInfo(path).suffix()) == QLatin1String("bmp")) {
        ok = loadbmp(path);
        if (ok) {
            m.buttonvisible(QStringLiteral("copy,paste"));
            setCaption(QStringLiteral("Picture - "), path);
        }
    } else {
        ok = loadstream(path);
        if (ok) {
            m.buttonvisible(QStringLiteral("copy,paste,spin1,spin2"));
            setCaption(QStringLiteral("Graph Child Window - "), path);
        }
    }
    m.setCreateopenerror(!ok);
    if (ok) {
        graphmodified = false;
        Empty = false;
        saved = true;
        pathname = path;
        // On success the window is tied to the new file and counts as saved and unmodified.
        m.progress();
    } else {
        // What the window held stays, and stays tied to its own file, so that
        // a later Save does not write over the file that could not be read.
        pathname = before;
    }
    endBusy();
}

void tsimbitmapform::reopen(const QString& path) {
    open(path);
    update();
}

void tsimbitmapform::becomePlainPicture() {
    childcanberesized = 0;
    data.release();
    data._phaseortime.clear();
}

bool tsimbitmapform::loadbmp(const QString& path) {
    QByteArray bytes;
    QImage image;
    // A failed read or decode leaves image null, which is reported as an open error.
    if (platform::readWholeFile(path, bytes)) {
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        image = reader.read();
    }
    if (image.isNull()) {
        mainWindow().platform().message(QString::fromLatin1(kOpenError));
        return false;
    }
    // A bitmap loaded into a graph window turns it into a plain picture and drops the graph data.
    if (drawnGraph()) {
        becomePlainPicture();
        mainWindow().buttonvisible(QStringLiteral("save,copy,paste"));
    }
    // Converted to the same format createbmp makes, so every picture in the window has one format.
    bitmap.bitmap = image.convertToFormat(QImage::Format_RGB32);
    pictureChanged();
    showSize();
    return true;
}

bool tsimbitmapform::loadstream(const QString& path) {
    platform::MainWindowServices& m = mainWindow();
    m.setStatusText(kOperationPanel, QStringLiteral("Opening graph..."));
    GraphFile file;
    try {
        // The callback keeps the main window handling messages during a long read. An exception is
        // reported, and the window's data is left as it was.
        file = readGraphFile(path.toStdString(), [&m] { m.platform().processEvents(); });
    } catch (const std::exception&) {
        m.platform().message(QString::fromLatin1(kOpenError));
        return false;
    }
    data = std::move(file.data);
    if (!data.isTime() && !data.isPhase()) {
        // Neither kind: nothing more was read, and the picture is blank.
        createbmp(0);
        return true;
    }
    // The spins hold the increments as they would take them when typed in.
    const Increments inc = incrementsFromFile(file.lastspinv, file.lastspinh);
    lastspinv = inc.lastspinv;
    lastspinh = inc.lastspinh;
    // settingSpins_ stops the two spin updates from reaching spinChanged and rebuilding twice;
    // resizebmp below rebuilds once.
    settingSpins_ = true;
    m.setSpinValue(1, lastspinv);
    m.setSpinValue(2, lastspinh);
    settingSpins_ = false;
    resizebmp();
    return true;
}

bool tsimbitmapform::checksavegraph() {
    // An unmodified window has nothing to ask about.
    if (!graphmodified) return true;
    const auto answer = mainWindow().askYesNoCancel(QStringLiteral("Save file?"));
    // No discards the work; Cancel or any other answer keeps the window open.
    if (answer == QMessageBox::No) return true;
    if (answer != QMessageBox::Yes) return false;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save file");
    request.fileName = pathname;
    request.filters = saveFilters();
    request.filterIndex = drawnGraph() ? kGraphFilter : kBitmapFilter;
    const auto choice = mainWindow().askSaveFileName(request);
    // The user asked to save and then did not: the window stays with its work.
    if (!choice) return false;
    const QString name = QString::fromStdString(
        graphSaveName(choice->path.toStdString(), choice->filterIndex, drawnGraph()));
    if (!confirmOverwriteIfExists(name)) return false;
    const QString before = pathname;
    pathname = name;
    // Only a drawn graph with a .stm name becomes a graph file. Anything else is written as a
    // bitmap under the chosen name.
    const bool asStream = drawnGraph() && lowerAsciiText(name).endsWith(QLatin1String(".stm"));
    if (asStream ? saveasstream() : saveasbitmap()) return true;
    mainWindow().platform().message(platform::saveFailureMessage(pathname, QString::fromLatin1(kSaveError)));
    // On failure the window goes back to its previous file name.
    pathname = before;
    return false;
}

bool tsimbitmapform::confirmOverwriteIfExists(const QString& name) {
    return !QFileInfo::exists(name) || mainWindow().confirmOverwrite(name);
}

void tsimbitmapform::saveFile() {
    // Nothing is written when the window is unmodified.
    if (graphmodified) save();
}

void tsimbitmapform::saveFileAs() {
    platform::MainWindowServices& m = mainWindow();
    m.store().BFBusy = true;
    m.setSpinsEnabled(false);
    m.setBusyCursor(true);
    saveas();
    m.store().BFBusy = false;
    if (drawnGraph()) m.setSpinsEnabled(true);
    m.setBusyCursor(false);
}

void tsimbitmapform::save() {
    platform::MainWindowServices& m = mainWindow();
    m.store().BFBusy = true;
    m.setSpinsEnabled(false);
    m.setBusyCursor(true);
    // A window never saved asks for a name first.
    if (!saved) {
        saveas();
    } else {
        const bool asStream = drawnGraph() && lowerAsciiText(pathname).endsWith(QLatin1String(".stm"));
        if (!(asStream ? saveasstream() : saveasbitmap()))
            m.platform().message(platform::saveFailureMessage(pathname, QString::fromLatin1(kSaveError)));
    }
    m.store().BFBusy = false;
    if (drawnGraph()) m.setSpinsEnabled(true);
    m.setBusyCursor(false);
}

void tsimbitmapform::saveas() {
    // An empty window has nothing to save.
    if (Empty) return;
    platform::MainWindowServices& m = mainWindow();
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save file");
    request.fileName = pathname;
    request.filters = saveFilters();
    request.filterIndex = drawnGraph() ? kGraphFilter : kBitmapFilter;
    const auto choice = m.askSaveFileName(request);
    if (!choice) return;
    QString name =
        QString::fromStdString(graphSaveName(choice->path.toStdString(), choice->filterIndex, drawnGraph()));
    if (!confirmOverwriteIfExists(name)) {
        // Declining the overwrite clears the busy state at once.
        endBusy();
        return;
    }
    const QString before = pathname;
    pathname = name;
    bool ok = false;
    if (drawnGraph() && lowerAsciiText(name).endsWith(QLatin1String(".stm")) && !data._timegrname.empty()) {
        ok = saveasstream();
    } else {
        // Only a time graph is written as a graph file here; anything else
        // becomes a bitmap of that name, which is asked about if it exists.
        const QString bmp = changeExtension(name, QStringLiteral(".bmp"));
        // The bitmap name is asked about only when it differs from the name already confirmed.
        if (bmp != name && !confirmOverwriteIfExists(bmp)) {
            endBusy();
            return;
        }
        pathname = bmp;
        ok = saveasbitmap();
    }
    if (ok) return;
    m.platform().message(platform::saveFailureMessage(pathname, QString::fromLatin1(kSaveError)));
    pathname = before;
}

bool tsimbitmapform::saveasstream() {
    platform::MainWindowServices& m = mainWindow();
    m.setStatusText(kOperationPanel, QStringLiteral("Saving file..."));
    try {
        // The window's own increments: the spins may belong to another window
        // when this one is saved on closing.
        writeGraphFile(pathname.toStdString(), data, lastspinv, lastspinh);
    } catch (const std::exception&) {
        m.setStatusText(kOperationPanel, QString());
        return false;
    }
    // A successful graph file clears the modified flag and ties the caption to the file.
    graphmodified = false;
    m.setStatusText(kOperationPanel, QString());
    setCaption(QStringLiteral("Graph Child Window - "), pathname);
    saved = true;
    m.progress();
    m.buttonvisible(QStringLiteral("copy,paste"));
    return true;
}

bool tsimbitmapform::saveasbitmap() {
    if (!platform::saveImageFile(pathname, bitmap.bitmap, "BMP")) return false;
    mainWindow().progress();
    if (drawnGraph()) return true;  // a drawn graph stays unsaved: its data is not in a bitmap
    graphmodified = false;
    mainWindow().buttonvisible(QStringLiteral("copy,paste"));
    saved = true;
    setCaption(QStringLiteral("Graph Child Window - "), pathname);
    return true;
}

// ---------------------------------------------------------------- clipboard and printing

void tsimbitmapform::copy() {
    // Without a clipboard nothing happens.
    if (QClipboard* c = mainWindow().platform().clipboard()) c->setImage(bitmap.bitmap);
}

// Shows a picture made elsewhere, with its texts, as a new, unsaved plain picture.
void tsimbitmapform::showPicture(const QImage& image, const QString& caption, std::vector<DrawnText> written) {
    if (drawnGraph()) becomePlainPicture();
    texts = std::move(written);
    bitmap.bitmap = image.convertToFormat(QImage::Format_RGB32);
    pictureChanged();
    setWindowTitle(caption);
    pathname = kNoname;
    saved = false;
    Empty = false;
    graphmodified = true;
    repaint();
    FormActivate();
    mainWindow().buttonvisible(QStringLiteral("save,copy,paste"));
}

void tsimbitmapform::paste() {
    const QClipboard* c = mainWindow().platform().clipboard();
    // Only an image on the clipboard is taken; anything else leaves the window as it is.
    if (!c || !c->mimeData() || !c->mimeData()->hasImage()) return;
    const QImage image = c->image();
    if (image.isNull()) return;
    if (drawnGraph()) becomePlainPicture();
    bitmap.bitmap = image.convertToFormat(QImage::Format_RGB32);
    pictureChanged();
    setWindowTitle(QStringLiteral("Graph Child Window - Noname"));
    pathname = kNoname;
    repaint();
    // Pasting ends any analysis in progress, as opening a file does.
    mainWindow().store().sensisimulating = false;
    GraphSession::of(mainWindow()).analysis().sensicancel = true;
    PaintBox1->setHintOn(false);
    saved = false;
    Empty = false;
    graphmodified = true;
    FormActivate();
    mainWindow().buttonvisible(QStringLiteral("save,copy,paste"));
}

void tsimbitmapform::print2click() {
    // The whole picture, fitted to the page.
    platform::printImage(mainWindow(), bitmap.bitmap, pathname);
}

int tsimbitmapform::openFilterIndex() const {
    // The open dialog starts on graph files for a drawn graph and on bitmaps otherwise.
    return drawnGraph() ? platform::kTypeGraph : platform::kTypeBitmap;
}

}  // namespace quelta::graph
