// quelta-run: the headless runner of Quelta Studio.
#include <iostream>

#include "runner/commands.h"

namespace {

using namespace quelta::runner;

// Lists the bare-model form first, then one line per registered command in the order commands()
// iterates.
std::string usage() {
    std::string text = "usage:\n  quelta-run MODEL [options]     the same as 'run MODEL'\n";
    for (const auto& [name, c] : commands()) text += "  quelta-run " + c.usage + "\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // The runner's commands, part by part.
    addModelCommands();
    addCheckCommand();
    addSchemeCommands();
    addInterchangeCommands();
    addGraphCommands();
    addTableCommand();
    addAnalysisCommands();
    // These are the arguments after the program name. An empty list prints usage on stderr and
    // exits 2, while a help word prints it on stdout and exits 0.
    Args args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << usage();
        return 2;
    }
    if (args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        std::cout << usage();
        return 0;
    }
    try {
        // A first argument that names no command is taken as a model, so the whole list goes to
        // run. Usage errors exit 2 with the usage text; failures exit 1 with their message alone.
        const auto it = commands().find(args[0]);
        if (it != commands().end()) return it->second.run(Args(args.begin() + 1, args.end()));
        return commands().at("run").run(args);
    } catch (const UsageError& e) {
        std::cerr << "quelta-run: " << e.text << "\n" << usage();
        return 2;
    } catch (const Failure& f) {
        std::cerr << f.message << '\n';
        return 1;
    }
}
