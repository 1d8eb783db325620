#pragma once
// Shared by the runner's commands: reading a model from a file and running it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "engine/engine.h"
#include "table/table_data.h"

namespace quelta::runner {

// Collects the engine's messages for stderr.
class RunnerHost : public engine::EngineHost {
public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void storedata() override { transferred = true; }
    std::vector<std::string> messages;
    bool transferred = false;
};

// True for names ending in ".ptm" in any letter case.
bool hasExtension(const std::string& path, const std::string& ext);

// The lines of a model: a .ptm file is a tagged value stream, anything else a
// plain text file with one model line per text line. Throws on a read failure.
engine::ModelLines readModelLines(const std::string& path);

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
