/*
 * Keeps one shared hook table and forwards each window call to its hook, skipping the call while
 * that std::function is empty.
 */
#include "scheme/gui/scheme_window_hooks.h"

namespace quelta::scheme {

SchemeWindowHooks& schemeWindowHooks() {
    // A function-local static, built on the first call and then shared by every caller.
    static SchemeWindowHooks hooks;
    return hooks;
}

void editElement(TSchemaWindow& window, std::int32_t index) {
    if (const auto& f = schemeWindowHooks().editElement) f(window, index);
}

void exportModel(TSchemaWindow& window) {
    if (const auto& f = schemeWindowHooks().ExportModelClick) f(window);
}

void runScheme(TSchemaWindow& window) {
    if (const auto& f = schemeWindowHooks().RunschemaClick) f(window);
}

void elementDialogsTakeFont(const QFont& font, const QColor& color) {
    if (const auto& f = schemeWindowHooks().elementDialogsFont) f(font, color);
}

}  // namespace quelta::scheme
