#pragma once
// A text model written as an XMILE 1.0 file: constants and intermediate
// elements as auxiliaries, state elements as stocks with their flows (split
// out of the change rate where it is a sum of intermediate elements), listed
// elements as graphical functions of TIME, the time frame as sim_specs and,
// when positions are given (a scheme), a view.
#include <map>
#include <string>
#include <vector>

#include "interchange/model_description.h"

namespace quelta::scheme {
class Scheme;
}

namespace quelta::interchange {

struct XmileOutput {
    bool ok = false;
    std::string xml;
    std::string message;             // why nothing was written
    std::vector<std::string> notes;  // approximations made on the way
};

// `lines`: a text model as its file holds it (any letter case and blanks).
// `positions`: element name (normal form) -> centre, for the view.
XmileOutput writeXmile(const std::vector<std::string>& lines, const std::map<std::string, Point>& positions,
                       const std::string& modelName);

// A scheme as XMILE: its text model for the time frame given (texts as typed,
// as the scheme's export writes them) with its element positions as the view.
XmileOutput writeSchemeXmile(const scheme::Scheme& s, const std::string& start, const std::string& end,
                             const std::string& step, const std::string& modelName);

// A formula of the model language as an expression tree (names in normal form,
// calls in lower case). Throws ParseError from expression_parser.h.
ExprPtr parseModelFormula(const std::string& formula);

}  // namespace quelta::interchange
