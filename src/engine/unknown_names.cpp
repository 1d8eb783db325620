// Names a model uses but defines nowhere. The language itself never refuses
// them before a run: an unknown operand fails only when the evaluator meets it
// ("Algebraic expression error!"). This finds them from the formula texts alone,
// so a misspelt name is named before the run starts.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/engine.h"
#include "engine/literal_evaluator.h"

namespace quelta::engine {

namespace {

constexpr std::string_view kCuts = "+-*/=()<> ";

// What the evaluator reads as a number however its pieces are cut at signs:
// digits, a point, an exponent letter (1e-5 is cut into "1e" and "5", and "e5"
// is the number 0).
bool numberLike(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) ++i;
    if (i < t.size() && t[i] == 'e') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    }
    return i == t.size();
}

bool languageWord(std::string_view t) {
    static const std::unordered_set<std::string_view> words{"if",   "then", "else", "and",   "or",      "xor",
                                                             "not",  "mod",  "true", "false", "runstep", "time",
                                                             "starttime", "endtime", "timestep"};
    return words.count(t) != 0;
}

class Finder {
public:
    explicit Finder(const ModelStore& s) {
        for (const ArrayOfStr* names : {&s.paramname, &s.LFName, &s.varparamname, &s.statename, &s.ratename})
            for (std::size_t k = 1; k < names->size(); ++k) {
                const std::string& n = (*names)[k];
                known_.insert(n);
                if (n.find_first_of(kCuts) != std::string::npos) cutNames_.push_back(n);
            }
        // Longest first, so a name holding a shorter one is masked whole.
        std::sort(cutNames_.begin(), cutNames_.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    }

    void scan(const std::string& element, const std::string& formula, std::vector<UnknownName>& out) const {
        std::string text = normalForm(formula);
        // Names that hold a cut character are taken out whole first.
        for (const std::string& n : cutNames_)
            for (std::size_t p = text.find(n); p != std::string::npos; p = text.find(n, p + 1))
                text.replace(p, n.size(), std::string(n.size(), ' '));
        std::vector<std::string> seen;
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t end = std::min(text.find_first_of(kCuts, i), text.size());
            const std::string_view token = std::string_view(text).substr(i, end - i);
            const bool call = end < text.size() && text[end] == '(';
            if (!acceptable(token, call) && std::find(seen.begin(), seen.end(), token) == seen.end()) {
                seen.emplace_back(token);
                out.push_back({std::string(token), element});
            }
            i = end + 1;
        }
    }

private:
    bool plain(std::string_view t) const {
        return t.empty() || numberLike(t) || languageWord(t) || known_.count(std::string(t)) != 0;
    }
    // A word in front of a bracket group may end with a function's name; what
    // stands before that name is read on its own.
    bool acceptable(std::string_view t, bool call) const {
        if (plain(t)) return true;
        if (!call) return false;
        const std::string_view f = functionBefore(t, t.size());
        return !f.empty() && plain(t.substr(0, t.size() - f.size()));
    }

    std::unordered_set<std::string> known_;
    std::vector<std::string> cutNames_;
};

}  // namespace

std::vector<UnknownName> unknownNames(const ModelStore& s) {
    std::vector<UnknownName> out;
    const Finder finder(s);
    auto each = [&](const ArrayOfStr& names, const ArrayOfStr& formulas) {
        for (std::size_t k = 1; k < names.size() && k < formulas.size(); ++k) finder.scan(names[k], formulas[k], out);
    };
    each(s.paramname, s.paramex);
    each(s.varparamname, s.varparamex);
    for (std::size_t k = 1; k < s.statename.size() && k < s.stateex.size() && k < s.rateex.size() &&
                            k < s.ratename.size();
         ++k) {
        finder.scan(s.statename[k], s.stateex[k], out);
        finder.scan(s.ratename[k], s.rateex[k], out);
    }
    return out;
}

}  // namespace quelta::engine
