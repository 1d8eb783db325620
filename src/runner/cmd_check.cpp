// `check FILE`: one command for every kind of file, by extension; a text model
// (.ptm or plain lines) unless another kind registered its check (a scheme,
// the models of other tools).
#include <iostream>

#include "runner/commands.h"
#include "runner/run_model.h"

namespace quelta::runner {

namespace {

// Reads and runs the model: every reader failure, unknown name and failure
// during the run, located, one per line. Exit 1 when there is any.
int checkModel(const std::string& path) {
    engine::ModelLines lines = readModelLinesOrFail(path);
    engine::ModelStore store;
    RunnerHost host(path);
    engine::Engine eng(store, host);
    store.exitRUN = false;
    eng.readtextmodelLines(std::move(lines));
    for (const auto& m : host.messages) std::cout << m << '\n';
    if (store.exitRUN || !host.messages.empty()) return 1;
    std::cout << path << ": no mistakes found\n";
    return 0;
}

int cmdCheck(const Args& args) {
    if (args.size() != 1) throw UsageError{"check needs one FILE"};
    const auto it = extensionChecks().find(lowerExtension(args[0]));
    return it != extensionChecks().end() ? it->second.check(args[0]) : checkModel(args[0]);
}

}  // namespace

void addCheckCommand() {
    add("check",
        Command{
            "check FILE                           a model's reading, names and run, located (exit 1 on a mistake);\n"
            "                                                  a scheme's completeness check (.vec);\n"
            "                                                  the import report of .xmile, .stmx, .mdl (exit 1 when\n"
            "                                                  something is refused)",
            cmdCheck});
}

}  // namespace quelta::runner
