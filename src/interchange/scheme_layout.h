#pragma once
// An imported model as a simulation scheme: state elements for stocks,
// intermediate elements for flows and auxiliaries, constant and listed
// elements, placed where the source's view or sketch puts them, and linked
// as their formulas name each other.
#include "interchange/import.h"
#include "scheme/scheme.h"

namespace quelta::interchange {

scheme::Scheme schemeFromImport(const ImportResult& imported);

}  // namespace quelta::interchange
