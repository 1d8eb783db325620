#include "platform/child_window.h"

#include <QCloseEvent>

#include "platform/main_window_services.h"

namespace quelta::platform {

ChildWindow::ChildWindow(MainWindowServices& main, QWidget* parent) : QWidget(parent), main_(main) {}

bool ChildWindow::FormCloseQuery() { return main_.Ready(); }

void ChildWindow::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Still counted while it cleans up (menucuasocon(-1) relies on it), gone after.
    FormClose();
    closing_ = true;
    event->accept();
}

ChildWindowRegistry& ChildWindowRegistry::instance() {
    static ChildWindowRegistry registry;
    return registry;
}

void ChildWindowRegistry::add(ChildWindowKind kind) {
    for (auto& k : kinds_) {
        if (k.kind == kind.kind) {
            k = std::move(kind);
            return;
        }
    }
    kinds_.push_back(std::move(kind));
}

const ChildWindowKind* ChildWindowRegistry::byKind(const QString& kind) const {
    for (const auto& k : kinds_)
        if (k.kind == kind) return &k;
    return nullptr;
}

const ChildWindowKind* ChildWindowRegistry::forOpenExtension(const QString& ext) const {
    for (const auto& k : kinds_)
        if (k.openExtensions.contains(ext)) return &k;
    return nullptr;
}

const ChildWindowKind* ChildWindowRegistry::forCommandLineExtension(const QString& ext) const {
    for (const auto& k : kinds_)
        if (k.commandLineExtensions.contains(ext)) return &k;
    return nullptr;
}

void ChildWindowRegistry::addCommand(const QString& name, Command command) { commands_[name] = std::move(command); }

const ChildWindowRegistry::Command* ChildWindowRegistry::command(const QString& name) const {
    const auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

}  // namespace quelta::platform
