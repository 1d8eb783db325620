/*
 * Turns equation text into Expr trees with a recursive-descent Parser that always holds one token
 * of lookahead in tok_. The constructor reads the first token, each parse level consumes tokens
 * through next(), and parseAll checks that the whole text was used. Precedence runs from lowest to
 * highest: or, and, not, equality, relation, sum, product, unary sign or not, power, and primary.
 * The Dialect decides four things: whether XMILE words act as operators, whether {...} is skipped,
 * whether digits followed by letters start a name, and whether a parenthesized argument may be an
 * inline lookup table.
 */
#include "interchange/expression_parser.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace quelta::interchange {

// Each factory builds a fresh shared node of one kind: text holds the operator, name or function,
// and args holds the operands in order.
ExprPtr Expr::number_(double v) {
    auto e = std::make_shared<Expr>();
    e->kind = Kind::Number;
    e->number = v;
    return e;
}
ExprPtr Expr::name(std::string n) {
    auto e = std::make_shared<Expr>();
    e->kind = Kind::Name;
    e->text = std::move(n);
    return e;
}
ExprPtr Expr::unary(std::string op, ExprPtr a) {
    auto e = std::make_shared<Expr>();
    e->kind = Kind::Unary;
    e->text = std::move(op);
    e->args = {std::move(a)};
    return e;
}
ExprPtr Expr::binary(std::string op, ExprPtr a, ExprPtr b) {
    auto e = std::make_shared<Expr>();
    e->kind = Kind::Binary;
    e->text = std::move(op);
    e->args = {std::move(a), std::move(b)};
    return e;
}
ExprPtr Expr::call(std::string f, std::vector<ExprPtr> args) {
    auto e = std::make_shared<Expr>();
    e->kind = Kind::Call;
    e->text = std::move(f);
    e->args = std::move(args);
    return e;
}
// An If node has no text; its args are the condition, the then branch and the else branch, in that
// order.
ExprPtr Expr::ifThenElse(ExprPtr c, ExprPtr a, ExprPtr b) {
    auto e = std::make_shared<Expr>();
    e->kind = Kind::If;
    e->args = {std::move(c), std::move(a), std::move(b)};
    return e;
}

// A key for comparing names: quotes are dropped, letters are lowered, and each run of blanks,
// underscores, tabs, line breaks or literal "\n" pairs becomes one underscore. For example
// "\"Birth  Rate\"" gives "birth_rate" and "_a_ b" gives "a_b".
std::string nameKey(const std::string& name) {
    std::string out;
    bool gap = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '"') continue;
        // This is the two characters backslash and n in the text, not a line break; the n is
        // skipped too.
        if (c == '\\' && i + 1 < name.size() && name[i + 1] == 'n') {
            gap = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '_' || c == '\t' || c == '\n' || c == '\r') {
            gap = true;
            continue;
        }
        // The underscore is written only before the next kept character, so leading and trailing
        // gaps leave none: "a " gives "a".
        if (gap && !out.empty()) out += '_';
        gap = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Collapses gaps the same way but to one space, keeps case and underscores, and strips one pair of
// enclosing quotes only after collapsing. For example "\"Birth\\nRate\"" gives "Birth Rate".
std::string displayName(const std::string& name) {
    std::string out;
    bool gap = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\\' && i + 1 < name.size() && name[i + 1] == 'n') {
            gap = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out += ' ';
        gap = false;
        out += c;
    }
    if (out.size() >= 2 && out.front() == '"' && out.back() == '"') out = out.substr(1, out.size() - 2);
    return out;
}

namespace {

// One token of lookahead. For a Number, number holds the value and text the digits read. quoted
// marks a name read between double quotes, which parsePrimary then does not upper-case when it is
// used as a function name.
struct Token {
    enum class Kind { End, Number, Name, Op, LParen, RParen, Comma, LBracket, RBracket };
    Kind kind = Kind::End;
    std::string text;  // operator in lower case, or the name as written
    double number = 0;
    bool quoted = false;
};

// An ASCII upper-case copy, used to compare keywords without regard to case.
std::string upperWord(const std::string& s) {
    std::string out;
    for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Bytes a name word may hold; every byte from 0x80 up counts, so multibyte characters stay inside
// names. Because '.', '!' and '&' are here, "a.b" and "dim!" read as single words, even though '!'
// and '&' at the start of a token are taken as operators first.
bool isNameChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c == '.' || c == '\'' || c == '&' || c == '#' || c == '%' ||
           c == '?' || c == '@' || c == '!' || c >= 0x80;
}

class Parser {
public:
    // Reading the first token here makes tok_ valid before any parse method runs. s_ only refers
    // to the caller's text, so that text must outlive the Parser.
    Parser(const std::string& text, Dialect d) : s_(text), d_(d) { next(); }

