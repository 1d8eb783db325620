// XMILE into the model description. Elements are matched by their local name,
// so any prefix (declared or not) and either namespace reads the same.
#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "interchange/expression_parser.h"
#include "interchange/readers.h"

namespace quelta::interchange {

namespace {

// Returns the part of the name after the last colon, so "xm:stock" and "stock" both give "stock".
// The pointer points into the node's own name, not into a copy.
const char* localName(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Compares local names only, so a prefix never stops a match.
bool is(const pugi::xml_node& n, const char* local) { return std::strcmp(localName(n), local) == 0; }

// Returns the first element child with the given local name, or an empty node. pugixml treats an
// empty node as false and gives empty values for its lookups, so callers can chain calls without
// checking.
pugi::xml_node child(const pugi::xml_node& n, const char* local) {
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element && is(c, local)) return c;
    return {};
}

// Strips spaces, tabs, CR and LF from both ends; " 4.5\n" gives "4.5", and blank or empty text
// gives an empty string.
std::string trimmed(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string textOf(const pugi::xml_node& n) { return trimmed(n.child_value()); }

// Succeeds only when strtod consumes the whole trimmed text: "2.5" passes, but "2.5x" fails
// because the end pointer stops at 'x'. Blank text fails before strtod runs; otherwise v is
// written even when the call fails.
bool parseDouble(const std::string& t, double& v) {
    const std::string s = trimmed(t);
    if (s.empty()) return false;
    char* e = nullptr;
    v = std::strtod(s.c_str(), &e);
    return e && *e == 0;
}

// Splits on sep and parses each piece, skipping blank pieces, so "1,,2," gives {1, 2}. A piece
// such as "1a" throws ParseError naming that piece.
std::vector<double> numberList(const std::string& t, char sep) {
    std::vector<double> out;
    std::string item;
    auto flush = [&] {
        double v = 0;
        if (!trimmed(item).empty()) {
            if (!parseDouble(item, v)) throw ParseError("bad number '" + trimmed(item) + "'");
            out.push_back(v);
        }
        item.clear();
    };
    for (char c : t) {
        if (c == sep) flush();
        else item += c;
    }
    // Picks up the item after the last separator, or the whole text when there is no separator.
    flush();
    return out;
}

// A flag element such as <non_negative/> or <non_negative>false</non_negative>.
bool flag(const pugi::xml_node& n) {
    // Empty text counts as true, so a bare <non_negative/> turns the flag on. Only "false" or "0",
    // in any letter case, turn it off.
    std::string t = textOf(n);
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t != "false" && t != "0";
}

// Walks up through element ancestors, adding a name predicate where there is one, e.g.
// "/xmile/model/variables/aux[@name='Rate']". The walk stops at the document node, which is not an
// element.
std::string pathOf(const pugi::xml_node& n) {
    std::string path;
    for (pugi::xml_node p = n; p && p.type() == pugi::node_element; p = p.parent()) {
        std::string step = localName(p);
        if (const auto a = p.attribute("name")) step += "[@name='" + std::string(a.value()) + "']";
        path = "/" + step + path;
    }
    return path;
}

// Records the construct instead of throwing, so reading goes on and every unsupported part gets
// reported.
void refuse(ModelDescription& m, const std::string& construct, const std::string& variable,
            const std::string& location, const std::string& text) {
    m.problems.push_back({Problem::Severity::Refusal, construct, variable, location, text});
}

GraphicalFunction readGf(const pugi::xml_node& g) {
    GraphicalFunction gf;
    std::string type = g.attribute("type").value();
    for (auto& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The type attribute is compared without regard to case. Any other value, or none, leaves the
    // type that GraphicalFunction starts with.
    if (type == "extrapolate") gf.type = GraphicalFunction::Type::Extrapolate;
    else if (type == "discrete") gf.type = GraphicalFunction::Type::Discrete;
    const pugi::xml_node ypts = child(g, "ypts");
    if (!ypts) throw ParseError("a graphical function without ypts");
    // Only the first character of a sep attribute is used; without the attribute the separator is
    // a comma.
    const char ysep = ypts.attribute("sep") ? ypts.attribute("sep").value()[0] : ',';
    const std::vector<double> y = numberList(ypts.child_value(), ysep);
    std::vector<double> x;
    if (const pugi::xml_node xpts = child(g, "xpts")) {
        const char xsep = xpts.attribute("sep") ? xpts.attribute("sep").value()[0] : ',';
        x = numberList(xpts.child_value(), xsep);
    } else if (const pugi::xml_node xs = child(g, "xscale")) {
        double lo = 0, hi = 0;
        if (!parseDouble(xs.attribute("min").value(), lo) || !parseDouble(xs.attribute("max").value(), hi))
            throw ParseError("a bad xscale");
        // Spreads x evenly from min to max over the number of y values: min 0, max 10 and five
        // ypts give 0, 2.5, 5, 7.5, 10. A single ypt sits at min, which also avoids a division by
        // zero.
        for (std::size_t i = 0; i < y.size(); ++i)
            x.push_back(y.size() == 1 ? lo : lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(y.size() - 1));
    } else {
        throw ParseError("a graphical function without xpts or xscale");
    }
    // Also rejects an empty ypts list. readVariable catches every ParseError thrown here and turns
    // it into a refusal.
    if (x.size() != y.size() || y.empty()) throw ParseError("xpts and ypts of different lengths");
    for (std::size_t i = 0; i < y.size(); ++i) gf.points.push_back({x[i], y[i]});
    return gf;
}

// start, stop and dt are each set only when present and numeric. A later call, such as the one for
// the main model's own sim_specs, therefore overrides only the values it carries.
void readSpecs(ModelDescription& m, const pugi::xml_node& specs) {
    if (!specs) return;
    double v = 0;
    if (const auto n = child(specs, "start"); n && parseDouble(n.child_value(), v)) m.specs.start = v;
    if (const auto n = child(specs, "stop"); n && parseDouble(n.child_value(), v)) m.specs.stop = v;
    if (const auto n = child(specs, "dt"); n && parseDouble(n.child_value(), v)) {
        const std::string r = n.attribute("reciprocal").value();
        // reciprocal="true" means dt is given as steps per time unit, so 4 becomes 0.25. A zero
        // value is kept as 0 rather than divided.
        m.specs.dt = (r == "true" && v != 0) ? 1 / v : v;
    }
    if (const auto a = specs.attribute("method")) m.specs.method = a.value();
}

// Either appends one Variable to m.variables or records a problem and appends nothing. The
// element-by-element loop below relies on this and checks the list size to tell the two apart.
void readVariable(ModelDescription& m, const pugi::xml_node& n) {
    Variable v;
    v.name = n.attribute("name").value();
    v.location = pathOf(n);
    const std::string kind = localName(n);
    // Kind comes from the element's local name; any other name reaching here is read as Aux.
    v.kind = kind == "stock" ? VariableKind::Stock : kind == "flow" ? VariableKind::Flow
           : kind == "gf"  ? VariableKind::Lookup : VariableKind::Aux;
    const std::string shown = displayName(v.name);
    if (const auto dims = child(n, "dimensions")) {
        for (pugi::xml_node d : dims.children())
            if (d.type() == pugi::node_element && is(d, "dim")) v.subscripts.push_back(d.attribute("name").value());
        // A dimensions element with no dim child is refused outright.
        if (v.subscripts.empty()) {
            refuse(m, "arrays", shown, v.location, "the array names no dimension");
            return;
        }
        // Element by element: one variable for each <element>, the rest of the definition shared.
        bool any = false;
        // For each <element>, a standalone copy of the variable is built with the element's own
        // eqn or gf in place of the shared one. The copy is read recursively, then given the
        // element's location and subscripts.
        for (pugi::xml_node e : n.children()) {
            if (e.type() != pugi::node_element || !is(e, "element")) continue;
            any = true;
            // The copy lives in its own document because readVariable takes a node. The document
            // is destroyed at the end of each pass, after the recursive read has copied everything
            // it needs into strings.
            pugi::xml_document one;
            pugi::xml_node copy = one.append_copy(n);
            while (pugi::xml_node x = child(copy, "element")) copy.remove_child(x);
            copy.remove_child(child(copy, "dimensions"));
            for (const char* part : {"eqn", "gf"}) {
                if (const auto own = child(e, part)) {
                    // When the shared definition lacks this part, remove_child receives an empty
                    // node and changes nothing, so the element's part is simply added.
                    copy.remove_child(child(copy, part));
                    copy.append_copy(own);
                }
            }
            const std::size_t before = m.variables.size();
            readVariable(m, copy);
            // The recursive read refused this element, so nothing was added and there is nothing
            // to fill in.
            if (m.variables.size() == before) continue;
            Variable& added = m.variables.back();
            added.location = pathOf(e);
            // Splits the subscript attribute on commas and trims each piece: "a1, b2" gives the
            // subscripts "a1" and "b2".
            std::string subs = e.attribute("subscript").value();
            std::size_t at = 0;
            while (at <= subs.size()) {
                const auto comma = subs.find(',', at);
                added.subscripts.push_back(trimmed(subs.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        }
        // When elements were found, the shared definition is not added as a variable of its own.
        if (any) return;
        // With dimensions but no <element>, one equation covers the whole array and reading goes
        // on with the dim names as subscripts. More than one eqn child is refused.
        int equations = 0;
        for (pugi::xml_node e : n.children()) equations += e.type() == pugi::node_element && is(e, "eqn");
        if (equations > 1) {
            refuse(m, "arrays", shown, v.location, "the array has several equations but no <element> for each");
            return;
        }
    } else if (child(n, "element")) {
        refuse(m, "arrays", shown, v.location, "array elements without dimensions");
        return;
    }
    // The construct is reported as "conveyors" or "queues", after the child that was found.
    for (const char* c : {"conveyor", "queue"})
        if (child(n, c)) {
            refuse(m, std::string(c) + "s", shown, v.location, std::string(c) + " stocks are not supported");
            return;
        }
    // Any ParseError from readGf, numberList or parseExpression becomes a refusal for this
    // variable only.
    try {
        if (v.kind == VariableKind::Lookup) {
            v.gf = readGf(n);
        } else {
            const pugi::xml_node eqn = child(n, "eqn");
            v.equation = trimmed(eqn.child_value());
            // A missing eqn child also yields empty text, so it takes this warning path too.
            if (v.equation.empty()) {
                // Drawings made without equations: 0, as the tools that wrote them start them.
                m.problems.push_back({Problem::Severity::Warning, "empty equation", shown, v.location,
                                      "'" + shown + "' has no equation; it is taken as 0"});
                v.eqn = Expr::number_(0);
            } else if (!v.subscripts.empty() && v.equation.find(',') != std::string::npos &&
                       v.equation.find('(') == std::string::npos) {
                // A constant list for the elements (some writers put one in the equation).
                v.values = numberList(v.equation, ',');
                v.eqn = Expr::number_(0);
            } else {
                v.eqn = parseExpression(v.equation, Dialect::Xmile);
            }
            // An aux or flow can also carry its own gf, which is read in addition to its equation.
            if (const auto g = child(n, "gf")) v.gf = readGf(g);
        }
    } catch (const ParseError& e) {
        const std::string what = e.what();
        // Only a ParseError whose message is exactly "subscripts" is reported as an arrays
        // refusal. Every other message is reported as equation syntax.
        if (what == "subscripts")
            refuse(m, "arrays", shown, v.location, "arrays (subscripted variables) are not supported");
        else
            refuse(m, "equation syntax", shown, v.location, "the equation cannot be read: " + what);
        return;
    }
    // Flow names are kept as written, trimmed. A later non_negative child overrides an earlier
    // one. With no such child, a stock or flow takes the model-wide default from <behavior>.
    for (pugi::xml_node c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        if (is(c, "inflow")) v.inflows.push_back(textOf(c));
        if (is(c, "outflow")) v.outflows.push_back(textOf(c));
        if (is(c, "non_negative")) v.nonNegative = flag(c);
    }
    // An explicit <non_negative>false</non_negative> overrides a model-wide behaviour.
    if (const auto nn = child(n, "non_negative"); nn && !flag(nn)) v.nonNegative = false;
    else if (!nn && ((v.kind == VariableKind::Stock && m.stocksNonNegative) ||
                     (v.kind == VariableKind::Flow && m.flowsNonNegative)))
        v.nonNegative = true;
    // The variable is added only after every check has passed, so a refused variable leaves
    // m.variables unchanged.
    m.variables.push_back(std::move(v));
}

// Names of a module's variables given the module's prefix; connected inputs
// as the variables they are connected to.
ExprPtr renamed(const ExprPtr& e, const std::map<std::string, std::string>& names) {
    // Copies every node instead of editing the tree, so an expression shared elsewhere is not
    // changed in place. A Name or Call node whose text has a key in the map gets the mapped text;
    // with {rate → m1.rate}, rate becomes m1.rate.
    if (!e) return e;
    auto c = std::make_shared<Expr>(*e);
    if (e->kind == Expr::Kind::Name || e->kind == Expr::Kind::Call) {
        const auto it = names.find(nameKey(e->text));
        if (it != names.end()) c->text = it->second;
    }
    for (auto& a : c->args) a = renamed(a, names);
    return c;
}

// Declared ahead because readModule and readVariables call each other.
void readVariables(ModelDescription& m, const pugi::xml_node& model, const std::vector<pugi::xml_node>& models,
                   const std::string& prefix, int depth);

// A module: the variables of its model, each named "module.variable", its
// inputs replaced by what they are connected to.
void readModule(ModelDescription& m, const pugi::xml_node& mod, const std::vector<pugi::xml_node>& models,
                const std::string& prefix, int depth) {
    const std::string name = mod.attribute("name").value();
    // Without a model attribute, the module's own name is taken as the model name.
    const std::string modelName = mod.attribute("model") ? mod.attribute("model").value() : name;
    pugi::xml_node model;
    for (const auto& c : models)
        if (c.attribute("name") && nameKey(c.attribute("name").value()) == nameKey(modelName)) model = c;
    // Refusing beyond depth 16 bounds the recursion, including for a model that contains a module
    // of itself.
    if (!model || depth > 16) {
        refuse(m, "modules", name, pathOf(mod), model ? "modules nest too deeply" : "the module's model '" + modelName + "' is not in the file");
        return;
    }
    std::map<std::string, std::string> connected;
    for (pugi::xml_node c : mod.children()) {
        if (c.type() != pugi::node_element || !is(c, "connect")) continue;
        // For module m1 at prefix "", from ".price" and to "m1.input" become connected[key of
        // "input"] = "price". The leading dot is stripped, and the "m1." prefix is removed from
        // to.
        std::string from = c.attribute("from").value();
        if (!from.empty() && from[0] == '.') from = from.substr(1);
        std::string to = c.attribute("to").value();
        if (nameKey(to).rfind(nameKey(name) + ".", 0) == 0) to = to.substr(name.size() + 1);  // "module.input"
        connected[nameKey(to)] = prefix + from;
    }
    // The sub-model is collected separately so its names can be rewritten before merging. It
    // inherits the model-wide non-negative defaults.
    ModelDescription sub;
    sub.stocksNonNegative = m.stocksNonNegative;
    sub.flowsNonNegative = m.flowsNonNegative;
    readVariables(sub, model, models, prefix + name + ".", depth + 1);
    // The map sends each connected input to its source and every other variable v to "m1.v".
    // Equations, rates and flow lists are all rewritten through it.
    std::map<std::string, std::string> names = connected;
    // The sub-model's variables were read with their own names; prefix them.
    for (auto& v : sub.variables)
        if (!connected.count(nameKey(v.name))) names.emplace(nameKey(v.name), prefix + name + "." + v.name);
    for (auto& v : sub.variables) {
        // Connected inputs are left out; references to them now name the variable they are
        // connected to.
        if (connected.count(nameKey(v.name))) continue;
        v.name = names[nameKey(v.name)];
        v.eqn = renamed(v.eqn, names);
        v.rate = renamed(v.rate, names);
        for (auto* flows : {&v.inflows, &v.outflows})
            for (auto& f : *flows)
                if (const auto it = names.find(nameKey(f)); it != names.end()) f = it->second;
        m.variables.push_back(std::move(v));
    }
    // What the inputs' own equations say does not matter: they are replaced.
    for (const auto& p : sub.problems)
        if (!connected.count(nameKey(p.variable))) m.problems.push_back(p);
    // Dimensions read in the sub-model are appended to the outer list.
    m.dimensions.insert(m.dimensions.end(), sub.dimensions.begin(), sub.dimensions.end());
}

// prefix and depth are only passed on to modules. Groups and any other elements are skipped.
void readVariables(ModelDescription& m, const pugi::xml_node& model, const std::vector<pugi::xml_node>& models,
                   const std::string& prefix, int depth) {
    // Older files hold the variables directly in the model.
    const pugi::xml_node vars = child(model, "variables") ? child(model, "variables") : model;
    for (pugi::xml_node n : vars.children()) {
        if (n.type() != pugi::node_element) continue;
        if (is(n, "stock") || is(n, "flow") || is(n, "aux") || is(n, "gf")) {
            readVariable(m, n);
        } else if (is(n, "module")) {
            readModule(m, n, models, prefix, depth);
        } else if (is(n, "group")) {
            continue;
        }
    }
}

}  // namespace

// Malformed XML, a missing xmile root or a missing model element each end reading early with one
// refusal. Other problems are collected while the rest of the file is still read.
ModelDescription readXmile(const std::string& text, const std::string& sourceName) {
    ModelDescription m;
    m.format = "XMILE";
    m.source = sourceName;
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r) {
        // The location is pugixml's offset of the parse error within the buffer.
        refuse(m, "XML", "", "offset " + std::to_string(r.offset), std::string("the file is not well-formed XML: ") + r.description());
        return m;
    }
    pugi::xml_node root;
    for (pugi::xml_node c : doc.children())
        if (c.type() == pugi::node_element && is(c, "xmile")) root = c;
    if (!root) {
        refuse(m, "XML", "", "/", "the file has no xmile element");
        return m;
    }
    m.version = root.attribute("version").value();
    // Root-level specs are read first. The main model's own sim_specs, read further down, override
    // them field by field.
    readSpecs(m, child(root, "sim_specs"));
    if (const auto b = child(root, "behavior")) {
        // A general non_negative switches on both defaults. Stock- or flow-specific settings are
        // applied after it, so they win.
        if (const auto nn = child(b, "non_negative"); nn && flag(nn)) m.stocksNonNegative = m.flowsNonNegative = true;
        if (const auto s = child(b, "stock"); s && child(s, "non_negative")) m.stocksNonNegative = flag(child(s, "non_negative"));
        if (const auto f = child(b, "flow"); f && child(f, "non_negative")) m.flowsNonNegative = flag(child(f, "non_negative"));
    }
    std::vector<pugi::xml_node> models;
    for (pugi::xml_node c : root.children())
        if (c.type() == pugi::node_element && is(c, "model")) models.push_back(c);
    if (models.empty()) {
        refuse(m, "model", "", pathOf(root), "the file has no model element");
        return m;
    }
    // The main model is the first one with no name attribute, or the first model when every one is
    // named.
    pugi::xml_node main = models.front();
    for (const auto& c : models)
        if (!c.attribute("name")) {
            main = c;
            break;
        }
    // Macros are refused one by one, but reading continues without them.
    for (pugi::xml_node c : root.children())
        if (c.type() == pugi::node_element && is(c, "macro"))
            refuse(m, "macros", c.attribute("name").value(), pathOf(c), "macros are not supported");
    if (const auto s = child(main, "sim_specs")) readSpecs(m, s);
    if (const auto dims = child(root, "dimensions")) {
        for (pugi::xml_node d : dims.children()) {
            if (d.type() != pugi::node_element || !is(d, "dim")) continue;
            Dimension dim;
            dim.name = d.attribute("name").value();
            dim.location = pathOf(d);
            for (pugi::xml_node e : d.children())
                if (e.type() == pugi::node_element && is(e, "elem")) dim.elements.push_back(e.attribute("name").value());
            // A dimension with a size but no elem children gets the elements "1" to "size". A size
            // that is non-numeric, zero or above 100000 gives no elements.
            const long size = std::atol(d.attribute("size").value());
            if (dim.elements.empty() && size > 0 && size <= 100000)
                for (long k = 1; k <= size; ++k) dim.elements.push_back(std::to_string(k));
            m.dimensions.push_back(dim);
        }
    }
    // Older files hold the variables directly in the model.
    const pugi::xml_node vars = child(main, "variables") ? child(main, "variables") : main;
    readVariables(m, main, models, "", 0);
    // Positions of older files: a <display> inside each variable.
    for (pugi::xml_node n : vars.children()) {
        const pugi::xml_node d = child(n, "display");
        if (!d || !n.attribute("name")) continue;
        double x = 0, y = 0;
        if (!parseDouble(d.attribute("x").value(), x) || !parseDouble(d.attribute("y").value(), y)) continue;
        for (auto& v : m.variables)
            if (nameKey(v.name) == nameKey(n.attribute("name").value())) v.position = Point{x, y};
    }
    // View positions and connectors of the first view.
    if (const auto views = child(main, "views")) {
        if (const auto view = child(views, "view")) {
            std::map<std::string, std::size_t> byKey;
            // The index is built after every variable is read, modules included; with duplicate
            // keys, the last index wins.
            for (std::size_t i = 0; i < m.variables.size(); ++i) byKey[nameKey(m.variables[i].name)] = i;
            for (pugi::xml_node n : view.children()) {
                if (n.type() != pugi::node_element) continue;
                if (is(n, "connector")) {
                    const std::string from = textOf(child(n, "from"));
                    const std::string to = textOf(child(n, "to"));
                    // Connector ends are stored as written, without any check against the
                    // variables.
                    if (!from.empty() && !to.empty()) m.connectors.push_back({from, to});
                    continue;
                }
                // Nodes without a matching name, including unnamed ones, are skipped.
                const auto it = byKey.find(nameKey(n.attribute("name").value()));
                if (it == byKey.end()) continue;
                double x = 0, y = 0;
                if (parseDouble(n.attribute("x").value(), x) && parseDouble(n.attribute("y").value(), y))
                    m.variables[it->second].position = Point{x, y};
            }
        }
    }
    return m;
}

}  // namespace quelta::interchange
