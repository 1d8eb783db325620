#pragma once
// The tool bar's pictures, drawn rather than loaded, so the program needs no
// icon theme: "open", "save", "selectall", "find", "replace", "font", "color",
// "print", "printersetup", "cut", "delete", "paste", "undo", "copy", "clear",
// "run", "graph", and "app" for the program itself.
#include <QIcon>

namespace quelta::shell {

QIcon toolIcon(const QString& name);

}  // namespace quelta::shell