    // Anything left after the top-level expression, such as a stray ')', is an error.
    ExprPtr parseAll() {
        ExprPtr e = parseOr();
        if (tok_.kind != Token::Kind::End) throw ParseError("unexpected '" + tok_.text + "'");
        return e;
    }

private:
    // Only XMILE treats these words as operators. In .mdl they stay part of names, so "IF THEN
    // ELSE(" reads as one name and becomes the call "IF_THEN_ELSE".
    bool isWordOp(const std::string& upper) const {
        if (d_ == Dialect::Xmile)
            return upper == "AND" || upper == "OR" || upper == "NOT" || upper == "MOD" || upper == "IF" ||
                   upper == "THEN" || upper == "ELSE";
        return false;
    }

    // Skips whitespace, a backslash followed by a line break (a continued line), and in XMILE a
    // {...} comment.
    void skipBlanks() {
        while (p_ < s_.size()) {
            const unsigned char c = static_cast<unsigned char>(s_[p_]);
            if (std::isspace(c)) {
                ++p_;
            } else if (c == '{' && d_ == Dialect::Xmile) {  // comments of some XMILE writers
                const auto e = s_.find('}', p_);
                // An unclosed brace swallows the rest of the text.
                p_ = e == std::string::npos ? s_.size() : e + 1;
            } else if (c == '\\' && p_ + 1 < s_.size() && (s_[p_ + 1] == '\n' || s_[p_ + 1] == '\r')) {
                p_ += 2;
            } else {
                break;
            }
        }
    }

    // One word of a name (no blanks), or empty.
    std::string word() {
        const std::size_t b = p_;
        while (p_ < s_.size() && isNameChar(static_cast<unsigned char>(s_[p_]))) ++p_;
        return s_.substr(b, p_ - b);
    }

