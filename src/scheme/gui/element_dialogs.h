#pragma once
// The element dialogs as the scheme windows use them, and the double-click
// edit of an element through its dialog.
//
// The dialogs are single instances shared by every scheme window, made the
// first time they are needed and kept until the program ends. A dialog shown
// again keeps what its controls held, except what the double-click overwrites.
//
// The scheme window's double-click, once its editor has found element ESTT
// under the mouse, calls editElementThroughDialog and then repaints and
// updates its tool buttons; its Font and Colour commands call takeSchemeFont.
#include <QObject>
#include <cstdint>

#include "scheme/element_edit.h"
#include "scheme/scheme.h"

class QColor;
class QDialog;
class QFont;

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
    // The program's set, made on first use; it goes when the program quits.
    static SchemeDialogs& instance();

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
    SchemeDialogs();
    ~SchemeDialogs() override;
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
ElementEditOutcome editElementThroughDialog(Scheme& s, std::int32_t ESTT, platform::MainWindowServices& main);

// Font and Colour on a scheme window: the constant, intermediate and state
// dialogs take the window's font in its text colour.
void takeSchemeFont(const QFont& font, const QColor& color);

}  // namespace quelta::scheme
