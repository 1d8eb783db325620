/*
 * Keeps the runner's tables of commands, dumps, runs and checks, keyed by command name or
 * lower-case extension. It also splits a command's arguments into positional values, "--name
 * value" pairs and flags, and turns bad options and failed writes into the runner's UsageError and
 * Failure. Each table is a function-local static reached through table<Entry>(), created on first
 * use, so the add functions can fill it in any order before the commands are looked up.
 */
#include "runner/commands.h"
#include "stream/ascii.h"

#include <algorithm>

#include "engine/number_text.h"
#include "stream/file_io.h"

namespace quelta::runner {

namespace {

// One table of each kind of entry, filled by the parts' add functions.
template <class Entry>
std::map<std::string, Entry>& table() {
    // Each instantiation of the template has its own static map, so Command, Dumper, ExtensionRun
    // and ExtensionCheck never share entries.
    static std::map<std::string, Entry> entries;
    return entries;
}

}  // namespace

std::map<std::string, Command>& commands() { return table<Command>(); }
std::map<std::string, Dumper>& dumpers() { return table<Dumper>(); }
std::map<std::string, ExtensionRun>& extensionRuns() { return table<ExtensionRun>(); }
std::map<std::string, ExtensionCheck>& extensionChecks() { return table<ExtensionCheck>(); }

// A second add under the same name or extension replaces the earlier entry instead of failing.
void add(const std::string& name, Command c) { commands()[name] = std::move(c); }
void add(const std::string& extension, Dumper d) { dumpers()[extension] = std::move(d); }
void add(const std::string& extension, ExtensionRun r) { extensionRuns()[extension] = std::move(r); }
void add(const std::string& extension, ExtensionCheck c) { extensionChecks()[extension] = std::move(c); }

bool Options::has(const std::string& flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

const std::string* Options::value(const std::string& name) const {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

Options parseOptions(const Args& args, const std::vector<std::string>& valued,
                     const std::vector<std::string>& boolean) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only a leading "--" marks an option, so "-x" or a lone "-" is taken as a positional
        // argument.
        if (a.rfind("--", 0) != 0) {
            o.positional.push_back(a);
        } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
            // The ++i consumes the value so it is not read again as positional; the value is taken
            // even if it starts with "--", and a repeated option keeps its last value.
            o.values[a] = args[++i];
        } else if (std::find(boolean.begin(), boolean.end(), a) != boolean.end()) {
            o.flags.push_back(a);
        } else {
            throw UsageError{"unknown option " + a};
        }
    }
    return o;
}

double numberOption(const Options& o, const std::string& name) {
    const std::string* text = o.value(name);
    if (!text) throw UsageError{name + " is required"};
    // The default NumberFormat reads "." as the decimal separator whatever the workbench's
    // setting, so a "--x 0.5" reads as 0.5.
    const auto v = engine::parseUserNumber(*text, engine::NumberFormat{});
    if (!v) throw UsageError{name + ": '" + *text + "' is not a number"};
    return *v;
}

namespace {

template <class Bytes>
void writeAtomically(const std::string& path, const Bytes& bytes) {
    try {
        stream::writeFileAtomic(path, bytes);
    } catch (const stream::WriteRefused& e) {
        throw Failure{e.what()};
    } catch (const std::exception&) {
        throw Failure{"Error while saving file!"};
    }
}

}  // namespace

void writeOutput(const std::string& path, const std::string& bytes) { writeAtomically(path, bytes); }
void writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes) { writeAtomically(path, bytes); }

std::string lowerExtension(const std::string& path) { return stream::lowerExtension(path); }

}  // namespace quelta::runner
