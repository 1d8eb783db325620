#pragma once
// Every kind of child window of the workbench, as apps/quelta/main.cpp lists
// them, for tests that build the main window.
#include "analysis/gui/multirun_commands.h"
#include "editor/gui/TEditForm.h"
#include "graph/gui/graph_commands.h"
#include "interchange/gui/imported_model_window.h"
#include "platform/window_kind.h"
#include "scheme/gui/TSchemaWindow.h"
#include "table/gui/TResultsForm.h"

namespace quelta::test {

inline platform::ChildWindowRegistry workbenchKinds() {
    return {editor::textWindowKind(), graph::graphWindowKind(), scheme::schemeWindowKind(), table::tableWindowKind(),
            interchange::importedModelKind(), analysis::multiRunKind()};
}

}  // namespace quelta::test
