#pragma once
// The fast evaluator: each expression is compiled once per run into a flat
// program over the store's value arrays and evaluated at every step with the
// very numbers, messages and failure points of the literal evaluator.
//
// The compiler runs the literal rewriting itself over a text in which every
// value that is only known at run time stands as one placeholder (a number
// written back, or a truth word). Everything known while compiling is computed
// then and written back as its real text, so the rewriting sees exactly what the
// literal evaluator sees; the placeholders are only allowed where their text,
// sign included, cannot change how the rest is read. Forms that do not meet
// this are not compiled (the run keeps the literal evaluator for them), and a
// value that would take the exponent form at run time hands that one
// evaluation back to the literal evaluator (Bail).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/functions.h"
#include "engine/model_store.h"
#include "engine/names.h"

namespace quelta::engine {

enum class EvalStatus : std::uint8_t { Ok, Failed, Bail };

class CompiledExpression {
public:
    // A value at a step: p[step & mask]. Store arrays have the mask ~0; the
    // program's own registers and constants, and fields, 0.
    struct Src {
        const double* p = nullptr;
        std::size_t mask = 0;
    };
    enum class Code : std::uint8_t {
        Mul, Div, MulDivSigned, Round, Func, Sum, SumReturn, CheckWhole, Mod, Compare,
        Not, And, Or, Xor, Same, JumpIfFalse, Fail, Return,
        Literal, End, SumProducts,  // of a CompiledSequence only
    };
    struct Instr {
        Code code;
        std::uint8_t message = 0;  // index into the message table
        std::uint8_t sub = 0;      // comparison
        std::uint8_t flags = 0;
        std::uint32_t slot = 0;    // frame index of the result, while compiling
        double* dst = nullptr;     // the result's register
        Src a, b;
        std::uint32_t first = 0, count = 0;  // Sum terms, or jump target
        FunctionValue function = nullptr;    // of Func
    };
    // A term of a sum: a - x is a + (-x) exactly, and -x is x * -1 exactly
    // (zeros included), so a "-" term is its value times -1.
    struct Term {
        Src src;
        double sign;  // 1, or -1 for a "-" term
    };
    // A term of SumProducts: a value, or a product or quotient of two values
    // computed and written back where it stands.
    enum class TermOp : std::uint8_t { Read, Mul, Div };
    struct ProductTerm {
        Src a, b;
        double sign;  // as Term::sign
        TermOp op;
        std::uint8_t message;  // of the product or quotient
    };
    // Flags of MulDivSigned. kGuardB: b must have no "-" in its text; if it has,
    // the evaluation fails (kGuardFails) or goes to the literal evaluator.
    // kDirect (Return, SumReturn of a sequence's entry with one target): the
    // value goes to dst[step], and the next entry's code is `slot` instructions on.
    enum Flags : std::uint8_t { kNegA = 1, kNegB = 2, kGuardB = 4, kGuardFails = 8, kDivide = 16, kDirect = 32 };

    CompiledExpression() = default;
    CompiledExpression(const CompiledExpression&) = delete;
    CompiledExpression& operator=(const CompiledExpression&) = delete;

    // Evaluates at `step` (the store's arrays must hold it). Failed: `message`
    // is the failure's text. Bail: this evaluation needs the literal evaluator.
    EvalStatus run(std::uint32_t step, double& value, const char*& message) const;

    // The highest step every array the program reads holds.
    std::uint32_t lastStep() const { return lastStep_; }
    std::size_t size() const { return code_.size(); }

private:
    friend class ExpressionCompiler;
    friend class CompiledSequence;

    std::vector<Instr> code_;
    std::vector<Term> terms_;
    std::unique_ptr<double[]> frame_;  // [0] runstep, then constants and registers
    std::size_t frameSize_ = 0;
    std::uint32_t lastStep_ = 0;
    bool exact_ = false;  // double-precision arithmetic: values are not rounded
};

// The entries of a run's evaluation order as one program: each entry's value
// goes into its targets at the step, and the next entry follows without a call
// of its own. An entry without a program, or one whose evaluation fails or
// hands over, stops the pass at that entry; the caller deals with it and goes
// on from the next.
class CompiledSequence {
public:
    // A list of value arrays that entries write their value into; entries with
    // the same formula share one (so a model of many equal formulas does not
    // keep a list per entry).
    std::size_t addTargets(std::vector<double*> targets);
    // The programs must outlive the sequence. `program` may be null; `targets`
    // comes from addTargets.
    void add(const CompiledExpression* program, std::size_t targets);

    // Runs the entries from `first` on at `step`. Ok: all of them went
    // through. Otherwise `at` is the entry that did not give a value (its
    // targets untouched): Failed with `message`, or Bail for the literal evaluator.
    EvalStatus run(std::uint32_t step, std::size_t first, std::size_t& at, const char*& message) const;

    // From now on the entry goes to the literal evaluator.
    void leaveToLiteral(std::size_t entry);

    std::size_t entries() const { return entryStart_.empty() ? 0 : entryStart_.size() - 1; }

private:
    // A program of products and quotients followed by the sum of terms that
    // holds each of them once, in their order, as one SumProducts.
    bool addFused(const CompiledExpression& program, const std::function<void(CompiledExpression::Src&)>& relink);

    std::vector<CompiledExpression::Instr> code_;
    std::vector<CompiledExpression::Term> terms_;
    std::vector<CompiledExpression::ProductTerm> products_;
    std::vector<std::size_t> entryStart_;  // and the position of the closing End
    std::vector<std::size_t> entryTargets_;  // per entry, its list of targets
    std::vector<std::size_t> targetStart_{0};  // per list, where it starts in targets_ (and one past the last)
    std::vector<double*> targets_;
    std::unique_ptr<double> runstep_ = std::make_unique<double>(0);
    // The entries' registers and constants; a deque keeps them in place as it grows.
    std::deque<double> frame_;
    std::uint32_t lastStep_ = ~std::uint32_t{0};
    bool exact_ = false;  // taken from the programs added (all of one run)
};

// Null when the expression holds a form that only the literal evaluator
// handles identically. The program reads the store's arrays as they are now:
// it is valid until they are resized or released.
std::unique_ptr<CompiledExpression> compileExpression(std::string_view expression, const ModelStore& store,
                                                      const NameTable& names);

// The messages a compiled program can fail with, by index.
const char* compiledMessage(std::uint8_t index);

}  // namespace quelta::engine
