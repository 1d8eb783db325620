// The scheme window's hooks, filled when the main window is made: the
// double-click edits an element through its dialog, eX exports and Run runs
// the window's scheme, and Font and Colour reach the element dialogs.
#include <QFileInfo>

#include "scheme/gui/TSchemaWindow.h"
#include "scheme/gui/element_dialogs.h"
#include "scheme/gui/scheme_commands.h"
#include "scheme/gui/scheme_window_hooks.h"
#include "engine/engine.h"
#include "platform/main_window_services.h"
#include "scheme/scheme_run.h"

namespace quelta::scheme {
namespace {

// The export's save dialog opens beside the scheme's own file once it has one.
QString exportFolder(const TSchemaWindow& w) {
    return w.scheme.saved ? QFileInfo(w.pathName()).absolutePath() : QString();
}

}  // namespace
}  // namespace quelta::scheme

void quelta_register_scheme_dialogs() {
    using namespace quelta::scheme;
    SchemeWindowHooks& hooks = schemeWindowHooks();
    hooks.editElement = [](TSchemaWindow& w, std::int32_t index) {
        editElementThroughDialog(w.scheme, index, w.mainWindow());
    };
    hooks.ExportModelClick = [](TSchemaWindow& w) { ExportModelClick(w.scheme, w.mainWindow(), exportFolder(w)); };
    hooks.RunschemaClick = [](TSchemaWindow& w) {
        if (RunschemaClick(w.scheme, w.mainWindow())) return;
        // The element whose formula failed is selected.
        const auto& error = w.mainWindow().engine().lastError();
        if (!error || error->where.element.empty()) return;
        const std::int32_t i = elementOfStoreName(w.scheme, error->where.element);
        if (i < 0) return;
        w.scheme.Selected = i;
        w.PaintBox1Paint();
    };
    hooks.elementDialogsFont = &takeSchemeFont;
}
