#pragma once
// The tool bar's pictures, SVG files in the program's resources (icons/):
// "open", "save", "selectall", "find", "replace", "font", "color", "print",
// "printersetup", "cut", "delete", "paste", "undo", "copy", "clear", "run",
// "graph", and "app" for the program itself.
#include <QIcon>

namespace quelta::shell {

// An empty icon for a name without a picture.
QIcon toolIcon(const QString& name);

}  // namespace quelta::shell
