#pragma once
// Models from other tools in the model language: the translation of a model
// description into the lines of a text model, with a report of everything
// translated, expanded, approximated or refused.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interchange/model_description.h"

namespace quelta::interchange {

// One element of the translated model.
struct ImportedElement {
    enum class Kind { Constant, Listed, Intermediate, State };
    Kind kind = Kind::Intermediate;
    std::string name;     // the element name in the model language
    std::string display;  // the name the source writes (helpers: their own name)
    std::string formula;  // constant value, intermediate formula, or state rate
    std::string initial;  // state: initial value
    std::string rateName; // state: name of its change rate
    std::string listed;   // listed: "/+-+/t=v/..." as the model line writes it
    std::vector<std::string> mentions;  // element names its formulas use
    std::optional<Point> position;
    bool helper = false;  // made by the translation, not in the source
};

struct ImportResult {
    bool refused = false;
    std::string format;             // "XMILE 1.0", "Vensim .mdl"
    std::vector<std::string> lines; // the text model (empty when refused)
    std::string report;             // the whole report, one finding a line
    std::vector<std::string> refusals;  // each refusal's message
    std::vector<ImportedElement> elements;
    // Element (and rate) name in the model language -> the name to show.
    std::map<std::string, std::string> displayNames;
    double start = 0, stop = 0, dt = 1;
};

ImportResult translate(const ModelDescription& model);

// Reads the file by its extension (.xmile, .stmx: XMILE; .mdl: .mdl) and
// translates it. A file that cannot be read is refused with a message.
ImportResult importText(const std::string& text, const std::string& path);
ImportResult importFile(const std::string& path);

// True for the extensions importFile reads (any letter case).
bool isImportable(const std::string& path);

// The first refusal as one line for stderr, or empty.
std::string refusalMessage(const ImportResult& r);

}  // namespace quelta::interchange
