#pragma once
// `storedata`: the results transfer of a finished run into a new table window,
// saved as the results file when the Run command's dialog asked for it.
#include <QString>

#include "platform/window_kind.h"

namespace quelta::platform {
class MainWindowServices;
}

namespace quelta::table {

// Fills a new table window from the model store's run, one row per step.
// Failures show "Error displaying results in table!" and set `exitRUN`; the
// rows filled so far stay in the window.
void storedata(platform::MainWindowServices& main, const platform::ResultsFile& file);

}  // namespace quelta::table
