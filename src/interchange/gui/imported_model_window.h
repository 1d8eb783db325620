#pragma once
// Models of other tools in the workbench: the kind that opens .xmile, .stmx
// and .mdl files as text models, and File > Open as Scheme.
#include "platform/window_kind.h"

namespace quelta::interchange {

platform::ChildWindowKind importedModelKind();

}  // namespace quelta::interchange
