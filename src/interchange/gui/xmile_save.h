#pragma once
// File > Save As "XMILE model (*.xmile)" of the text model and scheme windows:
// the window's model written as an XMILE file. An export: the window keeps
// its own file name and kind.
#include <QString>
#include <functional>
#include <optional>

#include "interchange/xmile_writer.h"

namespace quelta::platform {
class MainWindowServices;
}

namespace quelta::interchange {

QString xmileSaveFilter();  // "XMILE model (*.xmile)"

// The chosen name with its extension replaced by ".xmile" (or ".xmile" added).
QString xmileFileName(const QString& chosen);

enum class XmileSave { Declined, Written, Failed };

// Asks before replacing a file at `path`, then writes what `produce` makes
// (nothing asked or written when it gives nothing: a question it asked was
// cancelled). A model the writer cannot express, or a failed write, shows its
// message and leaves any earlier file whole.
XmileSave saveXmileFile(platform::MainWindowServices& main, const QString& path,
                        const std::function<std::optional<XmileOutput>()>& produce);

}  // namespace quelta::interchange
