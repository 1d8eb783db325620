#pragma once
// A checked scheme written out as a text model: the time frame, the four
// section lines and one line per element (two per state element), grouped by
// kind in the order of the element numbers.
#include <string>
#include <vector>

#include "engine/number_text.h"
#include "scheme/scheme.h"

namespace quelta::scheme {

inline constexpr const char* kSchemeNotCompleted = "Simulation scheme is not completed";

// The right-hand side of a listed element's line: "/", the flags, then
// "/time=value" for every point, numbers with up to 15 significant digits.
std::string listedExpression(const TElement& e, engine::NumberFormat fmt);

// The lines of the text model; the time texts are written as typed. Elements
// of no known kind have no line.
std::vector<std::string> exportLines(const Scheme& s, const std::string& start, const std::string& end,
                                     const std::string& step, engine::NumberFormat fmt);

// The file name the export writes: the chosen name with its extension
// replaced by ".ptm" (or ".ptm" added).
std::string exportFileName(const std::string& chosen);

struct ExportResult {
    bool ok = false;
    std::string path;     // the file written
    std::string message;  // the text to show when !ok
};

// Writes the text model of a checked scheme to exportFileName(chosen),
// replacing any file there only once the new one is complete. A scheme not
// marked checked is refused with kSchemeNotCompleted. The scheme is not changed.
ExportResult exportModel(const Scheme& s, const std::string& chosen, const std::string& start,
                         const std::string& end, const std::string& step, engine::NumberFormat fmt);

}  // namespace quelta::scheme
