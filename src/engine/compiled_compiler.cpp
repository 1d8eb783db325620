// The compiler of the fast evaluator: the literal rewriting run once over a
// text of tokens, where a token is a character or a placeholder for a value
// known only at run time. Each function below follows its literal counterpart
// (literal_evaluator.cpp) step by step; read them side by side.
//
// A placeholder P stands for a number written back in fixed four-decimal form,
// "-" included when negative; it holds no other operator, bracket, letter or
// comparison character. A placeholder T stands for the word "true" or "false".
// Where the literal rewriting would look into such a text in a way that its
// value could change (a placeholder glued to other characters in an operand or
// a term, a truth word inside arithmetic or in front of a function name), the
// expression is refused and the run keeps the literal evaluator for it.
//
// Why the hidden "-" of a negative P needs no more than this: an operand or term
// that is exactly P reads the same number either way; products, quotients and
// the four-decimal rounding are symmetric in sign, so when a "-" in front of P is
// taken into the operand (or left in the text and merged with the signs later)
// the sum of the terms comes out the same. The one place where it changes how the
// text is cut is a sign directly after "*" or "/" in front of P ("2*-P": the
// operand would end at P's own "-"); there the program checks P's sign at run
// time and hands a negative one back to the literal evaluator.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "engine/compiled_evaluator.h"
#include "engine/lexical.h"
#include "engine/compiled_rounding.h"
#include "engine/functions.h"
#include "engine/literal_evaluator.h"
#include "engine/number_text.h"

