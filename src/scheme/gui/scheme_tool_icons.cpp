/*
 * Builds a tool button's icon from the SVG resource :/scheme/<name>.svg, or returns an empty icon
 * when that resource is absent.
 */
#include "scheme/gui/scheme_tool_icons.h"

#include <QFile>

namespace quelta::scheme {

QIcon schemeToolIcon(const QString& name) {
    const QString file = QStringLiteral(":/scheme/") + name + QStringLiteral(".svg");
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

}  // namespace quelta::scheme
