#pragma once
// `storedata`: the results transfer of a finished run into a new table window,
// saved as the results file when the Run command's dialog asked for it.
#include <QString>
#include <map>
#include <string>

#include "platform/window_kind.h"

namespace quelta::platform {
class MainWindowServices;
}

namespace quelta::table {

// Fills a new table window from the model store's run, one row per step; a
// model file with source names (an imported model) shows those in the header.
// Failures show "Error displaying results in table!" and set `exitRUN`; the
// rows filled so far stay in the window.
void storedata(platform::MainWindowServices& main, const platform::ResultsFile& file);

// Models brought from other tools: element names (normal form) with the names
// the source file writes, for the model file an imported model was saved to.
// The results table of a run of that file shows those names in its header.
void setSourceNames(const QString& modelFile, std::map<std::string, std::string> names);

}  // namespace quelta::table
