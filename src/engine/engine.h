#pragma once
// The operations of the text model engine over the one model store: reading a
// text model, evaluating expressions and the simulation run.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_host.h"
#include "engine/model_lines.h"
#include "engine/model_store.h"
#include "engine/names.h"

namespace quelta::engine {

inline constexpr const char* kModelFileError = "Model file error!";
inline constexpr const char* kTimeFrameError = "Time frame error!";
inline constexpr const char* kModelFormatError = "Model format error!";
inline constexpr const char* kElementsDeclarationError = "Elements declaration error!";
inline constexpr const char* kModelDeclarationError = "Model declaration error!";
inline constexpr const char* kListedElementError = "Error in listed element: ";
inline constexpr const char* kDivisionByZero = "Division by zero!";
inline constexpr const char* kCircularDefinition = "Circular definition: ";

// The four section lines of a text model, in their order.
inline constexpr const char* kSectionWords[4] = {"constant_elements", "listed_elements",
                                                 "intermediate_elements", "state_elements"};

// Steps after the start for a time frame: (end - start) / step rounded up.
// Empty when the frame gives no whole, non-negative count.
std::optional<std::uint64_t> stepCount(double starttime, double endtime, double timestep);

// Reads a text model file (a tagged value stream: Integer n, then n Strings).
// Throws std::runtime_error or stream::StreamError; a negative line count, or
// one larger than the bytes left could hold, is refused before anything is
// allocated.
ModelLines readModelFile(const std::string& path);
ModelLines decodeModelLines(const std::vector<std::uint8_t>& bytes);
std::vector<std::string> readModelFileLines(const std::string& path);
// A text model written as plain text, one line a line ("\n" or "\r\n"; a
// byte order mark before the first is dropped). Throws std::runtime_error.
ModelLines readPlainTextModel(const std::string& path);
ModelLines decodePlainTextModel(std::string_view text);
std::vector<std::string> decodeModelFile(const std::vector<std::uint8_t>& bytes);
// Reads a model in either of its forms: a name ending in ".ptm" (any letter
// case) is a text model file, any other file plain text with one model line
// per text line (LF or CR LF; a UTF-8 byte order mark is dropped). Both read
// through stream::readFileBytes, so anything but a regular file within its
// size limit is refused. Throws std::runtime_error or stream::StreamError.
ModelLines readModelLines(const std::string& path);
std::vector<std::uint8_t> encodeModelFile(const std::vector<std::string>& lines);
std::vector<std::uint8_t> encodeModelFile(const ModelLines& lines);

// Whole-name test of the ordering: `name` occurs in `expression` bounded on the
// left by the start or one of + - * / = ( ) and on the right by the end, one of
// those, or ">=" / "<=".
bool isdelimited(const std::string& expression, std::size_t pos, std::size_t length);
bool mentionsname(const std::string& name, const std::string& expression);

// Which evaluator the run uses. Both give the same store bit for bit; the
// literal one rewrites each formula's text at every step, the compiled one
// (the default) compiles each formula once per run.
enum class EvaluatorKind { Literal, Compiled };

// Where a failure happened, beside its message: the model text line for a
// reader failure; the element, its formula, the step and its time for a
// failure during a run (and the element's line when the model came from text).
struct ErrorLocation {
    std::uint32_t line = 0;  // 1-based line of the model text; 0 when unknown
    std::string lineText;    // that line as written
    std::string element;     // the element being computed
    std::string formula;
    bool atStep = false;
    std::uint32_t step = 0;
    double time = 0;
    std::string note;  // what is wrong there when the message does not say it
};

// A failure as data: the message the user is shown, unchanged, and its location.
struct EngineError {
    std::string message;
    ErrorLocation where;
    bool located() const { return where.line != 0 || !where.element.empty(); }
    // The location in words, "" when there is none: "line 7: [*]k=1/" or
    // "element 'x' at step 3 (time 1.5): a/b" (the line follows when known).
    std::string detail() const;
};

// A name used in a formula that names no element, no reserved name, no
// function and no word of the language.
struct UnknownName {
    std::string name;
    std::string element;  // whose formula (or initial value) uses it
    std::uint32_t line = 0;  // the element's model text line, when known
    std::string text() const { return "unknown name '" + name + "' in the formula of '" + element + "'"; }
};
// Every unknown name of the store's model, in the order of the elements
// (constants, intermediates, states with their rates), each once per element.
std::vector<UnknownName> unknownNames(const ModelStore& store);

// Figures of the last run (tinhtoanmohinh), for --stats and the benchmarks.
struct RunStats {
    double seconds = 0;                // the run itself: no reading, no output
    std::uint64_t elementSteps = 0;    // element values computed (constants, states, intermediates, rates)
    std::uint64_t evaluations = 0;     // expression evaluations
    std::uint64_t literalEvaluations = 0;  // of those, by the literal evaluator
    std::uint32_t compiledFormulas = 0;    // distinct formula texts compiled
    std::uint32_t literalFormulas = 0;     // distinct formula texts left to the literal evaluator
};

class Engine {
public:
    Engine(ModelStore& store, EngineHost& host);

