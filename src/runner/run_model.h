#pragma once
// Shared by the runner's commands: reading a model from a file and running it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/commands.h"
#include "engine/engine.h"
#include "table/table_data.h"

namespace quelta::runner {

// Collects the engine's messages for stderr; failures and unknown names are
// located in `file` as compilers do (see locatedMessage).
class RunnerHost : public engine::EngineHost {
public:
    RunnerHost() = default;
    explicit RunnerHost(std::string modelFile) : file(std::move(modelFile)) {}
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const engine::EngineError& e) override;
    void reportUnknownNames(const std::vector<engine::UnknownName>& names) override;
    void resultsReady() override { transferred = true; }
    std::string file;
    // False when the model's lines are a translation of the file (an imported
    // model): its line numbers would point nowhere in the file.
    bool linesOfFile = true;
    std::vector<std::string> messages;
    bool transferred = false;
};

// "FILE:LINE: message" for a failure on a line of the model,
// "FILE:LINE: element NAME at step S (time T): message" for one during a run
// (without ":LINE" when the model has no lines, a scheme), "FILE: message"
// otherwise; what the message does not say follows on an indented line. The
// message alone when there is no file.
std::string locatedMessage(const std::string& file, const engine::EngineError& e);

// The lines of a model, read as the workbench's Run command reads them.
using engine::readModelLines;
// The same, a read failure thrown as the runner's located "Model file error!".
engine::ModelLines readModelLinesOrFail(const std::string& path);

// CSV of a finished run: header "step,time," and the element names in the
// results table's column order, then one line per step.
std::string resultsCsv(const engine::ModelStore& s);
// The same handed to `out` a piece at a time (the header, then some 64 KiB of rows).
void writeResultsCsv(const engine::ModelStore& s, const std::function<void(std::string_view)>& out);

std::string csvField(const std::string& text);

// The outputs of a finished run: the CSV to --csv or stdout, the results
// table to --tbl when asked.
void writeRunOutputs(const engine::ModelStore& s, const Options& o);

// --evaluator literal|compiled (compiled when not given); a usage error otherwise.
engine::EvaluatorKind evaluatorOption(const Options& o);
// --precision double|four-decimal (`fallback` when not given); a usage error otherwise.
engine::Arithmetic precisionOption(const Options& o, engine::Arithmetic fallback);
// --stats: the run's own figures on stderr (no reading, no output).
void printStats(const engine::RunStats& r);

}  // namespace quelta::runner
