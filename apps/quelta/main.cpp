// quelta: the workbench of Quelta Studio.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyleFactory>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "analysis/gui/multirun_commands.h"
#include "editor/gui/TEditForm.h"
#include "graph/gui/graph_commands.h"
#include "interchange/gui/imported_model_window.h"
#include "scheme/gui/TSchemaWindow.h"
#include "shell/tsimform.h"
#include "table/gui/TResultsForm.h"

namespace {

// Any of the three variables set to a nonempty value counts as a display, so
// QT_QPA_PLATFORM=offscreen also takes the window path.
bool hasDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(v);
        if (value && *value) return true;
    }
    return false;
}

// Reads the executable's path from /proc/self/exe, passing one byte less than the buffer and using
// the returned length, since readlink does not end the text; on failure argv0 is used. Returns the
// part before the last slash, or "." when there is none: /opt/q/quelta gives /opt/q.
std::string programFolder(const char* argv0) {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    const std::string self = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string(argv0);
    const std::size_t slash = self.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

bool executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// The extension from the last dot, lowered in ASCII, must be .ptm or .txt, so Model.PTM counts and
// a name without a dot does not.
bool isTextModel(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".ptm" || ext == ".txt";
}

// Without a display the workbench cannot open a window: run the model headless.
int runHeadless(int argc, char** argv) {
    const std::string folder = programFolder(argv[0]);
    std::string model = argc > 1 ? argv[1] : std::string();
    // With no argument, or one that is not a text model, the example next to the program is used,
    // else the one in the build's examples folder.
    if (model.empty() || !isTextModel(model)) {
        model = folder + "/examples/population.ptm";
        if (::access(model.c_str(), R_OK) != 0) model = std::string(QUELTA_EXAMPLES_DIR) + "/population.ptm";
    }
    std::string runner;
    // The loop does not stop at a match, so the second candidate wins when both exist; with
    // neither, execvp searches PATH for quelta-run.
    for (const std::string& candidate : {folder + "/quelta-run", folder + "/../quelta-run/quelta-run"})
        if (executable(candidate)) runner = candidate;
    std::cerr << "quelta: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset); "
                 "running "
              << model << " with quelta-run instead.\n";
    if (runner.empty()) runner = "quelta-run";
    // The argument list ends in nullptr as execvp requires. execvp returns only when it could not
    // start the program, so reaching the next line means failure.
    std::vector<char*> args{runner.data(), const_cast<char*>("run"), model.data(), nullptr};
    ::execvp(runner.c_str(), args.data());
    std::cerr << "quelta: cannot start quelta-run\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before QApplication is built, so a start without a display never constructs it.
    if (!hasDisplay()) return runHeadless(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelta Studio"));
    QApplication::setApplicationVersion(QStringLiteral(QUELTA_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    quelta::shell::tsimform::Options options;
    options.arguments = QApplication::arguments();
    // The kinds of child window of the workbench, in the order of their menus.
    quelta::platform::ChildWindowRegistry kinds{
        quelta::editor::textWindowKind(),
        quelta::graph::graphWindowKind(),
        quelta::scheme::schemeWindowKind(),
        quelta::table::tableWindowKind(),
        quelta::interchange::importedModelKind(),
        quelta::analysis::multiRunKind(),
    };
    quelta::shell::tsimform main(options, std::move(kinds));
    main.showMaximized();
    return QApplication::exec();
}
