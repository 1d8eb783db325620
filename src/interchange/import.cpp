/*
 * Chooses a reader by the path's lower-cased extension, flattens the arrays of the model it reads
 * and translates that model. A file that cannot be opened, or that has any other extension, gets a
 * refused result instead. Its report names the file by its base name alone and says that nothing
 * was written.
 */
#include "interchange/import.h"
#include "stream/ascii.h"

#include <fstream>
#include <sstream>

#include "interchange/readers.h"

namespace quelta::interchange {

namespace {

std::string lowerExtension(const std::string& path) { return stream::lowerExtension(path); }

std::string baseName(const std::string& path) {
    // Both separators count, so "C:\m\a.mdl" and "m/a.mdl" both give "a.mdl".
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

ImportResult refusedWith(const std::string& path, const std::string& message) {
    ImportResult r;
    r.refused = true;
    r.refusals.push_back("Refused: " + message);
    r.report = "Source: " + baseName(path) + "\nRefused: " + message + "\nNothing was written.\n";
    return r;
}

}  // namespace

bool isImportable(const std::string& path) {
    const std::string e = lowerExtension(path);
    return e == ".xmile" || e == ".stmx" || e == ".mdl";
}

ImportResult importText(const std::string& text, const std::string& path) {
    const std::string e = lowerExtension(path);
    if (e == ".mdl" || e == ".xmile" || e == ".stmx") {
        ModelDescription m = e == ".mdl" ? readMdl(text, baseName(path)) : readXmile(text, baseName(path));
        flattenArrays(m);
        return translate(m);
    }
    return refusedWith(path, "the file is neither XMILE (.xmile, .stmx) nor .mdl");
}

ImportResult importFile(const std::string& path) {
    // Binary mode passes the file's bytes unchanged, so "\r\n" line ends and a leading byte order
    // mark reach the readers as they are.
    std::ifstream in(path, std::ios::binary);
    if (!in) return refusedWith(path, "the file cannot be opened");
    std::ostringstream all;
    all << in.rdbuf();
    return importText(all.str(), path);
}

std::string refusalMessage(const ImportResult& r) {
    if (r.refusals.empty()) return {};
    return r.refusals.front();
}

}  // namespace quelta::interchange
