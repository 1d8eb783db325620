#pragma once
// Sessions on a real X display answer their dialogs with timers; should a
// dialog nobody expected come up, this names it in a test failure and closes it,
// so the session fails instead of waiting for ever.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace quelta::testing {

// Pumps events until `condition` holds; false when it has not after `ms`.
inline bool waitFor(const std::function<bool()>& condition, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

class ModalWatchdog {
public:
    explicit ModalWatchdog(int patienceMs = 20000) : patience_(patienceMs) {
        timer_.setInterval(250);
        QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
        timer_.start();
    }

private:
    void check() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != watched_) {
            watched_ = modal;
            since_.start();
            return;
        }
        if (!modal || since_.elapsed() < patience_) return;
        QString text;
        for (auto* label : modal->findChildren<QLabel*>()) text += label->text() + " | ";
        for (auto* edit : modal->findChildren<QLineEdit*>()) text += edit->text() + " | ";
        ADD_FAILURE() << "a dialog stayed open: " << modal->metaObject()->className() << " \""
                      << modal->windowTitle().toStdString() << "\" " << text.toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        watched_ = nullptr;
    }

    int patience_;
    QTimer timer_;
    QPointer<QWidget> watched_;
    QElapsedTimer since_;
};

}  // namespace quelta::testing
