#pragma once
// A scheme window against the stand-in main window and the scripted platform,
// with the mouse gestures a user makes on its drawing.
#include <QFile>
#include <QTest>
#include <memory>

#include "fake_main_window.h"
#include "scheme/gui/TSchemaWindow.h"
#include "scheme/gui/element_dialogs.h"
#include "scheme/gui/element_forms.h"
#include "scripted_fixture.h"

namespace quelta::scheme::test {

class SchemeWindowTest : public quelta::test::ScriptedTest {
protected:
    SchemeWindowTest() {
        w = new TSchemaWindow(main);
        w->FormCreate();
        w->FormActivate();
        w->show();
    }
    ~SchemeWindowTest() override { delete w; }

    Scheme& s() { return w->scheme; }

    // A press and release at one point.
    void click(int x, int y, bool shift = false) {
        w->PaintBox1MouseDown(x, y, shift);
        w->PaintBox1MouseUp(x, y, shift);
    }
    // A press at `from`, moves in a few steps, and a release at `to`.
    void drag(QPoint from, QPoint to, bool shift = false, int steps = 4) {
        w->PaintBox1MouseDown(from.x(), from.y(), shift);
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            w->PaintBox1MouseMove(p.x(), p.y(), shift);
        }
        w->PaintBox1MouseUp(to.x(), to.y(), shift);
    }
    // An element of the kind whose button is pressed, placed by one press.
    std::int32_t insert(void (TSchemaWindow::*button)(), int x, int y) {
        (w->*button)();
        click(x, y);
        return static_cast<std::int32_t>(s().Elements.size()) - 1;
    }
    // A link drawn in link mode: a press inside the source, moves out of it
    // and on to the target, and a release there.
    void drawLink(QPoint from, QPoint to) {
        w->ConectionClick();
        w->PaintBox1MouseDown(from.x(), from.y(), false);
        for (int i = 0; i <= 8; ++i) {
            const QPoint p = from + (to - from) * i / 8;
            w->PaintBox1MouseMove(p.x(), p.y(), false);
        }
        w->PaintBox1MouseUp(to.x(), to.y(), false);
    }

    QColor shownPixel(int x, int y) const { return w->shownImage().pixelColor(x, y); }

    QByteArray fileBytes(const QString& p) const {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString& p, const QByteArray& bytes) const {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    quelta::test::FakeMainWindow main;
    TSchemaWindow* w = nullptr;
};

}  // namespace quelta::scheme::test
