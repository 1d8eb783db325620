#pragma once
// What the scheme window leaves to the element dialogs' library: the
// double-click on an element, the export and run buttons of its tool bar, and
// the formula dialogs taking the window's font. That library fills these once
// in its registration function, announced like a child window kind (see
// src/platform/CMakeLists.txt: the generated registerChildWindowKinds() runs
// it when the main window is created), so the window needs no edit when the
// dialogs land. A test may set them directly. Until they are set each does
// nothing.
//
// editElement is called only for an element of a known kind and while no
// graph is being drawn; after it returns the window repaints and refreshes
// its tool buttons, and swallows the press that comes with the double-click.
// So the hook only fills the dialog, shows it through the platform and writes
// the values back (beginElementEdit / endElementEdit). The export and run
// hooks are the whole button handlers, readiness test included. The window
// offers them its `scheme`, `mainWindow()` and `numberFormat()`.
#include <QColor>
#include <QFont>
#include <cstdint>
#include <functional>

namespace quelta::scheme {

class TSchemaWindow;

struct SchemeWindowHooks {
    // PaintBox1DblClick on element `index` (`ESTT`), which has a known kind.
    std::function<void(TSchemaWindow&, std::int32_t index)> editElement;
    // The tool bar's ExportModel ("eX") and Runschema buttons.
    std::function<void(TSchemaWindow&)> ExportModelClick;
    std::function<void(TSchemaWindow&)> RunschemaClick;
    // Font and Colour on a scheme window: TConstForm, TVarForm and TstateForm
    // take the window's font, in the window's text colour.
    std::function<void(const QFont& font, const QColor& color)> elementDialogsFont;
};

SchemeWindowHooks& schemeWindowHooks();

// The calls the window makes; each does nothing while its hook is unset.
void editElement(TSchemaWindow& window, std::int32_t index);
void exportModel(TSchemaWindow& window);
void runScheme(TSchemaWindow& window);
void elementDialogsTakeFont(const QFont& font, const QColor& color);

}  // namespace quelta::scheme
