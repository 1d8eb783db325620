#pragma once
// The private controls of a window, found by their objectName as a user's
// tools find them.
#include <gtest/gtest.h>

#include <QAction>
#include <QList>
#include <QObject>
#include <QString>
#include <initializer_list>

namespace quelta::test {

template <class T>
T* control(const QObject& window, const QString& name) {
    T* c = window.findChild<T*>(name);
    if (!c) ADD_FAILURE() << "no control " << name.toStdString();
    return c;
}

inline QAction* action(const QObject& window, const QString& name) { return control<QAction>(window, name); }

inline QList<QAction*> actions(const QObject& window, std::initializer_list<const char*> names) {
    QList<QAction*> list;
    for (const char* name : names) list << action(window, QLatin1String(name));
    return list;
}

// The handler behind the menu item or tool button `name`, run as a test runs a
// handler: whether or not the item is enabled.
inline void trigger(const QObject& window, const QString& name) {
    if (QAction* a = action(window, name)) emit a->triggered(a->isChecked());
}

}  // namespace quelta::test
