#pragma once
// The element dialogs as the scheme windows use them, and the double-click
// edit of an element through its dialog.
//
// The dialogs are single instances shared by every scheme window: made the
// first time a window needs them, as children of the main window's frame,
// and kept until the frame goes. A dialog shown again keeps what its controls
// held, except what the double-click overwrites.
//
// How the scheme window uses this (PaintBox1DblClick):
//     ESTT = Scheme.GetElementXY(Down.x, Down.y);
//     if (editElement(Scheme, ESTT, mainWindow()) == ElementEditOutcome::Done) {
//         afterDbClick = true; repaint; update the tool buttons;
//     }
// and its Font and Colour commands call takeSchemeFont / takeSchemeFontColor.
#include <QObject>
#include <cstdint>

#include "scheme/element_edit.h"
#include "scheme/scheme.h"

class QColor;
class QDialog;
class QFont;
class QWidget;

namespace quelta::platform {
class MainWindowServices;
}

namespace quelta::scheme {

class TConstForm;
class TListFunctionForm;
class TstateForm;
class TVarForm;

class SchemeDialogs : public QObject {
    Q_OBJECT
public:
    // The main window's set, made on first use.
    static SchemeDialogs& of(platform::MainWindowServices& main);

    // In the order the program makes them.
    TstateForm* stateForm = nullptr;
    TConstForm* constForm = nullptr;
    TListFunctionForm* listFunctionForm = nullptr;
    TVarForm* varForm = nullptr;

    // What the double-click puts into the dialogs and reads back from them;
    // the listed element's grid is the one its dialog shows.
    ElementDialogs values;

    // Copies `values` of one dialog into its controls, or its controls back.
    QDialog* load(ElementDialog which);
    void read(ElementDialog which);

private:
    explicit SchemeDialogs(QWidget* frame);
};

enum class ElementEditOutcome {
    Busy,     // a graph is busy: nothing happened at all
    Refused,  // a duplicate name: its message was shown, nothing was written back
    Done,     // edited, or nothing to edit: the window repaints
};

// The double-click on element ESTT (-1 for empty space): fills the element's
// dialog, shows it modally, checks the names and writes the edits back
// (renaming the variable in the formulas it influences). A listed element
// whose points the grid cannot show gets "Data error!" and stays as it was.
ElementEditOutcome editElement(Scheme& s, std::int32_t ESTT, platform::MainWindowServices& main);

// The scheme window's font and font colour, taken by the constant,
// intermediate and state dialogs.
void takeSchemeFont(platform::MainWindowServices& main, const QFont& font);
void takeSchemeFontColor(platform::MainWindowServices& main, const QColor& color);

}  // namespace quelta::scheme
