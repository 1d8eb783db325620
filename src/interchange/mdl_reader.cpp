// .mdl text into the model description: equations separated by "|", each
// "left side = right side ~ units ~ comment"; the sketch after the
// "\\\---///" line gives positions and arrows.
#include <cctype>
#include <cstdlib>
#include <map>

#include "interchange/expression_parser.h"
#include "interchange/readers.h"

namespace quelta::interchange {

namespace {

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Each byte goes through unsigned char, so bytes above 127 in UTF-8 names never reach toupper as
// negative values.
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Line continuations ("\" at a line's end) joined.
std::string joined(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') {
            std::size_t j = i + 1;
            while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
            if (j < s.size() && (s[j] == '\n' || s[j] == '\r')) {
                if (s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n') ++j;
                i = j;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Splits at `sep` outside quoted names; returns the pieces with their start offsets.
std::vector<std::pair<std::string, std::size_t>> splitOutsideQuotes(const std::string& s, char sep) {
    std::vector<std::pair<std::string, std::size_t>> out;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Inside quotes a backslash skips the next character, so an escaped quote does not end the
        // name, and neither does a separator right after the backslash.
        if (quoted && c == '\\') {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && c == sep) {
            out.push_back({s.substr(start, i - start), start});
            start = i + 1;
        }
    }
    // The last piece is always added: an empty string gives one empty piece, and a trailing
    // separator gives an empty last piece.
    out.push_back({s.substr(start), start});
    return out;
}

// The equations of the model: split at "|" outside quoted names. Quotes count
// only in the equation part; comments (after "~") may hold any number of them.
std::vector<std::pair<std::string, std::size_t>> splitEquations(const std::string& s) {
    std::vector<std::pair<std::string, std::size_t>> out;
    bool quoted = false, comment = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted && c == '\\') {
            ++i;
            continue;
        }
        if (c == '"' && !comment) quoted = !quoted;
        if (quoted) continue;
        // A '~' outside quotes starts the units and comment part, which lasts until the next '|'.
        // The flag is reset at each '|'.
        if (c == '~') comment = true;
        if (c == '|') {
            out.push_back({s.substr(start, i - start), start});
            start = i + 1;
            comment = false;
        }
    }
    out.push_back({s.substr(start), start});
    return out;
}

int lineAt(const std::string& s, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < s.size(); ++i) line += s[i] == '\n';
    return line;
}

void refuse(ModelDescription& m, const std::string& construct, const std::string& variable, int line,
            const std::string& text) {
    // Refusals are only recorded. The caller skips that equation, and reading goes on with the
    // next one.
    m.problems.push_back({Problem::Severity::Refusal, construct, variable, "line " + std::to_string(line), text});
}

// A record of the sketch: comma-separated, names may be quoted.
std::vector<std::string> sketchFields(const std::string& line) {
    std::vector<std::string> out;
    for (auto& [f, at] : splitOutsideQuotes(line, ',')) out.push_back(f);
    return out;
}

// A constant list of a subscripted variable: numbers separated by "," and ";".
bool numberList(const std::string& text, std::vector<double>& out) {
    // Text with no ',' or ';' is a single value or a formula, so it is left to the expression
    // parser.
    if (text.find_first_of(",;") == std::string::npos) return false;
    std::vector<double> values;
    std::string item;
    // Spaces and backslashes are removed from each item. An empty item, as in ",,", is skipped.
    // Any item that strtod does not consume whole rejects the whole list. Example: "1, 2; 3" gives
    // 1, 2, 3.
    auto flush = [&] {
        std::string t;
        for (char c : item)
            if (!std::isspace(static_cast<unsigned char>(c)) && c != '\\') t += c;
        item.clear();
        if (t.empty()) return true;
        char* e = nullptr;
        const double v = std::strtod(t.c_str(), &e);
        if (!e || *e != 0) return false;
        values.push_back(v);
        return true;
    };
    for (char c : text) {
        if (c == ',' || c == ';') {
            if (!flush()) return false;
        } else {
            item += c;
        }
    }
    if (!flush()) return false;
    // The output is replaced only on success, so a rejected list leaves the variable's values
    // untouched.
    out = std::move(values);
    return true;
}

// "name: a, b, (c1-c3) -> other" (the elements; other dimensions' elements
// where one is named) or "name <-> other" (the same elements).
void readDimension(ModelDescription& m, const std::string& name, const std::string& def, int line) {
    Dimension d;
    d.name = name;
    d.location = "line " + std::to_string(line);
    std::string body = def;
    // For "<-> other", the elements are copied from the last earlier dimension whose key matches.
    // A dimension defined further down the file is not found.
    if (body.rfind("<->", 0) == 0) {
        const std::string other = nameKey(trimmed(body.substr(3)));
        for (const auto& o : m.dimensions)
            if (nameKey(o.name) == other) d.elements = o.elements;
        d.mapsTo = trimmed(body.substr(3));
        if (d.elements.empty()) {
            refuse(m, "arrays", displayName(name), line, "the dimension '" + displayName(d.mapsTo) + "' is not defined before");
            return;
        }
        m.dimensions.push_back(d);
        return;
    }
    body = body.substr(1);
    // The caller's ':' has just been dropped. Everything after "->" names the mapped dimension,
    // and elements are read only from the text before it.
    if (const auto arrow = body.find("->"); arrow != std::string::npos) {
        d.mapsTo = trimmed(body.substr(arrow + 2));
        if (const auto paren = d.mapsTo.find('('); paren != std::string::npos) d.mapsTo.clear();  // mapped element by element
        body = body.substr(0, arrow);
    }
    for (const auto& [piece, at] : splitOutsideQuotes(joined(body), ',')) {
        std::string t;
        for (char c : piece)
            if (c != '\\' && c != '\n' && c != '\r' && c != '\t') t += c;
        t = trimmed(t);
        if (t.empty()) continue;
        if (t.front() == '(' && t.back() == ')') {
            // A numbered range "(a1-a5)".
            const std::string inner = t.substr(1, t.size() - 2);
            const auto dash = inner.find('-');
            // Splits the trailing digits off a bound: "a12" gives prefix "a" and 12. A bound with
            // no trailing digits gives -1, which the check below refuses.
            auto split = [](const std::string& x, std::string& prefix, long& n) {
                std::size_t k = x.size();
                while (k > 0 && std::isdigit(static_cast<unsigned char>(x[k - 1]))) --k;
                prefix = x.substr(0, k);
                n = k < x.size() ? std::atol(x.c_str() + k) : -1;
            };
            std::string p1, p2;
            long a = -1, b = -1;
            if (dash != std::string::npos) {
                split(trimmed(inner.substr(0, dash)), p1, a);
                split(trimmed(inner.substr(dash + 1)), p2, b);
            }
            // Both bounds need the same prefix and a non-decreasing number, and at most 10001
            // elements are made. "(a1-a3)" gives a1, a2, a3, while "(a1-b3)" or "(a3-a1)" refuses
            // the whole dimension.
            if (dash == std::string::npos || p1 != p2 || a < 0 || b < a || b - a > 10000) {
                refuse(m, "arrays", displayName(name), line, "the subscript range '" + t + "' cannot be read");
                return;
            }
            // Leading zeros are lost: "(a01-a03)" gives a1, a2, a3.
            for (long k = a; k <= b; ++k) d.elements.push_back(p1 + std::to_string(k));
            continue;
        }
        if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
        bool sub = false;
        // An element that names an earlier dimension is replaced by that dimension's elements, so
        // subranges nest. A name with no match is kept as a plain element.
        for (const auto& o : m.dimensions)
            if (nameKey(o.name) == nameKey(t)) {
                d.elements.insert(d.elements.end(), o.elements.begin(), o.elements.end());
                sub = true;
            }
        if (!sub) d.elements.push_back(t);
    }
    m.dimensions.push_back(d);
}

void readSketch(ModelDescription& m, const std::string& sketch) {
    std::map<std::string, std::size_t> byKey;
    for (std::size_t i = 0; i < m.variables.size(); ++i) byKey[nameKey(m.variables[i].name)] = i;
    // Sketch record ids are mapped to names, so arrow records can become connectors between names.
    std::map<std::string, std::string> idName;
    std::size_t start = 0;
    bool firstView = true;
    while (start < sketch.size()) {
        std::size_t end = sketch.find('\n', start);
        if (end == std::string::npos) end = sketch.size();
        std::string line = sketch.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Any line starting with '*' is a view header. Once a view has given at least one named
        // record, every later view is skipped.
        if (line.rfind("*View", 0) == 0 || line.rfind("*", 0) == 0) {
            if (!idName.empty()) firstView = false;
            continue;
        }
        if (!firstView) continue;
        const auto f = sketchFields(line);
        if (f.size() < 5) continue;
        // Type 10 records give id, name, x and y in fields 1 to 4. Every id is remembered, even
        // when its name is not a variable. Only the first position found for a variable is kept.
        if (f[0] == "10") {
            std::string name = trimmed(f[2]);
            idName[f[1]] = name;
            const auto it = byKey.find(nameKey(name));
            if (it == byKey.end()) continue;
            const double x = std::atof(f[3].c_str()), y = std::atof(f[4].c_str());
            if (!m.variables[it->second].position) m.variables[it->second].position = Point{x, y};
        } else if (f[0] == "1" && f.size() >= 4) {
            // Arrow records give their from and to ids in fields 2 and 3. An arrow is kept only
            // when both ids were named earlier in the view.
            const auto a = idName.find(f[2]), b = idName.find(f[3]);
            if (a != idName.end() && b != idName.end()) m.connectors.push_back({a->second, b->second});
        }
    }
}

}  // namespace

ModelDescription readMdl(const std::string& fileText, const std::string& sourceName) {
    ModelDescription m;
    m.format = "Vensim .mdl";
    m.source = sourceName;
    std::string text = fileText;
    // The UTF-8 byte order mark is dropped before any search, so "{UTF-8}" is found at the very
    // start.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // Line numbers count from the file's start; the encoding mark line is kept for that.
    // The sketch starts at "\\\\\\---///" (some files write fewer backslashes).
    std::size_t sketchAt = text.find("---///");
    // The backslashes in front of "---///" belong to the separator. The sketch start moves back
    // over them, so the equations end before them. Without a separator, the sketch is empty and
    // the equations are the whole text.
    if (sketchAt != std::string::npos)
        while (sketchAt > 0 && text[sketchAt - 1] == '\\') --sketchAt;
    const std::string sketch = sketchAt == std::string::npos ? std::string() : text.substr(sketchAt);
    const std::string equations = text.substr(0, sketchAt);
    if (equations.rfind("{UTF-8}", 0) == 0) m.version = "UTF-8";

    // Macros first: their equations are not the model's.
    std::string body = equations;
    // Each pass searches a fresh upper-cased copy. Because every macro found is blanked, the next
    // search reaches the following one, and an unterminated macro blanks the rest of the
    // equations.
    for (std::size_t at = upper(body).find(":MACRO:"); at != std::string::npos; at = upper(body).find(":MACRO:")) {
        const std::size_t lineEnd = body.find_first_of("\r\n", at);
        // The name runs from just after ":MACRO:" (7 characters) to the end of the line, with any
        // parameter list in parentheses removed.
        std::string name = trimmed(body.substr(at + 7, (lineEnd == std::string::npos ? body.size() : lineEnd) - at - 7));
        const auto paren = name.find('(');
        if (paren != std::string::npos) name = trimmed(name.substr(0, paren));
        refuse(m, "macros", name, lineAt(body, at), "macros are not supported");
        const std::size_t endAt = upper(body).find(":END OF MACRO:", at);
        // ":END OF MACRO:" is 14 characters, so the blanking stops just past it.
        const std::size_t stop = endAt == std::string::npos ? body.size() : endAt + 14;
        // Blank it out, keeping line breaks so later line numbers stay right.
        for (std::size_t i = at; i < stop; ++i)
            if (body[i] != '\n') body[i] = ' ';
    }
    // The marker is blanked in place, which keeps offsets and line numbers, so it is not read as
    // part of the first equation.
    if (body.rfind("{UTF-8}", 0) == 0) body.replace(0, 7, 7, ' ');

    for (const auto& [chunk, offset] : splitEquations(body)) {
        const std::string piece = trimmed(chunk);
        // An empty piece, as between two '|' with nothing else, is skipped as well.
        if (piece.empty() || piece[0] == '*') continue;  // group headers
        const std::size_t lead = chunk.find_first_not_of(" \t\r\n");
        // The line given is that of the equation's first non-blank character, not that of the '|'
        // before it.
        const int line = lineAt(body, offset + (lead == std::string::npos ? 0 : lead));
        const auto fields = splitOutsideQuotes(chunk, '~');
        // Only the part before the first '~' outside quotes is the equation. Its continuations are
        // joined before it is read.
        const std::string eq = trimmed(joined(fields[0].first));
        if (eq.empty()) continue;
        const std::string units = fields.size() > 1 ? fields[1].first : std::string();

        // The left side ends at the first '=', '(' , '[' or ':' outside quotes.
        std::size_t i = 0;
        bool quoted = false;
        for (; i < eq.size(); ++i) {
            const char c = eq[i];
            if (quoted && c == '\\') {
                ++i;
                continue;
            }
            if (c == '"') quoted = !quoted;
            // '<' ends the left side only as the start of "<->".
            if (!quoted && (c == '=' || c == '(' || c == '[' || c == ':' || (c == '<' && eq.compare(i, 3, "<->") == 0)))
                break;
        }
        std::string lhs = trimmed(eq.substr(0, i));
        if (lhs.size() >= 2 && lhs.front() == '"' && lhs.back() == '"') lhs = lhs.substr(1, lhs.size() - 2);
        Variable v;
        v.name = lhs;
        v.location = "line " + std::to_string(line);
        const std::string shown = displayName(lhs);
        if (i < eq.size() && eq[i] == '[') {
            // Subscripts of the left side: "name[a, b]".
            const std::size_t close = eq.find(']', i);
            if (close == std::string::npos) {
                refuse(m, "equation syntax", shown, line, "the equation cannot be read: ']' expected");
                continue;
            }
            for (const auto& [sub, at] : splitOutsideQuotes(eq.substr(i + 1, close - i - 1), ',')) {
                std::string t = trimmed(sub);
                if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
                v.subscripts.push_back(t);
            }
            i = close + 1;
            while (i < eq.size() && std::isspace(static_cast<unsigned char>(eq[i]))) ++i;
        }
        // A left side with nothing after it, such as "x" or "x[a]", has no '=' and is refused as a
        // data variable.
        if (i >= eq.size()) {
            refuse(m, "data variables", shown, line, "data variables (equations without '=') are not supported");
            continue;
        }
        const char sep = eq[i];
        // ':' starts a dimension, a data equation or a reality check, and "<->" starts a dimension
        // copy. All of these end the equation here.
        if (sep == ':' || (sep == '<' && eq.compare(i, 3, "<->") == 0)) {
            const std::string rest = upper(eq.substr(i));
            if (rest.rfind(":=", 0) == 0) {
                refuse(m, "data variables", shown, line, "data equations (':=') are not supported");
            } else if (rest.rfind(":THE CONDITION:", 0) == 0 || rest.rfind(":TEST INPUT:", 0) == 0) {
                m.problems.push_back({Problem::Severity::Warning, "reality checks", shown, "line " + std::to_string(line),
                                      "the reality check '" + shown + "' is not run"});
            } else if (rest.find(":EXCEPT:") != std::string::npos) {
                refuse(m, "arrays", shown, line, "subscripts with :EXCEPT: are not supported");
            } else if (!v.subscripts.empty()) {
                refuse(m, "arrays", shown, line, "this subscripted definition is not supported");
            } else {
                readDimension(m, lhs, eq.substr(i), line);
            }
            continue;
        }
        // sep can be '[' here only when the left side had a second bracket group. A '(' after
        // subscripts would be a subscripted lookup.
        if (sep == '[' || (sep == '(' && !v.subscripts.empty())) {
            refuse(m, "arrays", shown, line, "subscripted lookups are not supported");
            continue;
        }
        try {
            if (sep == '(') {
                // A lookup definition: name( [range], (x,y), ... )
                const std::size_t close = eq.rfind(')');
                if (close == std::string::npos || close < i) throw ParseError("unclosed lookup");
                const std::string inner = eq.substr(i + 1, close - i - 1);
                if (upper(inner).find("GET ") != std::string::npos || upper(inner).find("GET_") != std::string::npos) {
                    refuse(m, "data functions", shown, line, "lookups read from data (GET ... LOOKUPS) are not supported");
                    continue;
                }
                v.kind = VariableKind::Lookup;
                v.equation = eq;
                v.gf = parseMdlLookupPoints(inner);
                m.variables.push_back(std::move(v));
                continue;
            }
            std::size_t r = i + 1;
            if (r < eq.size() && eq[r] == '=') ++r;  // "==" (an equality in some files)
            const std::string rhs = trimmed(eq.substr(r));
            v.equation = rhs;
            const std::string ur = upper(rhs);
            if (ur.rfind("A FUNCTION OF", 0) == 0) {
                refuse(m, "incomplete equations", shown, line, "the equation is incomplete (A FUNCTION OF)");
                continue;
            }
            if (ur.find(":INTERPOLATE:") != std::string::npos || ur.find(":RAW:") != std::string::npos ||
                ur.find(":HOLD BACKWARD:") != std::string::npos || ur.find(":LOOK FORWARD:") != std::string::npos) {
                refuse(m, "data variables", shown, line, "data variables are not supported");
                continue;
            }
            // A subscripted variable whose right side is a number list keeps the numbers in values
            // and has no expression. A list that does not parse whole falls through to the
            // expression parser.
            if (!v.subscripts.empty() && numberList(rhs, v.values)) {
                v.kind = VariableKind::Aux;
                m.variables.push_back(std::move(v));
                continue;
            }
            ExprPtr e = parseExpression(rhs, Dialect::Mdl);
            // INTEG(rate, initial) makes a stock: its first argument is the rate and its second
            // the initial value.
            if (e->kind == Expr::Kind::Call && e->text == "INTEG") {
                if (e->args.size() != 2) throw ParseError("INTEG takes two arguments");
                v.kind = VariableKind::Stock;
                v.rate = e->args[0];
                v.eqn = e->args[1];
            } else if (e->kind == Expr::Kind::Call && e->text == "WITH_LOOKUP") {
                if (e->args.size() != 2 || e->args[1]->kind != Expr::Kind::Lookup)
                    throw ParseError("WITH LOOKUP takes an input and a table");
                v.kind = VariableKind::Aux;
                v.eqn = e->args[0];
                v.gf = e->args[1]->table;
            } else {
                v.kind = VariableKind::Aux;
                v.eqn = e;
            }
        } catch (const ParseError& ex) {
            const std::string what = ex.what();
            // The parser reports arrays with the message "subscripts", which becomes an array
            // refusal. Any other message is shown after "cannot be read".
            if (what == "subscripts")
                refuse(m, "arrays", shown, line, "arrays (subscripted variables) are not supported");
            else
                refuse(m, "equation syntax", shown, line, "the equation cannot be read: " + what);
            continue;
        }
        (void)units;
        const std::string key = nameKey(lhs);
        // The control variables are recognized by their name keys, and specs keeps their own
        // spelling.
        if (key == "initial_time") m.specs.startName = lhs;
        if (key == "final_time") m.specs.stopName = lhs;
        if (key == "time_step") m.specs.dtName = lhs;
        m.variables.push_back(std::move(v));
    }
    // The sketch is read only after every equation, because it is matched against the finished
    // variable list.
    readSketch(m, sketch);
    return m;
}

}  // namespace quelta::interchange
