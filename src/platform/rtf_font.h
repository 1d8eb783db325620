#pragma once
// A window's font and text colour as the RTF writer takes them, so every
// rich text document of the program is written in the font the user sees.
#include <QColor>
#include <QFont>

#include "editor/rtf.h"

namespace quelta::platform {

inline editor::RtfFont rtfFontOf(const QFont& f, const QColor& colour) {
    editor::RtfFont r;
    r.name = f.family().toStdString();
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 0.75;
    r.halfPoints = static_cast<int>(points * 2 + 0.5);
    r.bold = f.bold();
    r.italic = f.italic();
    r.underline = f.underline();
    r.strikeOut = f.strikeOut();
    if (colour.isValid() && colour != Qt::black) r.rgb = colour.rgb() & 0xFFFFFFu;
    return r;
}

}  // namespace quelta::platform