    // Reads one token at p_ into tok_. Resetting tok_ first keeps quoted and number from the
    // previous token from carrying over; at the end of the text the token stays End.
    void next() {
        skipBlanks();
        tok_ = Token{};
        if (p_ >= s_.size()) return;
        const char c = s_[p_];
        // Makes an operator token with text t and moves past its n characters.
        auto op = [&](const char* t, std::size_t n) {
            tok_.kind = Token::Kind::Op;
            tok_.text = t;
            p_ += n;
        };
        // A number starts with a digit, or with a dot followed by a digit. Digits and dots are
        // gathered loosely and checked by from_chars below. The exponent is taken only when digits
        // follow it, so in "2e" the 'e' is left for the next token.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && p_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_ + 1])))) {
            const std::size_t start = p_;
            std::size_t e = p_;
            while (e < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[e])) || s_[e] == '.')) ++e;
            if (e < s_.size() && (s_[e] == 'e' || s_[e] == 'E')) {
                std::size_t f = e + 1;
                if (f < s_.size() && (s_[f] == '+' || s_[f] == '-')) ++f;
                if (f < s_.size() && std::isdigit(static_cast<unsigned char>(s_[f]))) {
                    while (f < s_.size() && std::isdigit(static_cast<unsigned char>(s_[f]))) ++f;
                    e = f;
                }
            }
            std::string t = s_.substr(p_, e - p_);
            // ".5" becomes "0.5", both for the conversion and as the token's text.
            if (!t.empty() && t[0] == '.') t = "0" + t;
            double v = 0;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            // The conversion must use the whole text, so "1.2.3" stops at the second dot and
            // throws.
            if (r.ec != std::errc() || r.ptr != t.data() + t.size()) throw ParseError("bad number '" + t + "'");
            p_ = e;
            // A number directly followed by letters is part of a name (".mdl" names may start with digits).
            if (p_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[p_])) && d_ == Dialect::Mdl) {
                p_ = start;
                readName();
                return;
            }
            tok_.kind = Token::Kind::Number;
            tok_.number = v;
            tok_.text = t;
            return;
        }
        switch (c) {
            case '(': tok_.kind = Token::Kind::LParen; tok_.text = "("; ++p_; return;
            case ')': tok_.kind = Token::Kind::RParen; tok_.text = ")"; ++p_; return;
            case ',': tok_.kind = Token::Kind::Comma; tok_.text = ","; ++p_; return;
            case '[': tok_.kind = Token::Kind::LBracket; tok_.text = "["; ++p_; return;
            case ']': tok_.kind = Token::Kind::RBracket; tok_.text = "]"; ++p_; return;
            case '+': op("+", 1); return;
            case '-': op("-", 1); return;
            case '*': op("*", 1); return;
            case '/': op("/", 1); return;
            case '^': op("^", 1); return;
            // Both "=" and "==" give "=".
            case '=': op("=", p_ + 1 < s_.size() && s_[p_ + 1] == '=' ? 2 : 1); return;
            case '<':
                if (p_ + 1 < s_.size() && s_[p_ + 1] == '>') return op("<>", 2);
                if (p_ + 1 < s_.size() && s_[p_ + 1] == '=') return op("<=", 2);
                return op("<", 1);
            case '>':
                if (p_ + 1 < s_.size() && s_[p_ + 1] == '=') return op(">=", 2);
                return op(">", 1);
            // A lone '!' is "not", and "!=" becomes "<>". Because this switch runs before
            // isNameChar, a '!' that starts a token is always an operator.
            case '!':
                if (p_ + 1 < s_.size() && s_[p_ + 1] == '=') return op("<>", 2);
                return op("not", 1);
            // A single '&' breaks out and then starts a name through isNameChar; a single '|' is
            // not a name character, so it ends in "unexpected character".
            case '&':
                if (p_ + 1 < s_.size() && s_[p_ + 1] == '&') return op("and", 2);
                break;
            case '|':
                if (p_ + 1 < s_.size() && s_[p_ + 1] == '|') return op("or", 2);
                break;
            // .mdl colon words: the text up to the next colon is upper-cased. AND, OR and NOT give
            // the same operator tokens as the XMILE words, and NA gives the number -1e38 with the
            // text ":NA:". Any other colon, including a lone one, throws.
            case ':': {
                const auto e = s_.find(':', p_ + 1);
                if (e != std::string::npos) {
                    const std::string w = upperWord(s_.substr(p_ + 1, e - p_ - 1));
                    if (w == "AND" || w == "OR" || w == "NOT") {
                        p_ = e + 1;
                        tok_.kind = Token::Kind::Op;
                        tok_.text = w == "AND" ? "and" : w == "OR" ? "or" : "not";
                        return;
                    }
                    if (w == "NA") {
                        p_ = e + 1;
                        tok_.kind = Token::Kind::Number;
                        tok_.number = -1e38;
                        tok_.text = ":NA:";
                        return;
                    }
                }
                throw ParseError("unexpected ':'");
            }
            // A backslash skips the character after it, so \" does not end the name; the escape
            // itself stays in the text, and the quotes are left out. A backslash at the very end
            // jumps past the text and ends in "unclosed quoted name".
            case '"': {
                std::size_t e = p_ + 1;
                while (e < s_.size() && s_[e] != '"') e += s_[e] == '\\' ? 2 : 1;
                if (e >= s_.size()) throw ParseError("unclosed quoted name");
                tok_.kind = Token::Kind::Name;
                tok_.text = s_.substr(p_ + 1, e - p_ - 1);
                tok_.quoted = true;
                p_ = e + 1;
                return;
            }
            default: break;
        }
        if (isNameChar(static_cast<unsigned char>(c))) {
            readName();
            return;
        }
        throw ParseError(std::string("unexpected character '") + c + "'");
    }

    // A name of one or more words separated by blanks; a keyword word ends it.
    void readName() {
        // The first word decides the token: in XMILE a keyword becomes an operator. Otherwise
        // further words are joined with one space each, across blanks and continued lines, and a
        // keyword word ends the name. For example, in XMILE "birth rate AND x" gives the name
        // "birth rate" followed by the operator and.
        std::string name = word();
        if (name.empty()) throw ParseError("unexpected character");
        if (isWordOp(upperWord(name))) {
            const std::string u = upperWord(name);
            tok_.kind = Token::Kind::Op;
            tok_.text = u == "AND" ? "and" : u == "OR" ? "or" : u == "NOT" ? "not" : u == "MOD" ? "mod"
                      : u == "IF" ? "if" : u == "THEN" ? "then" : "else";
            return;
        }
        while (true) {
            const std::size_t save = p_;
            std::size_t q = p_;
            while (q < s_.size() && (s_[q] == ' ' || s_[q] == '\t' || s_[q] == '\n' || s_[q] == '\r' ||
                                     (s_[q] == '\\' && q + 1 < s_.size() && (s_[q + 1] == '\n' || s_[q + 1] == '\r'))))
                q += s_[q] == '\\' ? 2 : 1;
            // A joined word needs at least one blank before it and a name character after the
            // blanks; otherwise the blanks are left for skipBlanks, so in "a(" the name is just
            // "a".
            if (q == p_ || q >= s_.size() || !isNameChar(static_cast<unsigned char>(s_[q]))) break;
            p_ = q;
            const std::string w = word();
            if (w.empty() || isWordOp(upperWord(w))) {
                // Going back to before the blanks lets the keyword be read as the next token.
                p_ = save;
                break;
            }
            name += ' ' + w;
        }
        tok_.kind = Token::Kind::Name;
        tok_.text = name;
    }

    bool isOp(const char* t) const { return tok_.kind == Token::Kind::Op && tok_.text == t; }

    // This loop and the ones below build left-associative chains, so "a-b-c" becomes (a-b)-c.
    ExprPtr parseOr() {
        ExprPtr e = parseAnd();
        while (isOp("or")) {
            next();
            e = Expr::binary("or", e, parseAnd());
        }
        return e;
    }
    ExprPtr parseAnd() {
        ExprPtr e = parseNot();
        while (isOp("and")) {
            next();
            e = Expr::binary("and", e, parseNot());
        }
        return e;
    }
    // not binds more loosely than the comparisons: "not a = b" becomes not (a = b).
    ExprPtr parseNot() {
        if (isOp("not")) {
            next();
            return Expr::unary("not", parseNot());
        }
        return parseEquality();
    }
    // Equality binds more loosely than order, so "a<b = c<d" becomes (a<b) = (c<d).
    ExprPtr parseEquality() {
        ExprPtr e = parseRelation();
        while (isOp("=") || isOp("<>")) {
            const std::string op = tok_.text;
            next();
            e = Expr::binary(op, e, parseRelation());
        }
        return e;
    }
    ExprPtr parseRelation() {
        ExprPtr e = parseSum();
        while (isOp("<") || isOp(">") || isOp("<=") || isOp(">=")) {
            const std::string op = tok_.text;
            next();
            e = Expr::binary(op, e, parseSum());
        }
        return e;
    }
    ExprPtr parseSum() {
        ExprPtr e = parseProduct();
        while (isOp("+") || isOp("-")) {
            const std::string op = tok_.text;
            next();
            e = Expr::binary(op, e, parseProduct());
        }
        return e;
    }
    ExprPtr parseProduct() {
        ExprPtr e = parseUnary();
        while (isOp("*") || isOp("/") || isOp("mod")) {
            const std::string op = tok_.text;
            next();
            e = Expr::binary(op, e, parseUnary());
        }
        return e;
    }
    // A unary "+" is dropped and a unary "-" becomes a node. Because the base of a power comes
    // from parsePrimary, "-2^2" becomes -(2^2).
    ExprPtr parseUnary() {
        if (isOp("-") || isOp("+")) {
            const std::string op = tok_.text;
            next();
            ExprPtr a = parseUnary();
            return op == "+" ? a : Expr::unary("-", a);
        }
        // not is also taken at this level, so "a * not b" parses.
        if (isOp("not")) {
            next();
            return Expr::unary("not", parseUnary());
        }
        return parsePower();
    }
    // Because the exponent goes through parseUnary and then back into parsePower, "2^3^2" becomes
    // 2^(3^2) and "2^-1" is allowed.
    ExprPtr parsePower() {
        ExprPtr base = parsePrimary();
        if (isOp("^")) {
            next();
            return Expr::binary("^", base, parseUnary());  // right-associative
        }
        return base;
    }

    // The subscripts of a reference, after its "[": names (with a "!" or "*"
    // for a whole dimension) separated by commas, up to "]".
    std::vector<ExprPtr> subscripts() {
        const auto close = s_.find(']', p_);
        if (close == std::string::npos) throw ParseError("']' expected");
        std::vector<ExprPtr> out;
        std::size_t b = p_;
        // i runs up to close itself so the piece before ']' is emitted too; an empty piece, as in
        // "[a,]", throws.
        for (std::size_t i = p_; i <= close; ++i) {
            if (i < close && s_[i] != ',') continue;
            std::string sub;
            for (std::size_t k = b; k < i; ++k)
                if (s_[k] != '\\' && s_[k] != '\n' && s_[k] != '\r') sub += s_[k];
            const auto f = sub.find_first_not_of(" \t");
            if (f == std::string::npos) throw ParseError("an empty subscript");
            sub = sub.substr(f, sub.find_last_not_of(" \t") - f + 1);
            if (sub.size() >= 2 && sub.front() == '"' && sub.back() == '"') sub = sub.substr(1, sub.size() - 2);
            out.push_back(Expr::name(sub));
            b = i + 1;
        }
        // Tokenizing resumes right after the ']'.
        p_ = close + 1;
        next();
        return out;
    }

    // Entered with tok_ on '('. "()" gives no arguments, commas separate them, and anything other
    // than ',' or ')' after an argument throws.
    std::vector<ExprPtr> arguments() {
        std::vector<ExprPtr> args;
        next();  // (
        if (tok_.kind == Token::Kind::RParen) {
            next();
            return args;
        }
        while (true) {
            args.push_back(parseArgument());
            if (tok_.kind == Token::Kind::Comma) {
                next();
                continue;
            }
            if (tok_.kind != Token::Kind::RParen) throw ParseError("')' expected");
            next();
            return args;
        }
    }

    // An argument may be an inline lookup table (WITH LOOKUP's second argument).
    ExprPtr parseArgument() {
        // In .mdl, when the '(' just consumed is followed by '[' or '(', the text up to its
        // matching ')' is read as a table of points. Parentheses are counted from depth 1, and the
        // closing one is left out of body. If they never balance, the argument is parsed as an
        // ordinary expression. An argument that begins with "((" also takes this path.
        if (tok_.kind == Token::Kind::LParen && d_ == Dialect::Mdl) {
            // Look ahead for "([" or "((": a table of points.
            std::size_t q = p_;
            while (q < s_.size() && std::isspace(static_cast<unsigned char>(s_[q]))) ++q;
            if (q < s_.size() && (s_[q] == '[' || s_[q] == '(')) {
                int depth = 1;
                std::size_t e = q;
                for (; e < s_.size() && depth > 0; ++e) {
                    if (s_[e] == '(') ++depth;
                    if (s_[e] == ')') --depth;
                }
                if (depth == 0) {
                    const std::string body = s_.substr(q, e - 1 - q);
                    auto t = std::make_shared<Expr>();
                    t->kind = Expr::Kind::Lookup;
                    t->table = parseMdlLookupPoints(body);
                    // e already points just past the closing ')', so the next token comes after
                    // the table.
                    p_ = e;
                    next();
                    return t;
                }
            }
        }
        return parseOr();
    }

    ExprPtr parsePrimary() {
        switch (tok_.kind) {
            case Token::Kind::Number: {
                const double v = tok_.number;
                next();
                return Expr::number_(v);
            }
            case Token::Kind::LParen: {
                next();
                ExprPtr e = parseOr();
                if (tok_.kind != Token::Kind::RParen) throw ParseError("')' expected");
                next();
                return e;
            }
            // A name followed by '[' is a subscripted reference, with its subscripts as args. A
            // name followed by '(' is a call: unquoted names are upper-cased with blanks turned
            // into underscores, so "With Lookup(" gives "WITH_LOOKUP", while quoted names keep
            // their text.
            case Token::Kind::Name: {
                const std::string name = tok_.text;
                const bool quoted = tok_.quoted;
                next();
                if (tok_.kind == Token::Kind::LBracket) {
                    ExprPtr ref = Expr::name(name);
                    ref->args = subscripts();
                    return ref;
                }
                if (tok_.kind == Token::Kind::LParen && !quoted) {
                    std::string f;
                    for (char c : name) f += c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    return Expr::call(f, arguments());
                }
                if (tok_.kind == Token::Kind::LParen && quoted) return Expr::call(name, arguments());
                return Expr::name(name);
            }
            case Token::Kind::Op:
                // XMILE IF/THEN/ELSE. Each branch is parsed at the lowest level, so the else
                // branch reaches as far as parseOr goes: "IF c THEN 1 ELSE 2 + 3" has 2 + 3 as its
                // else branch.
                if (tok_.text == "if") {
                    next();
                    ExprPtr c = parseOr();
                    if (!isOp("then")) throw ParseError("THEN expected");
                    next();
                    ExprPtr a = parseOr();
                    if (!isOp("else")) throw ParseError("ELSE expected");
                    next();
                    ExprPtr b = parseOr();
                    return Expr::ifThenElse(c, a, b);
                }
                throw ParseError("unexpected '" + tok_.text + "'");
            // A '[' with no name before it.
            case Token::Kind::LBracket: throw ParseError("subscripts");
            case Token::Kind::End: throw ParseError("the equation ends early");
            default: throw ParseError("unexpected '" + tok_.text + "'");
        }
    }

    // s_ is the caller's text, p_ is the next unread byte, and tok_ is the current lookahead.
    const std::string& s_;
    Dialect d_;
    std::size_t p_ = 0;
    Token tok_;
};

}  // namespace

