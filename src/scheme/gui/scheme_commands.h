#pragma once
// The scheme window's Export and Run buttons: a checked scheme written out as
// a text model, or run straight into a new table window.
#include <QString>

#include "scheme/scheme.h"

namespace quelta::platform {
class MainWindowServices;
}

namespace quelta::scheme {

inline const QString kExportTitle = QStringLiteral("Export the integrated model to a text model");

// ExportModelClick: after the busy check and the scheme-checked test, asks for
// the file (".ptm" put in place of its extension), whether to replace one
// that exists, and the time frame, then writes the text model (the old file
// stays until the new one is complete) and flashes the progress display.
// `folder` is where the window's save dialog opens (the program's folder when
// empty), with the window's file types and the text model type preselected.
// The scheme is not changed.
void ExportModelClick(const Scheme& s, platform::MainWindowServices& main, const QString& folder = QString());

// RunschemaClick: after the busy check and the scheme-checked test, asks for
// the time frame and runs the scheme into the model store and a new table
// window. True when the run went through: the Draw Graph commands are then
// enabled. Every refusal shows its message; the store and the Draw Graph
// commands are left as the run's rules say.
bool RunschemaClick(const Scheme& s, platform::MainWindowServices& main);

}  // namespace quelta::scheme