    ModelStore& store() { return s_; }
    // The caller's side: whoever runs the engine shows its messages there too.
    EngineHost& host() { return host_; }

    // Reads the file named by the store's `modelfile` (readModelLines), runs it
    // and transfers the results.
    void readtextmodel();
    // The same from lines already read (a plain text model).
    void readtextmodelLines(const std::vector<std::string>& lines);
    void readtextmodelLines(ModelLines lines);

    // Evaluates the store's `sendstr` at the current `runstep`; failures report,
    // clean up and set `exitRUN`.
    void evalexpression(double& result);

    // tinhtoanmohinh ("compute the model"): the simulation run over the whole time frame.
    void tinhtoanmohinh();

    void setEvaluator(EvaluatorKind kind) { evaluator_ = kind; }
    EvaluatorKind evaluator() const { return evaluator_; }
    const RunStats& lastRunStats() const { return stats_; }

    // The last failure of a read or a run (message and location); cleared when
    // a read or a run begins.
    const std::optional<EngineError>& lastError() const { return lastError_; }
    // Forgets which text lines the elements came from (a model filled from elsewhere).
    void clearSourceLines() {
        sourceLines_.clear();
        sourceText_ = ModelLines();
    }
    void clearLastError() { lastError_.reset(); }
    // A failure found by whoever fills the store (a scheme run): kept as the
    // last error and shown through the host.
    void reportError(EngineError error) {
        lastError_ = std::move(error);
        host_.showError(*lastError_);
    }
    // Adds the model text line of the error's element, when this engine read
    // the model from text (a failure met by another engine on a copy of it).
    void locate(EngineError& error) const;

    // Values that replace the expressions of constants and the initial values
    // of states (1-based indexes into the store) at step 0 of every later run;
    // for the runs of a multi-run analysis.
    struct StartValue {
        bool state = false;
        std::uint32_t index = 0;
        double value = 0;
    };
    void setStartValues(std::vector<StartValue> values) { startValues_ = std::move(values); }
    // Keeps the evaluation order and the compiled programs from one run to the
    // next. Only for a store whose names, formulas and array sizes stay the
    // same between the runs.
    void keepPreparation(bool on);

    // Rebuilds the name table after names change outside a run.
    void prepareNames() { names_.build(s_); }
    const NameTable& names() const { return names_; }

    // The clean-up of a failing evaluation (message already known).
    void evaluationFailed(const std::string& message);

private:
    void readLines(ModelLines lines);
    void readFailed(std::uint16_t np0, std::uint16_t nv0, std::uint16_t ns0, ErrorLocation where);
    bool orderEvaluation();
    void runFailed(const std::string& message);
    void fail(const std::string& message, ErrorLocation where);
    ErrorLocation currentLocation() const;
    std::uint32_t sourceLine(const std::string& name) const;
    bool prepareRun();
    bool evaluateLiteral(const std::string& expression, double& value);
    void runSteps();

    ModelStore& s_;
    EngineHost& host_;
    NameTable names_;
    // For each distinct formula text: the intermediates (k) and rates (-k)
    // holding it, which all receive each evaluation of it.
    std::vector<std::vector<std::int32_t>> sameFormula_;
    EvaluatorKind evaluator_ = EvaluatorKind::Compiled;
    RunStats stats_;
    std::optional<EngineError> lastError_;
    // Model text lines by element name (first definition), from the last read.
    std::vector<std::pair<std::string, std::uint32_t>> sourceLines_;
    // The lines as written: the reader puts each into the normal form as it
    // goes, so a large model is not held twice.
    ModelLines sourceText_;
    // What is being evaluated, for the location of a failure: 0 none, 1 a
    // constant, 2 a state's initial value, 3 an entry of the evaluation order,
    // 4 a state's Euler step; with its index.
    int evaluating_ = 0;
    std::size_t evaluatingIndex_ = 0;
    std::vector<StartValue> startValues_;
    bool keepPreparation_ = false;
    struct Prepared;
    std::unique_ptr<Prepared> prepared_;

public:
    ~Engine();
};

}  // namespace quelta::engine
