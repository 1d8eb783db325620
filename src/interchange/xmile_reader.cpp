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

const char* localName(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool is(const pugi::xml_node& n, const char* local) { return std::strcmp(localName(n), local) == 0; }

pugi::xml_node child(const pugi::xml_node& n, const char* local) {
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element && is(c, local)) return c;
    return {};
}

std::string trimmed(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string textOf(const pugi::xml_node& n) { return trimmed(n.child_value()); }

bool parseDouble(const std::string& t, double& v) {
    const std::string s = trimmed(t);
    if (s.empty()) return false;
    char* e = nullptr;
    v = std::strtod(s.c_str(), &e);
    return e && *e == 0;
}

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
    flush();
    return out;
}

// A flag element such as <non_negative/> or <non_negative>false</non_negative>.
bool flag(const pugi::xml_node& n) {
    std::string t = textOf(n);
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t != "false" && t != "0";
}

std::string pathOf(const pugi::xml_node& n) {
    std::string path;
    for (pugi::xml_node p = n; p && p.type() == pugi::node_element; p = p.parent()) {
        std::string step = localName(p);
        if (const auto a = p.attribute("name")) step += "[@name='" + std::string(a.value()) + "']";
        path = "/" + step + path;
    }
    return path;
}

void refuse(ModelDescription& m, const std::string& construct, const std::string& variable,
            const std::string& location, const std::string& text) {
    m.problems.push_back({Problem::Severity::Refusal, construct, variable, location, text});
}

GraphicalFunction readGf(const pugi::xml_node& g) {
    GraphicalFunction gf;
    std::string type = g.attribute("type").value();
    for (auto& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type == "extrapolate") gf.type = GraphicalFunction::Type::Extrapolate;
    else if (type == "discrete") gf.type = GraphicalFunction::Type::Discrete;
    const pugi::xml_node ypts = child(g, "ypts");
    if (!ypts) throw ParseError("a graphical function without ypts");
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
        for (std::size_t i = 0; i < y.size(); ++i)
            x.push_back(y.size() == 1 ? lo : lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(y.size() - 1));
    } else {
        throw ParseError("a graphical function without xpts or xscale");
    }
    if (x.size() != y.size() || y.empty()) throw ParseError("xpts and ypts of different lengths");
    for (std::size_t i = 0; i < y.size(); ++i) gf.points.push_back({x[i], y[i]});
    return gf;
}

void readSpecs(ModelDescription& m, const pugi::xml_node& specs) {
    if (!specs) return;
    double v = 0;
    if (const auto n = child(specs, "start"); n && parseDouble(n.child_value(), v)) m.specs.start = v;
    if (const auto n = child(specs, "stop"); n && parseDouble(n.child_value(), v)) m.specs.stop = v;
    if (const auto n = child(specs, "dt"); n && parseDouble(n.child_value(), v)) {
        const std::string r = n.attribute("reciprocal").value();
        m.specs.dt = (r == "true" && v != 0) ? 1 / v : v;
    }
    if (const auto a = specs.attribute("method")) m.specs.method = a.value();
}

void readVariable(ModelDescription& m, const pugi::xml_node& n) {
    Variable v;
    v.name = n.attribute("name").value();
    v.location = pathOf(n);
    const std::string kind = localName(n);
    v.kind = kind == "stock" ? VariableKind::Stock : kind == "flow" ? VariableKind::Flow
           : kind == "gf"  ? VariableKind::Lookup : VariableKind::Aux;
    const std::string shown = displayName(v.name);
    if (child(n, "dimensions") || child(n, "element")) {
        refuse(m, "arrays", shown, v.location, "arrays (subscripted variables) are not supported");
        return;
    }
    for (const char* c : {"conveyor", "queue"})
        if (child(n, c)) {
            refuse(m, std::string(c) + "s", shown, v.location, std::string(c) + " stocks are not supported");
            return;
        }
    try {
        if (v.kind == VariableKind::Lookup) {
            v.gf = readGf(n);
        } else {
            const pugi::xml_node eqn = child(n, "eqn");
            v.equation = trimmed(eqn.child_value());
            if (v.equation.empty()) {
                // Drawings made without equations: 0, as the tools that wrote them start them.
                m.problems.push_back({Problem::Severity::Warning, "empty equation", shown, v.location,
                                      "'" + shown + "' has no equation; it is taken as 0"});
                v.eqn = Expr::number_(0);
            } else {
                v.eqn = parseExpression(v.equation, Dialect::Xmile);
            }
            if (const auto g = child(n, "gf")) v.gf = readGf(g);
        }
    } catch (const ParseError& e) {
        const std::string what = e.what();
        if (what == "subscripts")
            refuse(m, "arrays", shown, v.location, "arrays (subscripted variables) are not supported");
        else
            refuse(m, "equation syntax", shown, v.location, "the equation cannot be read: " + what);
        return;
    }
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
    m.variables.push_back(std::move(v));
}

}  // namespace

ModelDescription readXmile(const std::string& text, const std::string& sourceName) {
    ModelDescription m;
    m.format = "XMILE";
    m.source = sourceName;
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r) {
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
    readSpecs(m, child(root, "sim_specs"));
    if (const auto b = child(root, "behavior")) {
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
    pugi::xml_node main = models.front();
    for (const auto& c : models)
        if (!c.attribute("name")) {
            main = c;
            break;
        }
    for (pugi::xml_node c : root.children())
        if (c.type() == pugi::node_element && is(c, "macro"))
            refuse(m, "macros", c.attribute("name").value(), pathOf(c), "macros are not supported");
    if (const auto s = child(main, "sim_specs")) readSpecs(m, s);
    // Older files hold the variables directly in the model.
    const pugi::xml_node vars = child(main, "variables") ? child(main, "variables") : main;
    for (pugi::xml_node n : vars.children()) {
        if (n.type() != pugi::node_element) continue;
        if (is(n, "stock") || is(n, "flow") || is(n, "aux") || is(n, "gf")) {
            readVariable(m, n);
        } else if (is(n, "module")) {
            refuse(m, "modules", n.attribute("name").value(), pathOf(n), "modules are not supported");
        } else if (is(n, "group")) {
            continue;
        }
    }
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
            for (std::size_t i = 0; i < m.variables.size(); ++i) byKey[nameKey(m.variables[i].name)] = i;
            for (pugi::xml_node n : view.children()) {
                if (n.type() != pugi::node_element) continue;
                if (is(n, "connector")) {
                    const std::string from = textOf(child(n, "from"));
                    const std::string to = textOf(child(n, "to"));
                    if (!from.empty() && !to.empty()) m.connectors.push_back({from, to});
                    continue;
                }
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
