// The interpreter of compiled expressions: one pass over a flat instruction
// list, no allocation, every check in the literal evaluator's order.
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/compiled_evaluator.h"
#include "engine/compiled_rounding.h"
#include "engine/literal_evaluator.h"

namespace quelta::engine {

namespace {

constexpr std::string_view kFunctions[15] = {"abs", "arccos", "arcsin", "arctan", "cos",  "cotg", "exp",  "int",
                                             "ln",  "log",    "sin",    "sqr",    "sqrt", "tg",   "trunc"};

}  // namespace

EvalStatus CompiledExpression::run(std::uint32_t step, double& value, const char*& message) const {
    if (step > lastStep_) return EvalStatus::Bail;
    double* const f = frame_.get();
    f[0] = static_cast<double>(step);
    const std::size_t s = step;
    auto read = [s](const Src& x) { return x.p[s & x.mask]; };
    const Instr* const code = code_.data();
    std::size_t pc = 0;
    while (true) {
        const Instr& in = code[pc++];
        switch (in.code) {
            case Code::Mul: {
                const double v = read(in.a) * read(in.b);
                if (!std::isfinite(v)) [[unlikely]] {
                    message = compiledMessage(in.message);
                    return EvalStatus::Failed;
                }
                if (!roundFour(v, f[in.dst])) [[unlikely]]
                    return EvalStatus::Bail;
                break;
            }
            case Code::Div: {
                const double r = read(in.b);
                const double v = read(in.a) / r;
                if (r == 0 || !std::isfinite(v)) [[unlikely]] {
                    message = compiledMessage(in.message);
                    return EvalStatus::Failed;
                }
                if (!roundFour(v, f[in.dst])) [[unlikely]]
                    return EvalStatus::Bail;
                break;
            }
            case Code::MulDivSigned: {
                double l = read(in.a);
                double r = read(in.b);
                if ((in.flags & kGuardB) && std::signbit(r)) {
                    if (!(in.flags & kGuardFails)) return EvalStatus::Bail;
                    message = compiledMessage(in.message);
                    return EvalStatus::Failed;
                }
                if (in.flags & kNegA) l = -l;
                if (in.flags & kNegB) r = -r;
                double v;
                if (!(in.flags & kDivide)) {
                    v = l * r;
                } else {
                    if (r == 0) {
                        message = compiledMessage(in.message);
                        return EvalStatus::Failed;
                    }
                    v = l / r;
                }
                if (!std::isfinite(v)) {
                    message = compiledMessage(in.message);
                    return EvalStatus::Failed;
                }
                if (!roundFour(v, f[in.dst])) return EvalStatus::Bail;
                break;
            }
            case Code::Round:
                if (!roundFour(read(in.a), f[in.dst])) return EvalStatus::Bail;
                break;
            case Code::Func: {
                double v;
                try {
                    v = functionValue(kFunctions[in.sub], read(in.a));
                } catch (const EvalFailure&) {
                    message = compiledMessage(in.message);
                    return EvalStatus::Failed;
                }
                if (!roundFour(v, f[in.dst])) return EvalStatus::Bail;
                break;
            }
            case Code::Sum:
            case Code::SumReturn: {
                double acc = read(in.b);
                const Term* t = terms_.data() + in.first;
                for (std::uint32_t i = 0; i < in.count; ++i, ++t) {
                    acc += std::bit_cast<double>(std::bit_cast<std::uint64_t>(read(t->src)) ^ t->signFlip);
                }
                // A sum of finite terms that overflowed once stays infinite.
                if (!std::isfinite(acc)) {
                    message = compiledMessage(in.message);
                    return EvalStatus::Failed;
                }
                if (in.code == Code::SumReturn) {
                    value = acc;
                    return EvalStatus::Ok;
                }
                f[in.dst] = acc;
                break;
            }
            case Code::CheckWhole:
                if (!(std::fabs(read(in.a)) < 0x1p63)) {
                    message = compiledMessage(in.message);
                    return EvalStatus::Failed;
                }
                break;
            case Code::Mod: {
                const double b = read(in.b);
                if (!(std::fabs(b) < 0x1p63)) {
                    message = compiledMessage(in.message);
                    return EvalStatus::Failed;
                }
                const auto ia = static_cast<std::int64_t>(read(in.a));
                const auto ib = static_cast<std::int64_t>(b);
                if (ib == 0) {
                    message = compiledMessage(in.message);
                    return EvalStatus::Failed;
                }
                f[in.dst] = static_cast<double>(ib == -1 ? 0 : ia % ib);
                break;
            }
            case Code::Compare: {
                const double x = read(in.a), y = read(in.b);
                bool r = false;
                switch (in.sub) {
                    case 0: r = x == y; break;
                    case 1: r = x != y; break;
                    case 2: r = x < y; break;
                    case 3: r = x > y; break;
                    case 4: r = x <= y; break;
                    default: r = x >= y; break;
                }
                f[in.dst] = r ? 1.0 : 0.0;
                break;
            }
            case Code::Not: f[in.dst] = read(in.a) == 0 ? 1.0 : 0.0; break;
            case Code::And: f[in.dst] = (read(in.a) != 0 && read(in.b) != 0) ? 1.0 : 0.0; break;
            case Code::Or: f[in.dst] = (read(in.a) != 0 || read(in.b) != 0) ? 1.0 : 0.0; break;
            case Code::Xor: f[in.dst] = ((read(in.a) != 0) != (read(in.b) != 0)) ? 1.0 : 0.0; break;
            case Code::Same: f[in.dst] = ((read(in.a) != 0) == (read(in.b) != 0)) ? 1.0 : 0.0; break;
            case Code::JumpIfFalse:
                if (read(in.a) == 0) pc = in.first;
                break;
            case Code::Fail: message = compiledMessage(in.message); return EvalStatus::Failed;
            case Code::Return: value = read(in.a); return EvalStatus::Ok;
        }
    }
}

}  // namespace quelta::engine
