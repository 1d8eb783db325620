#pragma once
// The two readers: file text into a model description. Neither throws for what
// a file holds: what cannot be read lands in the description's problems with
// its line or element path.
#include <string>

#include "interchange/model_description.h"

namespace quelta::interchange {

// XMILE 1.0 (.xmile, .stmx), leniently: an undeclared "isee:" prefix, the
// older pre-standard namespace and unknown vendor elements are accepted.
ModelDescription readXmile(const std::string& text, const std::string& sourceName);

// A .mdl text model: the equations up to the sketch, and the sketch's positions.
ModelDescription readMdl(const std::string& text, const std::string& sourceName);

// Subscripted variables as one scalar variable per element ("name[a,b]"),
// sums and the like over dimensions as sums of elements; what cannot be
// resolved lands in the problems. A model without arrays is left as it is.
void flattenArrays(ModelDescription& model);

}  // namespace quelta::interchange
