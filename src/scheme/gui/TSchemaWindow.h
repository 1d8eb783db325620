#pragma once
// The simulation scheme window: a tool bar of editing modes and switches over
// a scrolled drawing surface. It holds one Scheme and the SchemeEditor that
// turns its mouse events into edits; it shows the scheme's drawing `BMP` (or
// the feedback copy `bmp1` while a press lasts), saves the scheme as a .vec
// file or its drawing as a .bmp picture, and asks before unsaved work is lost.
// A double-click edits an element through its dialog (element_dialogs.h); the
// tool bar's eX and Run buttons export and run the scheme (scheme_commands.h).
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/child_window.h"
#include "scheme/gui/scheme_draw.h"
#include "scheme/scheme.h"
#include "scheme/scheme_editor.h"

class QScrollArea;
class QToolBar;
class QToolButton;

namespace quelta::scheme {

class TDauVaoForm;
class TSchemaWindow;

// PaintBox1: shows the window's current image and hands its mouse events to the window.
class SchemePaintBox : public QWidget {
    Q_OBJECT
public:
    explicit SchemePaintBox(TSchemaWindow& window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TSchemaWindow& w_;
};

// The name Save as writes to: with the Bitmap type (2) a picture ".bmp" unless
// the name ends in ".vec"; with any other type ".bmp" stays and anything else
// becomes ".vec". The extension is compared with its ASCII letters lowered
// and replaced (or appended when there is none).
QString forcedSchemeExtension(const QString& chosen, int filterIndex);

class TSchemaWindow : public platform::ChildWindow {
    Q_OBJECT
public:
    explicit TSchemaWindow(platform::MainWindowServices& main, QWidget* parent = nullptr);
    ~TSchemaWindow() override;

    static QStringList saveFilters();  // SaveDialog1, indexes 1 to 4
    // File > Save As offers XMILE after them (an export of the model).
    static constexpr int kXmileFilter = 5;
    static QString childCaption(const QString& fileName);  // new window, Save as
    static QString fileCaption(const QString& fileName);   // after open and save

    static constexpr char kKind[] = "scheme";
    QString kind() const override { return QLatin1String(kKind); }

    // The scheme and its mouse editing.
    Scheme scheme;
    SchemeEditor editor{scheme};

    // Controls.
    QWidget* CoolBar1 = nullptr;
    QToolBar* toolbar1 = nullptr;
    QToolButton *Statebutton = nullptr, *VarButton = nullptr, *ListFunction = nullptr, *ConstButton = nullptr,
                *XoaButton = nullptr, *Conection = nullptr, *DiemNoiCuoiButton = nullptr, *SpeedButton3 = nullptr,
                *SoThuTuButton1 = nullptr, *ExportModel = nullptr, *SpeedButton1 = nullptr, *Runschema = nullptr,
                *SpeedButton2 = nullptr, *SpeedButton4 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    SchemePaintBox* PaintBox1 = nullptr;

    // The drawing and the feedback copy; `shownImage` is what PaintBox1 shows.
    QImage BMP, bmp1;
    const QImage& shownImage() const { return showingFeedback_ ? bmp1 : BMP; }
    // The window's font and text colour (Font and Colour commands).
    const SchemeStyle& style() const { return style_; }
    QString pathName() const;
    engine::NumberFormat numberFormat() const;
    // The last result window of the completeness check (null once closed).
    TDauVaoForm* lastCheckWindow() const;

    // Tool bar.
    void StatebuttonClick();
    void VarButtonClick();
    void ListFunctionClick();
    void ConstButtonClick();
    void XoaButtonClick();
    void ConectionClick();
    void DiemNoiCuoiButtonClick();
    void SpeedButton3Click();
    void SoThuTuButton1Click();
    void ExportModelClick();
    void SpeedButton1Click();  // completeness check
    void RunschemaClick();
    void SpeedButton2Click();
    void SpeedButton4Click();  // undo

    // Drawing surface (coordinates on the drawing).
    void PaintBox1Paint();
    void PaintBox1MouseDown(int x, int y, bool shift);
    void PaintBox1MouseMove(int x, int y, bool shift);
    void PaintBox1MouseUp(int x, int y, bool shift);
    void PaintBox1DblClick();

    // File and window operations.
    bool open(const QString& path);
    bool save(const QString& path);
    void Lutp1Click();   // Save
    void Luvotp1Click();  // Save as
    bool CheckSaveFile();
    void ToolbarManagement();
    void printform();
    void Mycopy();

    // Child window.
    void FormCreate() override;
    void FormActivate() override;
    void FormDeactivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void openFile(const QString& path) override;
    void reopen(const QString& path) override;
    int openFilterIndex() const override { return platform::kTypeScheme; }
    QString filePath() const override { return scheme.PathName == "Noname" ? QString() : pathName(); }
    bool checkSaveFile() override { return CheckSaveFile(); }
    void saveFile() override { Lutp1Click(); }
    void saveFileAs() override { Luvotp1Click(); }
    void printWindow() override { printform(); }
    void copyToClipboard() override { Mycopy(); }
    void applyFont(const QFont& font) override;
    void applyColor(const QColor& color) override;
    void spinChanged(int spin, int value) override;

private:
    QToolButton* addButton(const char* name, const QString& hint, void (TSchemaWindow::*handler)(),
                           bool checkable = false);
    void createToolBar();
    void carryOut(const EditorOutput& out);
    void showFeedback(const std::vector<Overlay>& overlays);
    void syncToolButtons();
    bool toolClick(EditorOutput (SchemeEditor::*click)());
    void showSizePanels();
    bool writePicture(const QString& path);
    // Writes the chosen name as a scheme (caption of a child window) or a
    // picture; false when nothing could be written.
    bool saveChosen(const QString& target);
    void saveAsXmile(const QString& path);

    SchemeStyle style_;
    bool showingFeedback_ = false;
    bool activating_ = false;
    QPointer<TDauVaoForm> lastCheck_;
};

// The scheme window kind: .vec files and the Simulation Scheme menu.
platform::ChildWindowKind schemeWindowKind();

}  // namespace quelta::scheme
