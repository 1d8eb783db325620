#pragma once
// The runner's sub-commands. Each part of the system adds its own from its
// cmd_*.cpp file; the program lists the parts it has (apps/quelta-run/main.cpp).
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quelta::runner {

using Args = std::vector<std::string>;

// Exit code 2 with the usage text.
struct UsageError {
    std::string text;
};

// Exit code 1 with the system's message alone on stderr.
struct Failure {
    std::string message;
};

struct Command {
    std::string usage;  // one line: "run MODEL [--csv F]   run a model"
    std::function<int(const Args&)> run;
};

std::map<std::string, Command>& commands();

// `dump FILE` by the file's extension (lower case, with the dot).
using Dumper = std::function<void(const std::string& path)>;
std::map<std::string, Dumper>& dumpers();

struct Options;

// `run FILE` of a kind other than a text model, by the file's extension (lower
// case, with the dot), given the run command's options.
struct ExtensionRun {
    std::function<int(const Options&)> run;
};
std::map<std::string, ExtensionRun>& extensionRuns();

// `check FILE` of a kind other than a text model, by the file's extension
// (lower case, with the dot); the exit code.
struct ExtensionCheck {
    std::function<int(const std::string& path)> check;
};
std::map<std::string, ExtensionCheck>& extensionChecks();

// Adding a command, or a file type's dump, run or check.
void add(const std::string& name, Command c);
void add(const std::string& extension, Dumper d);
void add(const std::string& extension, ExtensionRun r);
void add(const std::string& extension, ExtensionCheck c);

// The parts' commands.
void addModelCommands();        // run, eval, convert, dump; .ptm and .tbl dumps
void addCheckCommand();         // check
void addSchemeCommands();       // export; .vec runs, checks and dumps
void addInterchangeCommands();  // export-xmile, import; .xmile, .stmx and .mdl runs and checks
void addGraphCommands();        // plot, sensitivity; .stm dumps
void addTableCommand();         // table
void addAnalysisCommands();     // sweep

// Options of a command: positional arguments, "--name value" pairs and "--flag"s.
struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::vector<std::string> flags;
    bool has(const std::string& flag) const;
    const std::string* value(const std::string& name) const;
};
Options parseOptions(const Args& args, const std::vector<std::string>& valued,
                     const std::vector<std::string>& boolean = {});

// A number option with "."; a bad number is a usage error.
double numberOption(const Options& o, const std::string& name);

// Writes a file atomically; a failure is "Error while saving file!", a
// read-only target the writer's message naming the file.
void writeOutput(const std::string& path, const std::string& bytes);
void writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes);

std::string lowerExtension(const std::string& path);

}  // namespace quelta::runner
