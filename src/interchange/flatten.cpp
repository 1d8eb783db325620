// Arrays flattened into scalar variables: every subscripted variable becomes
// one variable per element ("name[a,b]", as the source tools print them), its
// equation with each reference resolved to the element it means; sums and the
// like over a whole dimension become sums of the elements.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "interchange/readers.h"

namespace quelta::interchange {

namespace {

// Carries the message for one variable that cannot be flattened; run catches it and records a
// refusal.
struct Failure {
    std::string text;
};

// Uses the same form parsePrimary gives unquoted calls (upper case, blanks as underscores), so a
// quoted call such as "sum" matches too.
std::string upperKey(const std::string& f) {
    std::string out;
    for (char c : f) out += c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The element a dimension stands for while one instance is written.
struct Binding {
    std::string dim;  // key of the dimension the left side names ("" for an element)
    std::string element;
};

// run fills the four maps from the model and then rewrites m_.variables. resolve, substitute,
// reduce and freeDims read those maps, so they work only after run has filled them. Every key is a
// nameKey form.
class Flattener {
public:
    explicit Flattener(ModelDescription& m) : m_(m) {}

    void run();

private:
    // Null when the name is no dimension.
    const std::vector<std::string>* dim(const std::string& name) const {
        const auto it = dims_.find(nameKey(name));
        return it == dims_.end() ? nullptr : &it->second;
    }
    // Elements are compared by nameKey, so differences in case and in spacing still match.
    bool inDim(const std::string& dimKey, const std::string& element) const {
        const auto it = dims_.find(dimKey);
        if (it == dims_.end()) return false;
        const std::string k = nameKey(element);
        return std::any_of(it->second.begin(), it->second.end(), [&](const std::string& e) { return nameKey(e) == k; });
    }
    // The element as its dimension spells it.
    std::string spelled(const std::string& element) const {
        // Empty when the element is unknown; callers treat empty as "no element".
        const auto it = elements_.find(nameKey(element));
        return it == elements_.end() ? std::string() : it->second;
    }
    // For example, base "stock" with {"North","A"} gives "stock[North,A]", with no blank after the
    // comma.
    std::string instance(const std::string& base, const std::vector<std::string>& elements) const {
        std::string n = base + "[";
        for (std::size_t i = 0; i < elements.size(); ++i) n += (i ? "," : "") + elements[i];
        return n + "]";
    }

    // One subscript of a reference: its element under the bindings, or empty
    // when it names a whole dimension none of them fixes (then `freeDim` is it).
    std::string resolve(const std::string& sub, const std::string& var, std::size_t pos, const std::vector<Binding>& b,
                        std::string& freeDim) const;
    ExprPtr substitute(const ExprPtr& e, const std::vector<Binding>& b, const std::map<std::string, std::string>& fixed);
    ExprPtr reduce(const std::string& f, const ExprPtr& arg, const std::vector<Binding>& b,
                   const std::map<std::string, std::string>& fixed);
    void freeDims(const ExprPtr& e, const std::vector<Binding>& b, const std::map<std::string, std::string>& fixed,
                  std::vector<std::string>& out) const;

    ModelDescription& m_;
    std::map<std::string, std::vector<std::string>> dims_;  // dimension key -> elements
    std::map<std::string, std::string> mapsTo_;             // dimension key -> dimension key
    std::map<std::string, std::string> elements_;           // element key -> its spelling
    std::map<std::string, std::vector<std::string>> varDims_;  // arrayed variable key -> dimension keys
};

// Cases are tried in order. A trailing "!" means the whole dimension, so bindings are ignored. "*"
// takes the variable's own dimension at pos. A dimension name takes the element bound to it, then
// the element at the same place in a mapped dimension, then a bound element that belongs to it;
// otherwise it stays free. An element name gives its spelling, and a number n gives the n-th
// element of the variable's dimension at pos. With the binding region=North, "region" gives
// "North", while "region!" leaves region free.
std::string Flattener::resolve(const std::string& subIn, const std::string& var, std::size_t pos,
                               const std::vector<Binding>& b, std::string& freeDim) const {
    std::string sub = subIn;
    bool whole = false;
    if (!sub.empty() && sub.back() == '!') {
        sub.pop_back();
        whole = true;
    }
    const auto vd = varDims_.find(nameKey(var));
    if (sub == "*") {
        if (vd == varDims_.end() || pos >= vd->second.size()) throw Failure{"'*' names no dimension of '" + var + "'"};
        freeDim = vd->second[pos];
        return {};
    }
    const std::string key = nameKey(sub);
    if (dims_.count(key)) {
        if (!whole) {
            for (const auto& x : b)
                if (x.dim == key) return x.element;
            // Dimensions mapped onto each other: the element at the same place.
            for (const auto& x : b) {
                if (x.dim.empty()) continue;
                // A mapping counts in either direction.
                const bool mapped = (mapsTo_.count(x.dim) && mapsTo_.at(x.dim) == key) ||
                                    (mapsTo_.count(key) && mapsTo_.at(key) == x.dim);
                if (!mapped) continue;
                const auto& from = dims_.at(x.dim);
                const auto& to = dims_.at(key);
                const auto at = std::find_if(from.begin(), from.end(),
                                             [&](const std::string& e) { return nameKey(e) == nameKey(x.element); });
                // The dimensions must have the same size; the place is looked up by key in the
                // bound dimension.
                if (from.size() == to.size() && at != from.end()) return to[static_cast<std::size_t>(at - from.begin())];
            }
            // This covers a subscript naming a dimension whose elements include the bound one, for
            // example "subregion" holding North while the left side binds North through "region".
            for (const auto& x : b)
                if (inDim(key, x.element)) return spelled(x.element);
        }
        freeDim = key;
        return {};
    }
    // A name that is both a dimension and an element is handled as a dimension above.
    if (elements_.count(key)) return spelled(sub);
    // A number: the element at that place (XMILE counts from 1).
    char* end = nullptr;
    // end must reach the string's end, so only whole numbers count. "1" gives the first element; 0
    // or a number past the last element falls through to the error.
    const long n = std::strtol(sub.c_str(), &end, 10);
    if (end && *end == 0 && vd != varDims_.end() && pos < vd->second.size()) {
        const auto& els = dims_.at(vd->second[pos]);
        if (n >= 1 && static_cast<std::size_t>(n) <= els.size()) return els[static_cast<std::size_t>(n - 1)];
    }
    throw Failure{"the subscript '" + displayName(sub) + "' of '" + displayName(var) + "' is neither a dimension nor an element"};
}

// Collects the dimension keys an expression leaves open, in first-seen order and without repeats.
// Unsubscripted arrays give their dimensions that neither fixed nor any binding covers, and
// subscripted references give what resolve leaves free and fixed does not hold. Other nodes are
// searched through their args.
void Flattener::freeDims(const ExprPtr& e, const std::vector<Binding>& b, const std::map<std::string, std::string>& fixed,
                         std::vector<std::string>& out) const {
    if (!e) return;
    if (e->kind == Expr::Kind::Name) {
        const auto vd = varDims_.find(nameKey(e->text));
        if (e->args.empty()) {
            // A whole array named without subscripts (XMILE): its dimensions not fixed yet.
            if (vd == varDims_.end()) return;
            for (const auto& d : vd->second) {
                bool bound = fixed.count(d) > 0;
                for (const auto& x : b) bound = bound || x.dim == d || inDim(d, x.element);
                if (!bound && std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
            }
            return;
        }
        for (std::size_t i = 0; i < e->args.size(); ++i) {
            const std::string& sub = e->args[i]->text;
            std::string freeDim;
            const std::string el = resolve(sub, e->text, i, b, freeDim);
            if (el.empty() && !fixed.count(freeDim) && std::find(out.begin(), out.end(), freeDim) == out.end())
                out.push_back(freeDim);
        }
        return;
    }
    for (const auto& a : e->args) freeDims(a, b, fixed, out);
}

// Expands arg once for each combination of its free dimensions' elements, the first free dimension
// slowest, then folds the copies: SUM and MEAN with +, PROD with *, VMIN and MIN into nested MIN
// calls, and VMAX and MAX into nested MAX calls. For example, SUM(x[region!]) with region {N,S}
// gives x[N] + x[S]. With no free dimension there is a single copy.
ExprPtr Flattener::reduce(const std::string& f, const ExprPtr& arg, const std::vector<Binding>& b,
                          const std::map<std::string, std::string>& fixed) {
    std::vector<std::string> free;
    freeDims(arg, b, fixed, free);
    std::vector<ExprPtr> items;
    std::function<void(std::size_t, std::map<std::string, std::string>&)> each =
        [&](std::size_t k, std::map<std::string, std::string>& fx) {
            if (k == free.size()) {
                items.push_back(substitute(arg, b, fx));
                return;
            }
            for (const auto& el : dims_.at(free[k])) {
                fx[free[k]] = el;
                each(k + 1, fx);
            }
            // The loop only overwrites this dimension's entry, so erasing it hands fx back to the
            // shallower level as it was given.
            fx.erase(free[k]);
        };
    std::map<std::string, std::string> fx = fixed;
    each(0, fx);
    // SIZE needs only the count, so it returns even over an empty dimension.
    if (f == "SIZE") return Expr::number_(static_cast<double>(items.size()));
    // Any other reduction over no elements, such as one over an empty dimension, throws.
    if (items.empty()) throw Failure{f + " over no elements"};
    ExprPtr r = items.front();
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (f == "SUM" || f == "MEAN") r = Expr::binary("+", r, items[i]);
        else if (f == "PROD") r = Expr::binary("*", r, items[i]);
        else r = Expr::call(f == "VMIN" || f == "MIN" ? "MIN" : "MAX", {r, items[i]});
    }
    // MEAN divides the sum by the count: three elements give (a+b+c)/3.
    if (f == "MEAN") r = Expr::binary("/", r, Expr::number_(static_cast<double>(items.size())));
    return r;
}

// Returns the tree with each array reference replaced by a Name for its instance and each
// reduction expanded. Nodes without args are returned as they are rather than copied. fixed holds
// the dimension elements chosen by an enclosing reduce.
ExprPtr Flattener::substitute(const ExprPtr& e, const std::vector<Binding>& b,
                              const std::map<std::string, std::string>& fixed) {
    if (!e) return e;
    if (e->kind == Expr::Kind::Name) {
        const auto vd = varDims_.find(nameKey(e->text));
        // Names of scalar variables pass through unchanged.
        if (e->args.empty() && vd == varDims_.end()) return e;
        std::vector<std::string> els;
        // An array named without subscripts gets one element per dimension of its variable.
        const std::size_t n = e->args.empty() ? vd->second.size() : e->args.size();
        for (std::size_t i = 0; i < n; ++i) {
            std::string freeDim;
            std::string el = e->args.empty() ? std::string() : resolve(e->args[i]->text, e->text, i, b, freeDim);
            if (e->args.empty()) {
                // Named without subscripts (XMILE): its dimensions as the left side fixes them.
                freeDim = vd->second[i];
                for (const auto& x : b)
                    if (x.dim == freeDim || inDim(freeDim, x.element)) el = spelled(x.element);
            }
            // A dimension still open here must be fixed by an enclosing reduction; otherwise the
            // variable is refused.
            if (el.empty()) {
                const auto it = fixed.find(freeDim);
                if (it == fixed.end())
                    throw Failure{"'" + displayName(e->text) + "' is used over the whole dimension '" + freeDim +
                                  "' where one value is expected"};
                el = it->second;
            }
            els.push_back(el);
        }
        if (vd == varDims_.end())
            throw Failure{"'" + displayName(e->text) + "' is used with subscripts but is no array"};
        return Expr::name(instance(e->text, els));
    }
    if (e->kind == Expr::Kind::Call) {
        const std::string f = upperKey(e->text);
        static const std::set<std::string> reductions{"SUM", "PROD", "VMIN", "VMAX", "MEAN", "SIZE"};
        // Reductions take one argument; MIN and MAX count as reductions only with one argument and
        // stay ordinary calls otherwise.
        if ((reductions.count(f) || ((f == "MIN" || f == "MAX") && e->args.size() == 1)) && e->args.size() == 1)
            return reduce(f, e->args[0], b, fixed);
        // ELMCOUNT(dim) becomes the dimension's element count as a number.
        if (f == "ELMCOUNT" && e->args.size() == 1 && e->args[0]->kind == Expr::Kind::Name && dim(e->args[0]->text))
            return Expr::number_(static_cast<double>(dim(e->args[0]->text)->size()));
    }
    if (e->args.empty()) return e;
    // A shallow copy of the node, whose args are then replaced one by one.
    auto c = std::make_shared<Expr>(*e);
    for (auto& a : c->args) a = substitute(a, b, fixed);
    return c;
}

void Flattener::run() {
    // A model with no dimensions and no subscripted variables is left untouched, without the
    // warning added at the end.
    bool any = !m_.dimensions.empty();
    for (const auto& v : m_.variables) any = any || !v.subscripts.empty();
    if (!any) return;
    // Dimensions: elements that name another dimension stand for its elements.
    for (const auto& d : m_.dimensions) dims_[nameKey(d.name)] = d.elements;
    // Up to 8 rounds replace elements that name another dimension with that dimension's elements,
    // so nested dimensions up to that depth expand. For example, with all={north,south} and
    // north={a,b}, all becomes {a,b,south}. A dimension that names itself is left as it is.
    for (int round = 0; round < 8; ++round)
        for (auto& [key, els] : dims_) {
            std::vector<std::string> out;
            for (const auto& e : els) {
                const auto it = dims_.find(nameKey(e));
                if (it != dims_.end() && it->first != key) out.insert(out.end(), it->second.begin(), it->second.end());
                else out.push_back(e);
            }
            els = out;
        }
    for (const auto& d : m_.dimensions) {
        if (!d.mapsTo.empty()) mapsTo_[nameKey(d.name)] = nameKey(d.mapsTo);
        // An empty dimension is refused, but its entry stays in dims_.
        if (dims_[nameKey(d.name)].empty())
            m_.problems.push_back({Problem::Severity::Refusal, "arrays", displayName(d.name), d.location,
                                   "the dimension '" + displayName(d.name) + "' has no elements"});
    }
    // emplace keeps the first spelling seen for a key; dims_ iterates in key order, so the
    // dimension whose key sorts first decides the spelling.
    for (const auto& [key, els] : dims_)
        for (const auto& e : els) elements_.emplace(nameKey(e), e);
    // The dimensions of each arrayed variable, from its first definition.
    for (const auto& v : m_.variables) {
        // Later definitions of the same variable reuse the dimensions of the first. An element
        // subscript maps to the first dimension, in model order, that holds it; when none holds it
        // the key stays empty.
        if (v.subscripts.empty() || varDims_.count(nameKey(v.name))) continue;
        std::vector<std::string> ds;
        for (const auto& s : v.subscripts) {
            const std::string k = nameKey(s);
            if (dims_.count(k)) {
                ds.push_back(k);
                continue;
            }
            std::string found;
            for (const auto& d : m_.dimensions)
                if (found.empty() && inDim(nameKey(d.name), s)) found = nameKey(d.name);
            ds.push_back(found);
        }
        varDims_[nameKey(v.name)] = ds;
    }
    // The rewritten list is built fresh, so refused variables are left out of it.
    std::vector<Variable> out;
    for (const auto& v : m_.variables) {
        try {
            // Scalar variables keep their names, but their equations are still substituted so that
            // reductions over arrays expand.
            if (v.subscripts.empty()) {
                Variable c = v;
                c.eqn = substitute(v.eqn, {}, {});
                c.rate = substitute(v.rate, {}, {});
                out.push_back(std::move(c));
                continue;
            }
            // Every combination of the left side's elements, the last subscript fastest.
            std::vector<std::vector<Binding>> tuples{{}};
            for (const auto& s : v.subscripts) {
                const std::string k = nameKey(s);
                std::vector<Binding> choices;
                if (const auto* els = dim(s)) {
                    for (const auto& e : *els) choices.push_back({k, e});
                } else if (elements_.count(k)) {
                    choices.push_back({"", spelled(s)});
                } else {
                    throw Failure{"the subscript '" + displayName(s) + "' is neither a dimension nor an element"};
                }
                std::vector<std::vector<Binding>> next;
                for (const auto& t : tuples)
                    for (const auto& c : choices) {
                        next.push_back(t);
                        next.back().push_back(c);
                    }
                tuples = std::move(next);
                // The cap is checked after each subscript is added.
                if (tuples.size() > 100000) throw Failure{"the array is too large"};
            }
            // A list of values must match the element count; values[i] goes to the i-th
            // combination in this order.
            if (!v.values.empty() && v.values.size() != tuples.size())
                throw Failure{"the list gives " + std::to_string(v.values.size()) + " values for " +
                              std::to_string(tuples.size()) + " elements"};
            for (std::size_t i = 0; i < tuples.size(); ++i) {
                const auto& t = tuples[i];
                std::vector<std::string> els;
                for (const auto& x : t) els.push_back(x.element);
                Variable c = v;
                c.name = instance(v.name, els);
                c.subscripts.clear();
                c.values.clear();
                c.eqn = v.values.empty() ? substitute(v.eqn, t, {}) : Expr::number_(v.values[i]);
                c.rate = substitute(v.rate, t, {});
                // Each arrayed flow of a stock becomes the instance that matches this element,
                // found through a binding of the same dimension or one whose element lies in it.
                // Scalar flow names stay as they are.
                for (auto* flows : {&c.inflows, &c.outflows})
                    for (auto& f : *flows) {
                        const auto fd = varDims_.find(nameKey(f));
                        if (fd == varDims_.end()) continue;
                        std::vector<std::string> fe;
                        for (const auto& d : fd->second)
                            for (const auto& x : t)
                                if (x.dim == d || inDim(d, x.element)) {
                                    fe.push_back(spelled(x.element));
                                    break;
                                }
                        if (fe.size() != fd->second.size())
                            throw Failure{"the flow '" + displayName(f) + "' has other dimensions than the stock"};
                        f = instance(f, fe);
                    }
                // Instances after the first are shifted by 12 times their index in both x and y:
                // the third (i=2) moves by 24.
                if (c.position && i > 0) c.position = Point{c.position->x + 12.0 * static_cast<double>(i), c.position->y + 12.0 * static_cast<double>(i)};
                out.push_back(std::move(c));
            }
        } catch (const Failure& f) {
            // Only this variable is refused; instances of it already added to out before the
            // failure stay.
            m_.problems.push_back({Problem::Severity::Refusal, "arrays", displayName(v.name), v.location, f.text});
        }
    }
    // The warning is added whenever arrays are present, even when every arrayed variable was
    // refused.
    m_.variables = std::move(out);
    m_.problems.push_back({Problem::Severity::Warning, "arrays", "", "dimensions",
                           "arrays are flattened into one variable per element, named 'name[element,...]'"});
}

}  // namespace

// Rewrites the model in place; problems are appended to model.problems rather than thrown.
void flattenArrays(ModelDescription& model) { Flattener(model).run(); }

}  // namespace quelta::interchange
