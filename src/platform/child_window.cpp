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

}  // namespace quelta::platform