ExprPtr parseExpression(const std::string& text, Dialect dialect) {
    // Text that holds only blanks is refused before a Parser is made; each call uses a fresh
    // Parser.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw ParseError("empty equation");
    return Parser(text, dialect).parseAll();
}

// skip treats backslashes as blanks, so continued lines need no special handling. An optional
// leading "[...]" range is skipped up to the first ']' together with one comma after it, and what
// follows is read in one of two forms.
GraphicalFunction parseMdlLookupPoints(const std::string& text) {
    GraphicalFunction gf;
    std::size_t p = 0;
    auto skip = [&] {
        while (p < text.size() && (std::isspace(static_cast<unsigned char>(text[p])) || text[p] == '\\')) ++p;
    };
    // Signs, which may stand apart from the digits, are folded first, each '-' flipping the
    // result: "- 1" gives -1 and "--2" gives 2. strtod then reads the rest.
    auto number = [&] {
        skip();
        // A sign may stand apart from its digits ("- 1").
        double sign = 1;
        while (p < text.size() && (text[p] == '-' || text[p] == '+')) {
            if (text[p] == '-') sign = -sign;
            ++p;
            skip();
        }
        const char* b = text.c_str() + p;
        char* e = nullptr;
        const double v = std::strtod(b, &e);
        if (e == b) throw ParseError("bad lookup point");
        p += static_cast<std::size_t>(e - b);
        skip();
        return sign * v;
    };
    auto expect = [&](char c) {
        skip();
        if (p >= text.size() || text[p] != c) throw ParseError(std::string("'") + c + "' expected in a lookup");
        ++p;
        skip();
    };
    skip();
    if (p < text.size() && text[p] == '[') {
        const auto e = text.find(']', p);
        if (e == std::string::npos) throw ParseError("unclosed lookup range");
        p = e + 1;
        skip();
        if (p < text.size() && text[p] == ',') ++p;
    }
    skip();
    // Either pairs "(x,y),(x,y)" or two lists "x1,x2,...,y1,y2,..." (older files).
    if (p < text.size() && text[p] != '(') {
        std::vector<double> all;
        while (p < text.size()) {
            all.push_back(number());
            // The comma between numbers is optional.
            if (p < text.size() && text[p] == ',') ++p;
        }
        if (all.size() % 2 != 0 || all.empty()) throw ParseError("bad lookup points");
        const std::size_t n = all.size() / 2;
        for (std::size_t i = 0; i < n; ++i) gf.points.push_back({all[i], all[n + i]});
        return gf;
    }
    // The pairs form: each "(x,y)" may be followed by one comma. Text that ends right after the
    // range skips this loop and reaches the empty check below.
    while (p < text.size()) {
        expect('(');
        const double x = number();
        expect(',');
        const double y = number();
        expect(')');
        gf.points.push_back({x, y});
        skip();
        if (p < text.size() && text[p] == ',') {
            ++p;
            skip();
        }
    }
    if (gf.points.empty()) throw ParseError("a lookup without points");
    return gf;
}

}  // namespace quelta::interchange
