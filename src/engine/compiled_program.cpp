// The interpreter of compiled expressions: one pass over a flat instruction
// list, no allocation, every check in the literal evaluator's order.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/compiled_evaluator.h"
#include "engine/compiled_rounding.h"

namespace quelta::engine {

namespace {

using Code = CompiledExpression::Code;
using Instr = CompiledExpression::Instr;
using Src = CompiledExpression::Src;
using Term = CompiledExpression::Term;
using ProductTerm = CompiledExpression::ProductTerm;
using TermOp = CompiledExpression::TermOp;



// The entry whose code holds instruction `index`.
std::size_t entryAt(const std::size_t* entryStart, std::size_t entries, std::size_t index) {
    // upper_bound finds the first entry start above `index`, and one less is the entry holding it.
    // With starts {0, 3, 7} (the 7 being the End) and index 4, the bound lands on position 2, so
    // the entry is 1.
    return static_cast<std::size_t>(std::upper_bound(entryStart, entryStart + entries + 1, index) - entryStart) - 1;
}

// An instruction that is its code alone.
Instr only(Code code) {
    // Value-initialised, so every other field is zero or null and the instruction reads nothing.
    Instr in{};
    in.code = code;
    return in;
}

// Where a value goes when an expression is done, and what comes next: the end
// of a single program, or the targets of the sequence's entry and then the
// first instruction of the next entry (the end of a branch is not the end of
// its expression's code).
struct SingleResult {
    double* value;
    // A single program ends at its first returning instruction; the null result tells execute to
    // stop with Ok.
    const Instr* done(double v, std::size_t, const Instr*) const {
        *value = v;
        return nullptr;
    }
};

// An entry with more than one target (formulas shared by several elements)
// has its number in its returning instructions' `slot`; one with a single
// target has the target itself there (kDirect).
struct SequenceResult {
    const Instr* code;
    const std::size_t* entryStart;
    std::size_t entries;
    const std::size_t* entryTargets;
    const std::size_t* targetStart;
    double* const* targets;
    // Without kDirect, `slot` holds the entry's number. The value goes into every array of that
    // entry's target list at step `s`. The returned pointer is the next entry's first instruction;
    // for the last entry, entryStart_ holds the End's position there.
    const Instr* done(double v, std::size_t s, const Instr* at) const {
        const std::size_t e = at->slot;
        const std::size_t list = entryTargets[e];
        for (std::size_t i = targetStart[list]; i < targetStart[list + 1]; ++i) targets[i][s] = v;
        return code + entryStart[e + 1];
    }
};

// `where` is set to the instruction that ended the evaluation.
template <bool exact, class Result>
EvalStatus execute(const Instr* code, const Term* terms, const ProductTerm* products, std::size_t s,
                   const Result& result, const char*& message, const Instr*& where) {
    // Mask ~0 indexes the store array by step; mask 0 always reads element 0. At step 5, a store
    // array gives p[5] and a register gives p[0].
    auto read = [s](const Src& x) { return x.p[s & x.mask]; };
    const Instr* in = code;
    // `where` and the message come from the current instruction, so the caller can tell which
    // entry stopped.
    auto failed = [&](const Instr&) {
        where = in;
        message = compiledMessage(in->message);
        return EvalStatus::Failed;
    };
    auto bail = [&] {
        where = in;
        return EvalStatus::Bail;
    };
    // Every case that goes on ends with `break` and the loop's ++in. Any jump therefore sets `in`
    // to its target minus one.
    for (;; ++in) {
        switch (in->code) {
            case Code::Mul: {
                const double v = read(in->a) * read(in->b);
                // A non-finite product fails with this instruction's message. Otherwise
                // writeBackValue stores the value into the register, and a false result hands the
                // evaluation to the literal evaluator.
                if (!std::isfinite(v)) [[unlikely]]
                    return failed(*in);
                if (!writeBackValue(v, *in->dst, exact)) [[unlikely]]
                    return bail();
                break;
            }
            case Code::Div: {
                const double r = read(in->b);
                const double v = read(in->a) / r;
                if (r == 0 || !std::isfinite(v)) [[unlikely]]
                    return failed(*in);
                if (!writeBackValue(v, *in->dst, exact)) [[unlikely]]
                    return bail();
                break;
            }
            case Code::MulDivSigned: {
                double l = read(in->a);
                double r = read(in->b);
                // The guard looks at b before any negation. signbit is also set for -0.0, so a
                // negative zero trips it as well.
                if ((in->flags & CompiledExpression::kGuardB) && std::signbit(r)) {
                    if (!(in->flags & CompiledExpression::kGuardFails)) return bail();
                    return failed(*in);
                }
                // The negations are applied only after the guard, so they do not affect it.
                if (in->flags & CompiledExpression::kNegA) l = -l;
                if (in->flags & CompiledExpression::kNegB) r = -r;
                double v;
                if (!(in->flags & CompiledExpression::kDivide)) {
                    v = l * r;
                } else {
                    // The zero test runs on the divisor after negation. Its sign does not matter
                    // for the test.
                    if (r == 0) return failed(*in);
                    v = l / r;
                }
                if (!std::isfinite(v)) return failed(*in);
                if (!writeBackValue(v, *in->dst, exact)) return bail();
                break;
            }
            case Code::Round:
                // Round only passes a value through the same write-back as a computed result.
                if (!writeBackValue(read(in->a), *in->dst, exact)) return bail();
                break;
            case Code::Func: {
                double v;
                // A false return from the function fails with this instruction's message. Its
                // value is then written back like any other result.
                if (!in->function(read(in->a), v)) return failed(*in);
                if (!writeBackValue(v, *in->dst, exact)) return bail();
                break;
            }
            case Code::Sum:
            case Code::SumReturn: {
                // The sum starts from b and adds each term times its sign in the listed order.
                // With b = 2 and terms (x, 1), (y, -1), acc = 2 + x·1 + y·(-1), left to right.
                double acc = read(in->b);
                const Term* t = terms + in->first;
                for (std::uint32_t i = 0; i < in->count; ++i, ++t)
                    acc += read(t->src) * t->sign;
                // A sum of finite terms that overflowed once stays infinite.
                if (!std::isfinite(acc)) [[unlikely]]
                    return failed(*in);
                // A plain Sum stores its total into its register as computed, with no write-back
                // rounding.
                if (in->code == Code::Sum) {
                    *in->dst = acc;
                    break;
                }
                // With kDirect, dst is the entry's one target array, indexed by step. `slot` is
                // the distance to the next entry's code. A SumReturn at 10 with the next entry at
                // 12 has slot 2: in becomes 11, then ++ gives 12.
                if (in->flags & CompiledExpression::kDirect) {
                    in->dst[s] = acc;
                    in += in->slot - 1;
                    break;
                }
                // The result object picks what follows. `next - 1` makes up for the loop's ++.
                const Instr* next = result.done(acc, s, in);
                if (!next) return EvalStatus::Ok;
                in = next - 1;
                break;
            }
            case Code::SumProducts: {
                // Each product or quotient is rounded where it stands, as a separate Mul or Div
                // and write-back would round it. Exact runs take it unrounded.
                double acc = read(in->b);
                for (const ProductTerm *t = products + in->first, *end = t + in->count; t != end; ++t) {
                    double x = read(t->a);
                    if (t->op != TermOp::Read) {
                        const double y = read(t->b);
                        double v;
                        if (t->op == TermOp::Mul) {
                            v = x * y;
                        } else {
                            // A zero divisor fails with the term's own message before dividing.
                            if (y == 0) [[unlikely]] {
                                where = in;
                                message = compiledMessage(t->message);
                                return EvalStatus::Failed;
                            }
                            v = x / y;
                        }
                        // A product that overflowed makes the sum infinite (or not a
                        // number), which fails below with the same message.
                        if constexpr (exact) {
                            x = v;
                        } else if (!roundFour(v, x)) [[unlikely]] {
                            // A finite value that cannot be rounded hands over (Bail). A
                            // non-finite one fails with the term's message.
                            if (std::isfinite(v)) return bail();
                            where = in;
                            message = compiledMessage(t->message);
                            return EvalStatus::Failed;
                        }
                    }
                    acc += x * t->sign;
                }
                if (!std::isfinite(acc)) [[unlikely]]
                    return failed(*in);
                if (in->flags & CompiledExpression::kDirect) {
                    in->dst[s] = acc;
                    in += in->slot - 1;
                    break;
                }
                const Instr* next = result.done(acc, s, in);
                if (!next) return EvalStatus::Ok;
                in = next - 1;
                break;
            }
            case Code::CheckWhole:
                // The value fails unless |a| < 2^63. A NaN also fails, because the comparison is
                // false.
                if (!(std::fabs(read(in->a)) < 0x1p63)) return failed(*in);
                break;
            case Code::Mod: {
                const double b = read(in->b);
                if (!(std::fabs(b) < 0x1p63)) return failed(*in);
                // The casts truncate toward zero. The sign of % follows a, so -7 mod 3 gives -1.
                const auto ia = static_cast<std::int64_t>(read(in->a));
                const auto ib = static_cast<std::int64_t>(b);
                if (ib == 0) return failed(*in);
                *in->dst = static_cast<double>(ib == -1 ? 0 : ia % ib);
                break;
            }
            case Code::Compare: {
                const double x = read(in->a), y = read(in->b);
                bool r = false;
                // Sub 0 to 5 stand for ==, !=, <, >, <=, >=. Any other value is taken as >=. A NaN
                // operand makes every case false except !=.
                switch (in->sub) {
                    case 0: r = x == y; break;
                    case 1: r = x != y; break;
                    case 2: r = x < y; break;
                    case 3: r = x > y; break;
                    case 4: r = x <= y; break;
                    default: r = x >= y; break;
                }
                *in->dst = r ? 1.0 : 0.0;
                break;
            }
            // Any non-zero value counts as true. Results are always 1.0 or 0.0.
            case Code::Not: *in->dst = read(in->a) == 0 ? 1.0 : 0.0; break;
            case Code::And: *in->dst = (read(in->a) != 0 && read(in->b) != 0) ? 1.0 : 0.0; break;
            case Code::Or: *in->dst = (read(in->a) != 0 || read(in->b) != 0) ? 1.0 : 0.0; break;
            case Code::Xor: *in->dst = ((read(in->a) != 0) != (read(in->b) != 0)) ? 1.0 : 0.0; break;
            case Code::Same: *in->dst = ((read(in->a) != 0) == (read(in->b) != 0)) ? 1.0 : 0.0; break;
            case Code::JumpIfFalse:
                // Targets are relative to the jump, so programs can be joined.
                if (read(in->a) == 0) in += static_cast<std::int32_t>(in->first) - 1;
                break;
            // An unconditional failure with this instruction's message.
            case Code::Fail: return failed(*in);
            case Code::Return: {
                if (in->flags & CompiledExpression::kDirect) {
                    // A Return with kDirect works like a direct SumReturn: it writes the value to
                    // the step and skips to the next entry.
                    in->dst[s] = read(in->a);
                    in += in->slot - 1;
                    break;
                }
                const Instr* next = result.done(read(in->a), s, in);
                if (!next) return EvalStatus::Ok;
                in = next - 1;
                break;
            }
            // Marks an entry with no program, or one left to the literal evaluator. `where` points
            // here, so entryAt names that entry.
            case Code::Literal: return bail();
            // End is reached only after the last entry has written its targets.
            case Code::End: return EvalStatus::Ok;
            default: __builtin_unreachable();
        }
    }
}

}  // namespace

EvalStatus CompiledExpression::run(std::uint32_t step, double& value, const char*& message) const {
    // lastStep_ is the highest step all arrays read hold. A later step goes to the literal
    // evaluator.
    if (step > lastStep_) return EvalStatus::Bail;
    // Element 0 of the frame holds the step as a number, so instructions can read it as a
    // register.
    frame_[0] = static_cast<double>(step);
    const Instr* where = nullptr;
    const SingleResult result{&value};
    // A single program has no SumProducts, so it passes no product terms.
    return exact_ ? execute<true>(code_.data(), terms_.data(), nullptr, step, result, message, where)
                  : execute<false>(code_.data(), terms_.data(), nullptr, step, result, message, where);
}

std::size_t CompiledSequence::addTargets(std::vector<double*> targets) {
    // targetStart_ begins as {0}. Lists of 2 and then 3 targets make it {0, 2, 5}, and the calls
    // return 0 and then 1.
    targets_.insert(targets_.end(), targets.begin(), targets.end());
    targetStart_.push_back(targets_.size());
    return targetStart_.size() - 2;
}

void CompiledSequence::add(const CompiledExpression* program, std::size_t targets) {
    // The sequence always ends with End; the new entry goes in front of it.
    if (!code_.empty()) code_.pop_back();
    struct Close {
        std::vector<CompiledExpression::Instr>& code;
        std::vector<std::size_t>& starts;
        ~Close() {
            starts.push_back(code.size());
            code.push_back(only(Code::End));
        }
    } close{code_, entryStart_};
    // entryStart_'s last element is the old End position. It is replaced by this entry's start.
    if (!entryStart_.empty()) entryStart_.pop_back();
    entryStart_.push_back(code_.size());
    entryTargets_.push_back(targets);
    if (!program) {
        // An entry with no program is a Literal placeholder, so run stops there with Bail.
        code_.push_back(only(Code::Literal));
        return;
    }
    // The sequence's lastStep_ is the minimum over its programs, starting from the largest uint32.
    if (program->lastStep_ < lastStep_) lastStep_ = program->lastStep_;
    // Each added program overwrites exact_, so it holds the last program's setting.
    exact_ = program->exact_;
    // The program's registers and constants move into the sequence's frame,
    // beside those of the entries before it, so a step's registers lie close
    // together; its runstep register becomes the sequence's. Its sum terms move
    // along with the sums that use them.
    const double* own = program->frame_.get();
    const std::size_t ownSize = program->frameSize_;
    const std::size_t base = frame_.size();
    // Element 0 (the program's step register) is skipped. own[k] maps to frame_[base + k - 1], so
    // with base 10, own[3] becomes frame_[12]. Pointers outside the program's frame, such as store
    // arrays, are left unchanged.
    for (std::size_t i = 1; i < ownSize; ++i) frame_.push_back(own[i]);
    auto moved = [&](const double* p) -> double* {
        if (p == own) return runstep_.get();
        return &frame_[base + static_cast<std::size_t>(p - own) - 1];
    };
    auto relink = [&](Src& src) {
        if (src.p >= own && src.p < own + ownSize) src.p = moved(src.p);
    };
    if (addFused(*program, relink)) {
    } else {
    const auto termBase = static_cast<std::uint32_t>(terms_.size());
    // When fusing does not apply, the terms and code are copied with their pointers relinked. Jump
    // offsets stay valid because they are relative.
    for (CompiledExpression::Term t : program->terms_) {
        relink(t.src);
        terms_.push_back(t);
    }
    for (CompiledExpression::Instr in : program->code_) {
        relink(in.a);
        relink(in.b);
        if (in.dst >= own && in.dst < own + ownSize) in.dst = moved(in.dst);
        // Sum term indices move by the number of terms already held.
        if (in.code == Code::Sum || in.code == Code::SumReturn) in.first += termBase;
        code_.push_back(in);
    }
    }
    // An entry with one target writes it from its returning instructions and
    // goes on with the next entry's code, which follows this one's.
    const bool direct = targetStart_[targets + 1] - targetStart_[targets] == 1;
    const std::size_t next = code_.size();
    // Only this entry's returning instructions are patched. Without direct, entryStart_.size() - 1
    // is this entry's number, because the End position is not pushed yet. With direct, an entry
    // starting at 20 with its Return at 24 and next at 26 gets slot 2.
    for (std::size_t i = entryStart_.back(); i < next; ++i) {
        CompiledExpression::Instr& in = code_[i];
        if (in.code != Code::Return && in.code != Code::SumReturn && in.code != Code::SumProducts) continue;
        if (!direct) {
            in.slot = static_cast<std::uint32_t>(entryStart_.size() - 1);
            continue;
        }
        in.flags |= CompiledExpression::kDirect;
        in.dst = targets_[targetStart_[targets]];
        in.slot = static_cast<std::uint32_t>(next - i);
    }
}

bool CompiledSequence::addFused(const CompiledExpression& program,
                                const std::function<void(CompiledExpression::Src&)>& relink) {
    const auto& code = program.code_;
    // Fusing needs at most 64 instructions, ending in SumReturn. The limit also bounds productOf's
    // linear search.
    if (code.empty() || code.size() > 64 || code.back().code != Code::SumReturn) return false;
    const Instr& sum = code.back();
    const std::size_t productCount = code.size() - 1;
    auto productOf = [&](const Src& src) -> int {
        for (std::size_t j = 0; j < productCount; ++j)
            if (src.mask == 0 && src.p == code[j].dst) return static_cast<int>(j);
        return -1;
    };
    for (std::size_t j = 0; j < productCount; ++j) {
        const Instr& in = code[j];
        if (in.code != Code::Mul && in.code != Code::Div) return false;
        // SumProducts fails an overflowing product through the sum's message, so every product
        // must share it. No product may read another product, because fused terms compute from
        // their own operands only.
        if (in.message != sum.message) return false;
        if (productOf(in.a) >= 0 || productOf(in.b) >= 0) return false;
    }
    if (productOf(sum.b) >= 0) return false;
    // Each product once, in the order they are computed.
    std::size_t next = 0;
    for (std::uint32_t i = 0; i < sum.count; ++i) {
        const int j = productOf(program.terms_[sum.first + i].src);
        if (j < 0) continue;
        // Products must appear as terms in their computation order, each once. A repeat or a skip
        // fails this test, or the count test below.
        if (static_cast<std::size_t>(j) != next) return false;
        ++next;
    }
    if (next != productCount) return false;

    // The fused instruction keeps the sum's message, flags and dst. add then patches its slot and
    // direct target.
    Instr fused = sum;
    fused.code = Code::SumProducts;
    relink(fused.b);
    fused.first = static_cast<std::uint32_t>(products_.size());
    for (std::uint32_t i = 0; i < sum.count; ++i) {
        const Term& t = program.terms_[sum.first + i];
        CompiledExpression::ProductTerm p{};
        p.sign = t.sign;
        if (const int j = productOf(t.src); j >= 0) {
            const Instr& product = code[static_cast<std::size_t>(j)];
            p.a = product.a;
            p.b = product.b;
            p.op = product.code == Code::Mul ? TermOp::Mul : TermOp::Div;
            p.message = product.message;
            // Only the operands are relinked into the sequence's frame. The product's own register
            // is never read by the fused code.
            relink(p.b);
        } else {
            p.a = t.src;
            p.op = TermOp::Read;
        }
        relink(p.a);
        products_.push_back(p);
    }
    code_.push_back(fused);
    return true;
}

void CompiledSequence::leaveToLiteral(std::size_t entry) {
    // Only the entry's first instruction changes. Its remaining code stays in place but is never
    // reached, because run stops at the Literal.
    code_[entryStart_[entry]] = only(Code::Literal);
}

EvalStatus CompiledSequence::run(std::uint32_t step, std::size_t first, std::size_t& at, const char*& message) const {
    at = first;
    // When `first` is past the last entry, there is nothing to run, and `at` stays `first`.
    if (first >= entries()) return EvalStatus::Ok;
    if (step > lastStep_) return EvalStatus::Bail;
    *runstep_ = static_cast<double>(step);
    const Instr* where = nullptr;
    const SequenceResult result{code_.data(),         entryStart_.data(),    entries(),
                                entryTargets_.data(), targetStart_.data(), targets_.data()};
    const Instr* start = code_.data() + entryStart_[first];
    const ProductTerm* products = products_.data();
    const EvalStatus status = exact_ ? execute<true>(start, terms_.data(), products, step, result, message, where)
                                     : execute<false>(start, terms_.data(), products, step, result, message, where);
    // On Failed or Bail, `at` is found from the instruction that stopped, so the caller resumes
    // after it. Entries before it have already written their targets.
    if (status != EvalStatus::Ok) at = entryAt(entryStart_.data(), entries(), static_cast<std::size_t>(where - code_.data()));
    return status;
}

}  // namespace quelta::engine