namespace quelta::engine {

namespace {

using Tok = char32_t;
using TStr = std::u32string;
constexpr std::size_t npos = TStr::npos;
constexpr Tok kNumTok = 0x100000;   // + frame index: a number known at run time
constexpr Tok kBoolTok = 0x200000;  // + frame index: a truth word known at run time

enum Message : std::uint8_t { kMsgAlgebraic, kMsgBracket, kMsgFunction, kMsgExpression, kMsgLogical, kMsgRelational };
constexpr std::array<const char*, 6> kMessages{kAlgebraicError, kBracketError,  kFunctionError,
                                               kExpressionError, kLogicalError, kRelationalError};



enum Compare : std::uint8_t { kEq, kNe, kLt, kGt, kLe, kGe };

bool isP(Tok t) { return t >= kNumTok && t < kBoolTok; }
bool isT(Tok t) { return t >= kBoolTok; }
bool isRuntime(Tok t) { return t >= kNumTok; }
bool isSign(Tok c) { return c == U'+' || c == U'-'; }
bool isOperator(Tok c) { return c == U'+' || c == U'-' || c == U'*' || c == U'/'; }

TStr widen(std::string_view s) {
    TStr t;
    t.reserve(s.size());
    for (const char c : s) t += static_cast<Tok>(static_cast<unsigned char>(c));
    return t;
}

bool hasRuntime(const TStr& t) {
    for (const Tok c : t)
        if (isRuntime(c)) return true;
    return false;
}

// Only for texts without placeholders.
std::string narrow(const TStr& t) {
    std::string s;
    s.reserve(t.size());
    for (const Tok c : t) s += static_cast<char>(c);
    return s;
}

bool equals(const TStr& t, std::size_t pos, std::string_view s) {
    if (pos > t.size() || t.size() - pos < s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (t[pos + i] != static_cast<Tok>(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

bool equals(const TStr& t, std::string_view s) { return t.size() == s.size() && equals(t, 0, s); }

std::size_t find(const TStr& t, std::string_view s, std::size_t pos = 0) { return t.find(widen(s), pos); }


// functionBefore over tokens: placeholders never match a letter.
int functionBefore(const TStr& text, std::size_t p) { return functionEndingAt(text, p); }

int haslogic(const TStr& text) {
    int count = 0;
    for (const std::string_view k : {"and", "or", "xor"}) {
        const TStr w = widen(k);
        for (std::size_t p = text.find(w); p != npos; p = text.find(w, p + 1)) ++count;
    }
    return count;
}

struct Refuse {};  // the expression cannot be compiled to identical behaviour
struct Stop {};    // a failure was emitted: the rest of this path is never reached

}  // namespace

const char* compiledMessage(std::uint8_t index) { return index < kMessages.size() ? kMessages[index] : kExpressionError; }

class ExpressionCompiler {
public:
    ExpressionCompiler(const ModelStore& store, const NameTable& names)
        : s_(store), names_(names), literal_(store, names) {}

    std::unique_ptr<CompiledExpression> compile(std::string_view expression) {
        frame_.assign(1, 0.0);  // runstep
        std::string text = normalForm(expression);
        // The literal evaluator refuses it with its message.
        if (text.find("if(") != std::string::npos && conditionalWords(text) > kMaxConditionalWords) return nullptr;
        try {
            compileEval(std::move(text));
        } catch (const Refuse&) {
            return nullptr;
        }
        auto program = std::make_unique<CompiledExpression>();
        program->frame_ = std::make_unique<double[]>(frame_.size());
        program->frameSize_ = frame_.size();
        for (std::size_t i = 0; i < frame_.size(); ++i) program->frame_[i] = frame_[i];
        auto link = [&](Src& src) {
            if (src.p == nullptr) src.p = program->frame_.get() + src.mask, src.mask = 0;
        };
        for (auto& in : code_) {
            link(in.a), link(in.b);
            in.dst = program->frame_.get() + in.slot;
        }
        for (auto& t : terms_) link(t.src);
        program->code_ = std::move(code_);
        program->terms_ = std::move(terms_);
        program->lastStep_ = lastStep_;
        program->exact_ = s_.arithmetic == Arithmetic::Double;
        return program;
    }

private:
    using Src = CompiledExpression::Src;
    using Instr = CompiledExpression::Instr;

    std::string writeBack(double v) const {
        return s_.arithmetic == Arithmetic::Double ? exactDecimal(v) : fourDecimal(v);
    }
    using Code = CompiledExpression::Code;

    // A number: known while compiling, or read at run time from `src`.
    struct Num {
        bool known = false;
        double value = 0;
        Src src;
    };
    // A truth value: known while compiling, or held (0 or 1) in frame[reg].
    struct Bool {
        bool known = false;
        bool value = false;
        std::uint32_t reg = 0;
    };
    // A product's operand, with the sign taken into it and the run-time sign check.
    struct Operand {
        Num num;
        bool negate = false;
        bool guard = false;
        bool guardFails = false;
    };

    // Frame references are linked to real addresses at the end: p is null and
    // `mask` holds the frame index meanwhile.
    static Src frameSrc(std::uint32_t index) { return Src{nullptr, index}; }
    static Num known(double v) { return Num{true, v, {}}; }

    std::uint32_t newReg() {
        frame_.push_back(0.0);
        return static_cast<std::uint32_t>(frame_.size() - 1);
    }
    Src srcOf(const Num& n) {
        if (!n.known) return n.src;
        frame_.push_back(n.value);
        return frameSrc(static_cast<std::uint32_t>(frame_.size() - 1));
    }
    Src boolSrc(const Bool& b) {
        if (!b.known) return frameSrc(b.reg);
        return srcOf(known(b.value ? 1.0 : 0.0));
    }
    std::uint8_t message(Message m) const { return relational_ ? kMsgRelational : m; }

    Instr& emit(Code code, std::uint32_t dst = 0) {
        Instr in{};
        in.code = code;
        in.slot = dst;
        code_.push_back(in);
        return code_.back();
    }
    // An instruction of two operands into a new register (in.slot).
    Instr& emitBinary(Code code, Src a, Src b) {
        Instr& in = emit(code, newReg());
        in.a = a;
        in.b = b;
        return in;
    }
    [[noreturn]] void fail(Message m) {
        emit(Code::Fail).message = message(m);
        throw Stop{};
    }

    // The value of a name at run time.
    Num slot(const NameRef& ref) {
        auto perStep = [&](const AofTRealArray& a) {
            if (ref.index >= a.size() || !a[ref.index] || a[ref.index]->empty()) throw Refuse{};
            return step(*a[ref.index]);
        };
        switch (ref.kind) {
            case NameKind::Runstep: return Num{false, 0, frameSrc(0)};
            case NameKind::Starttime: return Num{false, 0, Src{&s_.starttime, 0}};
            case NameKind::Timestep: return Num{false, 0, Src{&s_.timestep, 0}};
            case NameKind::Endtime: return Num{false, 0, Src{&s_.endtime, 0}};
            case NameKind::Time:
                if (!s_.time || s_.time->empty()) throw Refuse{};
                return step(*s_.time);
            case NameKind::State: return perStep(s_.statevalue);
            case NameKind::Rate: return perStep(s_.ratevalue);
            case NameKind::Listed: return perStep(s_.LFValue);
            case NameKind::Intermediate: return perStep(s_.varparamvalue);
            case NameKind::Constant:
                if (!s_.paramvalue || ref.index >= s_.paramvalue->size()) throw Refuse{};
                return Num{false, 0, Src{s_.paramvalue->data() + ref.index, 0}};
        }
        throw Refuse{};
    }
    Num step(const TRealArray& a) {
        const std::size_t last = a.size() - 1;
        if (last < lastStep_) lastStep_ = static_cast<std::uint32_t>(last);
        return Num{false, 0, Src{a.data(), ~std::size_t{0}}};
    }

    // --- arithmetic -----------------------------------------------------------

    Operand productOperand(const TStr& op, bool right) {
        if (!hasRuntime(op)) {
            const std::string text = narrow(op);
            if (const auto n = parseExprNumber(text)) return Operand{known(*n)};
            if (const NameRef* ref = names_.forProduct(text)) return Operand{slot(*ref)};
            fail(kMsgAlgebraic);
        }
        if (op.size() == 1 && isP(op[0])) return Operand{Num{false, 0, frameSrc(op[0] - kNumTok)}};
        // A left operand "-P": the "-" follows another sign and is taken in.
        if (!right && op.size() == 2 && op[0] == U'-' && isP(op[1]))
            return Operand{Num{false, 0, frameSrc(op[1] - kNumTok)}, true};
        // A right operand "-P" or "+P": the text reads so only while P has no "-".
        // With one, the operand is the sign alone: no number, and a name only
        // in a model that has such a name.
        if (right && op.size() == 2 && isSign(op[0]) && isP(op[1]))
            return Operand{Num{false, 0, frameSrc(op[1] - kNumTok)}, op[0] == U'-', true,
                           names_.forProduct(std::string(1, static_cast<char>(op[0]))) == nullptr};
        throw Refuse{};
    }

    void appendProduct(TStr& out, const Operand& l, const Operand& r, bool divide) {
        if (l.num.known && r.num.known) {
            const double a = l.negate ? -l.num.value : l.num.value;
            const double b = r.negate ? -r.num.value : r.num.value;
            double v;
            if (!divide) {
                v = a * b;
            } else {
                if (b == 0) fail(kMsgAlgebraic);
                v = a / b;
            }
            if (!std::isfinite(v)) fail(kMsgAlgebraic);
            out += widen(writeBack(v));
            return;
        }
        const Src a = srcOf(l.num);
        const Src b = srcOf(r.num);
        const bool plain = !l.negate && !r.negate && !r.guard;
        Instr& in = emitBinary(plain ? (divide ? Code::Div : Code::Mul) : Code::MulDivSigned, a, b);
        in.message = message(kMsgAlgebraic);
        in.flags = static_cast<std::uint8_t>((l.negate ? CompiledExpression::kNegA : 0) |
                                             (r.negate ? CompiledExpression::kNegB : 0) |
                                             (r.guard ? CompiledExpression::kGuardB : 0) |
                                             (r.guardFails ? CompiledExpression::kGuardFails : 0) |
                                             (divide ? CompiledExpression::kDivide : 0));
        out += kNumTok + in.slot;
    }

    Num arith(const TStr& text) {
        // 1. Products and quotients, left to right.
        TStr out;
        out.reserve(text.size());
        const std::size_t n = text.size();
        std::size_t pos = 0;
        while (true) {
            const std::size_t i = text.find_first_of(U"*/", pos);
            if (i == npos) {
                out.append(text, pos, npos);
                break;
            }
            out.append(text, pos, i - pos);
            const std::size_t j = out.find_last_of(U"+-");
            std::size_t left = 0;
            if (j != npos) left = (out[j] == U'-' && j > 0 && isSign(out[j - 1])) ? j : j + 1;
            std::size_t k = i + 1;
            if (k < n) ++k;
            while (k < n && !isOperator(text[k])) ++k;
            const Operand l = productOperand(TStr(out, left), false);
            const Operand r = productOperand(text.substr(i + 1, k - i - 1), true);
            out.resize(left);
            appendProduct(out, l, r, text[i] == U'/');
            pos = k;
        }

        // 2. Signs.
        TStr t;
        t.reserve(out.size());
        for (const Tok c : out) {
            t += c;
            while (t.size() >= 2 && isSign(t[t.size() - 1]) && isSign(t[t.size() - 2]) &&
                   !(t[t.size() - 1] == U'+' && t[t.size() - 2] == U'+')) {
                const Tok merged = t[t.size() - 1] == t[t.size() - 2] ? U'+' : U'-';
                t.pop_back();
                t.back() = merged;
            }
        }

        // A run of "+" stays as it is, but the "-" of a negative P would fold the
        // whole run into one "-", dropping the empty terms between.
        for (std::size_t i = 2; i < t.size(); ++i)
            if (isP(t[i]) && t[i - 1] == U'+' && t[i - 2] == U'+') throw Refuse{};

        // 3. A leading sign.
        std::size_t start = 0;
        Tok sign = U'+';
        if (!t.empty() && isSign(t[0])) {
            sign = t[0];
            start = 1;
        }

        // 4. Terms. Known terms in front are summed now, in order; from the first
        // run-time term on, everything goes into one Sum in order.
        double acc = 0;
        bool allKnown = true;
        const auto firstTerm = static_cast<std::uint32_t>(terms_.size());
        std::size_t termStart = start;
        while (true) {
            std::size_t end = t.find_first_of(U"+-", termStart);
            Num value;
            while (true) {
                const TStr term = t.substr(termStart, end == npos ? npos : end - termStart);
                if (hasRuntime(term)) {
                    if (term.size() == 1 && isP(term[0])) {
                        value = Num{false, 0, frameSrc(term[0] - kNumTok)};
                        break;
                    }
                    throw Refuse{};
                }
                const std::string st = narrow(term);
                if (const auto num = parseExprNumber(st)) {
                    value = known(*num);
                    break;
                }
                if (const NameRef* ref = names_.forSum(st)) {
                    value = slot(*ref);
                    break;
                }
                if (end == npos || (!canLeadToNumber(st) && st.size() + 1 > names_.longestSignedName()))
                    fail(kMsgAlgebraic);
                end = t.find_first_of(U"+-", end + 1);
            }
            const bool minus = sign == U'-';
            if (allKnown && value.known) {
                acc = minus ? acc - value.value : acc + value.value;
                if (!std::isfinite(acc)) fail(kMsgAlgebraic);
            } else {
                allKnown = false;
                terms_.push_back({srcOf(value), minus ? -1.0 : 1.0});
            }
            if (end == npos) break;
            sign = t[end];
            termStart = end + 1;
        }
        if (allKnown) return known(acc);
        const Src init = srcOf(known(acc));
        const std::uint32_t dst = newReg();
        Instr& in = emit(Code::Sum, dst);
        in.message = message(kMsgAlgebraic);
        in.b = init;
        in.first = firstTerm;
        in.count = static_cast<std::uint32_t>(terms_.size() - firstTerm);
        return Num{false, 0, frameSrc(dst)};
    }

    // A bracket group's value written where the group stood: through its function
    // when letters of one stand in front, else as it is.
    void writeGroup(TStr& out, std::size_t a, const Num& x) {
        const int f = functionBefore(out, a);
        if (f >= 0) {
            const Function& function = kFunctions[static_cast<std::size_t>(f)];
            const std::size_t len = function.name.size();
            if (x.known) {
                double v = 0;
                if (!function.value(x.value, v)) fail(kMsgFunction);
                out.replace(a - len, len, widen(writeBack(v)));
                return;
            }
            const Src src = srcOf(x);
            const std::uint32_t dst = newReg();
            Instr& in = emit(Code::Func, dst);
            in.message = kMsgFunction;
            in.function = function.value;
            in.a = src;
            out.replace(a - len, len, TStr(1, kNumTok + dst));
            return;
        }
        if (x.known) {
            out += widen(writeBack(x.value));
            return;
        }
        const Src src = srcOf(x);
        const std::uint32_t dst = newReg();
        emit(Code::Round, dst).a = src;
        out += kNumTok + dst;
    }

    TStr evalmod(const TStr& text) {
        TStr out;
        std::size_t pos = 0;
        while (true) {
            const std::size_t m = find(text, ")mod(", pos);
            if (m == npos) break;
            out.append(text, pos, m - pos);
            const std::size_t l = out.rfind(U'(');
            if (l == npos) fail(kMsgExpression);
            const std::size_t rs = m + 5;
            const std::size_t r = text.find(U')', rs);
            if (r == npos) fail(kMsgExpression);
            const Num a = arith(TStr(out, l + 1));
            if (a.known) {
                if (!(std::fabs(a.value) < 0x1p63)) fail(kMsgExpression);
            } else {
                Instr& in = emit(Code::CheckWhole);
                in.message = kMsgExpression;
                in.a = a.src;
            }
            const Num b = arith(text.substr(rs, r - rs));
            out.resize(l);
            if (a.known && b.known) {
                if (!(std::fabs(b.value) < 0x1p63)) fail(kMsgExpression);
                const auto ia = static_cast<std::int64_t>(a.value);
                const auto ib = static_cast<std::int64_t>(b.value);
                if (ib == 0) fail(kMsgExpression);
                out += widen(std::to_string(ib == -1 ? 0 : ia % ib));
            } else {
                const Src sa = srcOf(a);
                const Src sb = srcOf(b);
                Instr& in = emitBinary(Code::Mod, sa, sb);
                in.message = kMsgExpression;
                out += kNumTok + in.slot;
            }
            pos = r + 1;
        }
        out.append(text, pos, npos);
        return out;
    }

    TStr evalBrackets(const TStr& text) {
        TStr out;
        out.reserve(text.size());
        std::vector<std::size_t> opens;
        for (const Tok c : text) {
            if (c == U'(') {
                opens.push_back(out.size());
                out += c;
            } else if (c == U')' && !opens.empty()) {
                const std::size_t a = opens.back();
                opens.pop_back();
                const Num x = arith(TStr(out, a + 1));
                out.resize(a);
                writeGroup(out, a, x);
            } else {
                out += c;
            }
        }
        if (!opens.empty()) fail(kMsgBracket);
        return out;
    }

    // --- conditions -----------------------------------------------------------

    Bool knownBool(bool v) { return Bool{true, v, 0}; }

    Bool logic(Code code, const Bool& x, const Bool& y) {
        if (x.known && y.known) {
            switch (code) {
                case Code::And: return knownBool(x.value && y.value);
                case Code::Or: return knownBool(x.value || y.value);
                case Code::Xor: return knownBool(x.value != y.value);
                default: return knownBool(x.value == y.value);
            }
        }
        const Src a = boolSrc(x);
        const Src b = boolSrc(y);
        return Bool{false, false, emitBinary(code, a, b).slot};
    }

    Bool negate(const Bool& x) {
        if (x.known) return knownBool(!x.value);
        const std::uint32_t dst = newReg();
        emit(Code::Not, dst).a = frameSrc(x.reg);
        return Bool{false, false, dst};
    }

    static void appendWord(TStr& out, const Bool& b) {
        if (b.known)
            out += widen(b.value ? "true" : "false");
        else
            out += kBoolTok + b.reg;
    }

    // The text is exactly "true" or "false": which one.
    static bool isWord(const TStr& t, Bool& b) {
        if (t.size() == 1 && isT(t[0])) {
            b = Bool{false, false, static_cast<std::uint32_t>(t[0] - kBoolTok)};
            return true;
        }
        if (equals(t, "true") || equals(t, "false")) {
            b = Bool{true, equals(t, "true"), 0};
            return true;
        }
        return false;
    }

    // Whether the text is exactly "true". A text holding a placeholder and more
    // is longer than any truth word, or holds digits.
    Bool isTrue(const TStr& t) {
        Bool b;
        if (isWord(t, b)) return b;
        return knownBool(false);
    }

    Bool evallogic(const TStr& text) {
        Bool result;
        bool first = true;
        std::string_view pending;
        auto combine = [&](const Bool& operand) {
            if (first) {
                result = operand;
                first = false;
            } else if (pending == "and") {
                result = logic(Code::And, result, operand);
            } else if (pending == "or") {
                result = logic(Code::Or, result, operand);
            } else {
                result = logic(Code::Xor, result, operand);
            }
        };
        // The rest of the text starts at `from` (not cut off, which would copy
        // the rest once per operand).
        std::size_t from = 0;
        while (true) {
            std::size_t at = npos;
            std::string_view keyword;
            for (std::size_t i = from; i < text.size() && at == npos; ++i) {
                for (const std::string_view k : {"or", "and", "xor"}) {
                    if (equals(text, i, k)) {
                        at = i;
                        keyword = k;
                        break;
                    }
                }
            }
            if (at == npos) {
                combine(isTrue(TStr(text, from)));
                return result;
            }
            combine(isTrue(TStr(text, from, at - from)));
            pending = keyword;
            from = at + keyword.size();
        }
    }

    // "=" between a truth word and a text: the same text.
    Bool sameText(const Bool& word, const TStr& right) {
        if (!hasRuntime(right)) {
            const std::string r = narrow(right);
            if (word.known) return knownBool(r == (word.value ? "true" : "false"));
            if (r == "true") return word;
            if (r == "false") return negate(word);
            return knownBool(false);
        }
        if (right.size() == 1 && isT(right[0])) {
            const Bool other{false, false, static_cast<std::uint32_t>(right[0] - kBoolTok)};
            if (word.known) return word.value ? other : negate(other);
            return logic(Code::Same, word, other);
        }
        return knownBool(false);
    }

    Bool evalrelation(const TStr& text) {
        const std::size_t i = text.find_first_of(U"=<>");
        if (i == npos) fail(kMsgRelational);
        std::size_t len = 1;
        if (i + 1 < text.size() && (text[i + 1] == U'=' || text[i + 1] == U'>')) len = 2;
        const std::string op = narrow(text.substr(i, len));
        const TStr left = text.substr(0, i);
        const TStr right = text.substr(i + len);
        Bool word;
        if (isWord(left, word)) {
            if (op == "=") return sameText(word, right);
            if (op == "<>") return negate(sameText(word, right));
            return knownBool(false);
        }
        Num l, r;
        {
            struct Context {
                bool& flag;
                bool saved;
                ~Context() { flag = saved; }
            } context{relational_, relational_};
            relational_ = true;
            l = arith(left);
            r = arith(right);
        }
        Compare c;
        if (op == "=") c = kEq;
        else if (op == "<>") c = kNe;
        else if (op == "<") c = kLt;
        else if (op == ">") c = kGt;
        else if (op == "<=") c = kLe;
        else if (op == ">=") c = kGe;
        else return knownBool(false);
        if (l.known && r.known) {
            const double x = l.value, y = r.value;
            switch (c) {
                case kEq: return knownBool(x == y);
                case kNe: return knownBool(x != y);
                case kLt: return knownBool(x < y);
                case kGt: return knownBool(x > y);
                case kLe: return knownBool(x <= y);
                case kGe: return knownBool(x >= y);
            }
        }
        const Src a = srcOf(l);
        const Src b = srcOf(r);
        Instr& in = emitBinary(Code::Compare, a, b);
        in.sub = c;
        return Bool{false, false, in.slot};
    }

    Bool decidecondition(const std::string& condition) {
        const TStr text = evalmod(widen(condition));
        TStr out;
        out.reserve(text.size());
        std::vector<std::size_t> opens;
        for (const Tok c : text) {
            if (c == U'(') {
                opens.push_back(out.size());
                out += c;
                continue;
            }
            if (c != U')' || opens.empty()) {
                out += c;
                continue;
            }
            const std::size_t a = opens.back();
            opens.pop_back();
            const TStr inside(out, a + 1);
            const bool negated = a >= 3 && equals(out, a - 3, "not");
            out.resize(a);
            Bool truth;
            if (haslogic(inside) > 0) {
                truth = evallogic(inside);
            } else if (isWord(inside, truth)) {
            } else if (inside.find_first_of(U"=<>") != npos) {
                truth = evalrelation(inside);
            } else {
                // A truth word's letters could complete a function name in front.
                for (std::size_t q = a >= 6 ? a - 6 : 0; q < a; ++q)
                    if (isT(out[q])) throw Refuse{};
                const Num x = arith(inside);
                writeGroup(out, a, x);
                continue;
            }
            if (negated) {
                out.resize(a - 3);
                appendWord(out, negate(truth));
            } else {
                appendWord(out, truth);
            }
        }
        if (!opens.empty()) fail(kMsgBracket);
        if (haslogic(out) > 0) {
            const Bool b = evallogic(out);
            out.clear();
            appendWord(out, b);
        }
        if (out.find_first_of(U"=<>") != npos) {
            const Bool b = evalrelation(out);
            out.clear();
            appendWord(out, b);
        }
        Bool b;
        if (isWord(out, b)) return b.known ? knownBool(b.value) : b;
        return knownBool(false);
    }

    // --- the driver -----------------------------------------------------------

    void compileEval(std::string text) {
        // Each condition only known at run time compiles both of its branches
        // here, one level deeper; the literal evaluator takes very deep nesting.
        if (++depth_ > kMaxBranchDepth) throw Refuse{};
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        try {
            while (text.find("if(") != std::string::npos) {
                std::string condition, thenPart, elsePart;
                try {
                    std::tie(condition, thenPart, elsePart) = literal_.splitcondition(text);
                } catch (const EvalFailure&) {
                    fail(kMsgLogical);
                }
                const Bool c = decidecondition(condition);
                if (c.known) {
                    text = c.value ? std::move(thenPart) : std::move(elsePart);
                    continue;
                }
                const std::size_t jump = code_.size();
                emit(Code::JumpIfFalse).a = frameSrc(c.reg);
                compileEval(std::move(thenPart));
                code_[jump].first = static_cast<std::uint32_t>(code_.size() - jump);
                compileEval(std::move(elsePart));
                return;
            }
            const TStr t = evalBrackets(evalmod(widen(text)));
            const Num v = arith(t);
            // A sum computed last is the result itself.
            if (!v.known && !code_.empty() && code_.back().code == Code::Sum && v.src.p == nullptr &&
                v.src.mask == code_.back().slot) {
                code_.back().code = Code::SumReturn;
                return;
            }
            emit(Code::Return).a = srcOf(v);
        } catch (const Stop&) {
        }
    }

    const ModelStore& s_;
    const NameTable& names_;
    LiteralEvaluator literal_;
    std::vector<Instr> code_;
    std::vector<CompiledExpression::Term> terms_;
    std::vector<double> frame_;
    std::uint32_t lastStep_ = std::numeric_limits<std::uint32_t>::max();
    bool relational_ = false;
    int depth_ = 0;
    static constexpr int kMaxBranchDepth = 500;
};

std::unique_ptr<CompiledExpression> compileExpression(std::string_view expression, const ModelStore& store,
                                                      const NameTable& names) {
    return ExpressionCompiler(store, names).compile(expression);
}

}  // namespace quelta::engine
