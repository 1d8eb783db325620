#pragma once
// Equations of XMILE and .mdl files into expression trees. One parser with two
// dialects: XMILE's IF/THEN/ELSE, AND, OR, NOT and MOD words, and .mdl's
// :AND:, :OR:, :NOT: and IF THEN ELSE(...) function. Names may hold blanks in
// both (sloppy XMILE files write them so); quoted names are taken whole.
#include <stdexcept>
#include <string>

#include "interchange/model_description.h"

namespace quelta::interchange {

enum class Dialect { Xmile, Mdl };

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

ExprPtr parseExpression(const std::string& text, Dialect dialect);

// A .mdl lookup body: "[(x0,y0)-(x1,y1)],(x,y),..." or "(x,y),..." (the range
// is dropped). Throws ParseError.
GraphicalFunction parseMdlLookupPoints(const std::string& text);

}  // namespace quelta::interchange
