#pragma once
// A model as the Python module holds it: the file's bytes read once into the
// model language (a text model, a model of another tool translated, or a
// scheme with its time frame), run once as Run runs it, and kept as the store
// every later run and sweep starts from. Plain C++; module.cpp binds it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/multirun.h"
#include "engine/engine.h"
#include "scheme/scheme.h"

namespace quelta::python {

// A failure of a read or a run, raised in Python as quelta.ModelError.
struct ModelFailure {
    engine::EngineError error;
    std::string file;                   // the model's name, "" when none
    std::vector<std::string> messages;  // what the engine said before it (unknown names)
    // In a sweep: the run that failed and the values it gave the varied elements.
    std::optional<std::uint64_t> run;
    std::vector<std::pair<std::string, double>> values;
    // The located message, as quelta-run prints it.
    std::string text() const;
};

// A time frame given instead of the model's own (all three for a scheme).
struct TimeFrameOverride {
    std::optional<double> start, end, step;
    bool any() const { return start || end || step; }
};

// One run's request: values that replace constants and initial values at
// step 0 (by the names the model shows or the store's), and how to compute.
struct RunRequest {
    std::vector<std::pair<std::string, double>> constants, initial;
    TimeFrameOverride frame;
    std::optional<engine::Arithmetic> arithmetic;  // the model's default when empty
    engine::EvaluatorKind evaluator = engine::EvaluatorKind::Compiled;
};

// A finished run: its own store (nothing shared with the model's) and the
// columns of the results in the table's order.
struct RunOutput {
    engine::ModelStore store;
    struct Column {
        std::string name;
        engine::TRealArrayRef values;  // per step, or the constants' array
        std::size_t index = 0;         // the constant's entry; 0 for a per-step column
    };
    std::vector<Column> columns;
    std::vector<std::string> messages;
};

enum class ModelKind { Text, Imported, Scheme };

class LoadedModel {
public:
    // Reads `bytes` as the file `name` (its extension says the kind: .ptm, .vec,
    // .xmile, .stmx, .mdl, anything else plain text) and runs it once. A
    // scheme needs the whole time frame. Throws ModelFailure.
    LoadedModel(std::string bytes, std::string name, TimeFrameOverride frame);

    ModelKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    const std::string& bytes() const { return bytes_; }
    const TimeFrameOverride& frameGiven() const { return frameGiven_; }
    engine::Arithmetic defaultArithmetic() const { return kind_ == ModelKind::Imported ? engine::Arithmetic::Double : engine::Arithmetic::FourDecimal; }
    // The store of the load's run.
    const engine::ModelStore& store() const { return *template_; }
    // The model's import report (a model of another tool), else "".
    const std::string& report() const { return report_; }

    // The name the results show for a store name, and the store name for a
    // name as shown or as stored ("" when it names nothing).
    std::string shown(const std::string& storeName) const;
    std::string storeName(const std::string& given) const;

    // A run on a store of its own: safe from several threads at once. Throws
    // ModelFailure, or std::invalid_argument for a name that is no constant
    // (or state).
    std::unique_ptr<RunOutput> run(const RunRequest& request) const;

    // The settings of a sweep over this model, names as stored; the store a
    // sweep starts from in the given arithmetic. Throws std::invalid_argument.
    struct SweepRequest {
        std::vector<std::pair<std::string, std::string>> vary;  // name, distribution text
        std::uint64_t runs = 0, seed = 1;
        bool lhs = false;
        unsigned threads = 0;
        std::optional<std::vector<std::string>> elements;
        std::optional<engine::Arithmetic> arithmetic;
        engine::EvaluatorKind evaluator = engine::EvaluatorKind::Compiled;
        std::optional<std::uint64_t> exactLimit;
    };
    analysis::MultiRunSettings sweepSettings(const SweepRequest& request) const;
    engine::ModelStore sweepStore(const SweepRequest& request) const;

    // A failed sweep run as a ModelFailure (located in the model's lines).
    ModelFailure sweepFailure(const analysis::MultiRunResult& r) const;
    ModelFailure sweepFailure(const engine::EngineError& error, std::uint64_t run,
                              const std::vector<std::string>& varied, const std::vector<double>& values) const;

private:
    bool fill(engine::Engine& eng, const TimeFrameOverride& frame) const;
    ModelFailure failure(const engine::Engine& eng, const std::vector<std::string>& messages) const;

    ModelKind kind_ = ModelKind::Text;
    std::string bytes_, name_;
    TimeFrameOverride frameGiven_;
    std::vector<std::string> lines_;                   // text and imported models
    std::map<std::string, std::string> displayNames_;  // imported: store name -> source name
    std::map<std::string, std::string> byDisplay_;     // and back
    std::string report_;
    scheme::Scheme scheme_;
    std::shared_ptr<engine::ModelStore> template_;
    // For locating sweep failures in the model's lines.
    std::unique_ptr<engine::EngineHost> host_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace quelta::python
