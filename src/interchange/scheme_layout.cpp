/*
 * Turns a translation result into an editable scheme. Each kept element is inserted with a kind, a
 * position and its formula or value, and then a link is drawn for each name its formula uses.
 * Source positions are shifted so that the smallest x and y land at 60. Elements without a
 * position go in rows of eight below the lowest placed one. A state is always kept; any other
 * element is kept only if it uses a name or is named by some non-constant's formula. Links are
 * added in a second pass, since both ends must already exist.
 */
#include "interchange/scheme_layout.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>

#include "engine/engine.h"

namespace quelta::interchange {

namespace {

// "/-+-/0=1/5=2" into the code and the points.
void readListed(const std::string& text, scheme::TElement& e) {
    // Splits the text at each '/'. The search starts one past `at`, so a leading '/' is skipped.
    // Example "/-+-/0=1/5=2": at 0 the next slash is at 4, giving "-+-"; at 4 it gives "0=1"; at 8
    // no slash follows, so the rest "5=2" is the last part.
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto slash = text.find('/', at + 1);
        parts.push_back(text.substr(at + 1, slash == std::string::npos ? std::string::npos : slash - at - 1));
        if (slash == std::string::npos) break;
        at = slash;
    }
    if (parts.empty()) return;
    // The first part is the listed code; every later part is a time=value pair. A part without '='
    // is skipped, and strtod turns unreadable text into 0.
    e.LFCalc = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto eq = parts[i].find('=');
        if (eq == std::string::npos) continue;
        e.LFtime.push_back(std::strtod(parts[i].substr(0, eq).c_str(), nullptr));
        e.LFvalue.push_back(std::strtod(parts[i].substr(eq + 1).c_str(), nullptr));
    }
}

// True only when the whole string parses as a double. A leading blank or '+' or any trailing text
// makes it false.
bool isNumber(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

scheme::Scheme schemeFromImport(const ImportResult& imported) {
    scheme::Scheme s;
    // A refused import gives an empty scheme.
    if (imported.refused) return s;
    const auto& els = imported.elements;
    std::map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < els.size(); ++i) byName[els[i].name] = i;
    // The names each element's formula uses (a state: its change rate only).
    auto uses = [&](const ImportedElement& el) {
        std::vector<std::string> out;
        const std::string& formula = el.formula;
        for (const auto& m : el.mentions)
            if (el.kind != ImportedElement::Kind::Constant && engine::mentionsname(m, formula)) out.push_back(m);
        return out;
    };
    // Constants only named by initial values go into those values; they link nothing.
    std::map<std::string, bool> linked;
    // Marks both the user and the used name, so an intermediate that uses something is kept even
    // if nothing uses it.
    for (const auto& el : els)
        for (const auto& m : uses(el)) {
            linked[m] = true;
            linked[el.name] = true;
        }
    // Maps each constant's name to its value text, so a state's initial value that is just a
    // constant's name can take that value.
    std::map<std::string, std::string> constantValue;
    for (const auto& el : els)
        if (el.kind == ImportedElement::Kind::Constant) constantValue[el.name] = el.formula;
    // Positions: the source's, moved into view; elements without one in rows below.
    double minX = 1e300, minY = 1e300, maxY = 0;
    for (const auto& el : els)
        if (el.position) {
            minX = std::min(minX, el.position->x);
            minY = std::min(minY, el.position->y);
        }
    for (const auto& el : els)
        if (el.position) maxY = std::max(maxY, el.position->y - minY);
    int unplaced = 0;
    std::map<std::string, std::int32_t> index;
    for (const auto& el : els) {
        const bool keep = el.kind == ImportedElement::Kind::State || linked.count(el.name);
        if (!keep) continue;
        const char* kind = el.kind == ImportedElement::Kind::State      ? scheme::kStateKind
                           : el.kind == ImportedElement::Kind::Constant ? scheme::kConstKind
                           : el.kind == ImportedElement::Kind::Listed   ? scheme::kListedKind
                                                                        : scheme::kVarKind;
        // Example: with minX 200 and minY 50, a source point (250, 80) becomes (110, 90). The
        // tenth unplaced element (unplaced 9) goes to x 160 and y maxY+260, in the second row.
        std::int32_t x = 0, y = 0;
        if (el.position) {
            x = static_cast<std::int32_t>(el.position->x - minX) + 60;
            y = static_cast<std::int32_t>(el.position->y - minY) + 60;
        } else {
            x = 60 + 100 * (unplaced % 8);
            y = static_cast<std::int32_t>(maxY) + 160 + 100 * (unplaced / 8);
            ++unplaced;
        }
        // InsertElement returns the new element's index. That index is recorded in `index` so the
        // link pass can find the element by name.
        const std::int32_t i = s.InsertElement(kind, x, y);
        scheme::TElement& e = s.Elements[static_cast<std::size_t>(i)];
        e.VarName = el.name;
        if (!el.display.empty()) e.Name = el.display;  // the caption: the name the source writes
        switch (el.kind) {
            case ImportedElement::Kind::Constant: e.InitialValue = el.formula; break;
            case ImportedElement::Kind::Listed: readListed(el.listed, e); break;
            case ImportedElement::Kind::Intermediate: e.Equation = el.formula; break;
            case ImportedElement::Kind::State: {
                e.Equation = el.formula;
                // Example: initial "stock_init" with the constant stock_init=100 becomes "100". If
                // the constant's value is itself a formula, the name is kept.
                const auto c = constantValue.find(el.initial);
                e.InitialValue = c != constantValue.end() && isNumber(c->second) ? c->second : el.initial;
                break;
            }
        }
        index[el.name] = i;
    }
    for (const auto& el : els) {
        // Elements that were not kept get no incoming links.
        const auto to = index.find(el.name);
        if (to == index.end()) continue;
        for (const auto& m : uses(el)) {
            const auto from = index.find(m);
            // Names of elements that were not kept, and links from an element to itself, are
            // skipped.
            if (from == index.end() || from->second == to->second) continue;
            const auto& a = s.Elements[static_cast<std::size_t>(from->second)];
            const auto& b = s.Elements[static_cast<std::size_t>(to->second)];
            // The link starts between the two centres; FindCrossPoint then sets each end from the
            // other element's centre. The begin end is computed on the source element and the end
            // end on the target.
            scheme::TConection link{a.CenterX, a.CenterY, 0, 0, 0, 0, from->second, to->second};
            s.FindCrossPoint(from->second, b.CenterX, b.CenterY, link.BeginX, link.BeginY);
            s.FindCrossPoint(to->second, a.CenterX, a.CenterY, link.EndX, link.EndY);
            // Any messages from InsertConection are dropped.
            std::vector<std::string> messages;
            s.InsertConection(link, messages);
        }
    }
    // The new scheme starts with nothing selected, marked modified, and with no undo history.
    s.Selected = -1;
    s.Modified = true;
    s.NoUndo();
    return s;
}

}  // namespace quelta::interchange
