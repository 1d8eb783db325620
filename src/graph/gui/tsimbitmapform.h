#pragma once
// The graph window: one picture, either a drawn graph that it redraws at
// another size, font or colour because it keeps the graph's data (shared with
// the run that made it), or a plain picture opened from a bitmap file or pasted.
// Saved as a graph file (.stm, the data) or a bitmap (.bmp, the picture).
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "graph/graph_data.h"
#include "graph/gui/graph_drawing.h"
#include "graph/gui/graph_picture.h"
#include "platform/child_window.h"

class QScrollArea;

namespace quelta::graph {

// The paint box: shows the picture at its own size inside the scroll box, and
// reports clicks and mouse moves (pause and continue) to its window.
class GraphPaintBox : public QWidget {
    Q_OBJECT
public:
    GraphPaintBox(const QImage& picture, QWidget* parent);

    // The hint (tool tip) over the picture, switched on and off by the drawing.
    bool ShowHint = false;
    QString Hint;
    void setHint(bool on, const QString& text);
    void setHintOn(bool on);

signals:
    void clicked();
    void moved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const QImage& picture_;
    bool pressed_ = false;
};

// tsimbitmapform: the graph window ("simulation bitmap form"), a drawn graph or a bitmap.
class tsimbitmapform : public platform::ChildWindow {
    Q_OBJECT
public:
    explicit tsimbitmapform(platform::MainWindowServices& main, QWidget* parent = nullptr);
    ~tsimbitmapform() override;

    static inline const QString kNoname = QStringLiteral("Noname");
    static QStringList saveFilters();  // SaveDialog1: graph, bitmap, all files

    static constexpr char kKind[] = "graph";
    QString kind() const override { return QLatin1String(kKind); }

    // Controls.
    QScrollArea* ScrollBox1 = nullptr;
    GraphPaintBox* PaintBox1 = nullptr;

    // Fields.
    QString pathname = kNoname;
    GraphPicture bitmap;  // the picture, with the font and increments it was made with
    QFont windowFont;     // what every new picture copies
    int lastspinv = 0, lastspinh = 0;
    int childcanberesized = 1;
    GraphData data;  // _phaseortime and the graph's arrays
    bool graphmodified = false, saved = false, Empty = true, resizingbmp = false, painting = false,
         paintpause = false, formactivating = false;
    // The texts the last drawing wrote (legend, labels, axes), for whoever looks.
    std::vector<DrawnText> texts;

    bool drawnGraph() const { return childcanberesized == 1; }

    // Operations.
    void open(const QString& path);
    bool loadbmp(const QString& path);
    bool loadstream(const QString& path);
    void save();
    void saveas();
    bool saveasbitmap();
    bool saveasstream();
    bool checksavegraph();
    void resizebmp();
    void copy();
    void paste() override;  // the Paste button, when the clipboard holds a bitmap
    // A finished picture of many runs (an overlay, a band graph): held as a
    // plain picture, unsaved, as a pasted one is.
    void showPicture(const QImage& image, const QString& caption, std::vector<DrawnText> written = {});
    void print2click();
    // A new blank picture of the window's size increments and font.
    void createbmp(int extraWidth);
    // The graph handed over by a draw-graph preparation.
    void setGraph(GraphData graph);
    void timegraph();
    void phasegraph();

    // Mouse on the picture: pause and continue a drawing or an analysis.
    void PaintBox1Click();
    void PaintBox1MouseMove();
    // Esc during a drawing: the rest is drawn at once, without highlighting,
    // waiting or pausing.
    void finishDrawing() { finishDrawing_ = painting; }
    bool finishingDrawing() const { return finishDrawing_; }

    // Child window.
    void FormCreate() override;
    void FormActivate() override;
    void FormDeactivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void openFile(const QString& path) override { open(path); }
    void reopen(const QString& path) override;
    int openFilterIndex() const override;
    QString filePath() const override { return pathname == kNoname ? QString() : pathname; }
    bool checkSaveFile() override { return checksavegraph(); }
    void saveFile() override;
    void saveFileAs() override;
    void printWindow() override { print2click(); }
    void copyToClipboard() override { copy(); }
    void applyFont(const QFont& font) override;
    void applyColor(const QColor& color) override;
    void spinChanged(int spin, int value) override;
    void sensitivityFailed() override;
    bool usesDrawingSpeed() const override { return true; }

private:
    void draw(bool time);
    void pictureChanged();
    void showSize();
    void becomePlainPicture();
    void setCaption(const QString& prefix, const QString& path);
    void endBusy();
    bool confirmOverwriteIfExists(const QString& name);
    void closeWindow();
    QString hintText() const;
    bool analysisRunning() const;
    bool& sensipause() const;

    bool settingSpins_ = false;
    bool finishDrawing_ = false;
};

}  // namespace quelta::graph
