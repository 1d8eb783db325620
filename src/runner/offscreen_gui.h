#pragma once
// Drawing needs a QGuiApplication; the runner has no display.
#include <QCoreApplication>
#include <QGuiApplication>
#include <iostream>
#include <memory>

namespace quelta::runner {

class OffscreenGui {
public:
    OffscreenGui() {
        if (QCoreApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The runner's stderr carries the system's messages; keep Qt's notes
        // about the desktop session it does not have out of it.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtDebugMsg || type == QtInfoMsg || text.startsWith(QLatin1String("QStandardPaths:"))) return;
            std::cerr << text.toStdString() << '\n';
        });
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }

private:
    static inline int argc_ = 1;
    static inline char name_[] = "quelta-run";
    static inline char* argv_[] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace quelta::runner
