/*
 * Looks up an SVG under ":/tool/" in the resources and returns an empty icon when none exists.
 */
#include "shell/icons.h"

#include <QFile>

namespace quelta::shell {

QIcon toolIcon(const QString& name) {
    const QString file = QStringLiteral(":/tool/") + name + QStringLiteral(".svg");
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

}  // namespace quelta::shell
