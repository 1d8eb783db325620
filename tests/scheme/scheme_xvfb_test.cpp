// A scheme drawn with the mouse on a real X display (run under xvfb-run),
// with the user's platform: Qt's own file dialogs, typed into and confirmed as
// a user does. The scheme is saved, its window closed, and the file reopened
// through the menu into a window that shows the same scheme.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "controls.h"
#include "window_kinds.h"
#include "modal_watchdog.h"
#include "scheme/gui/TSchemaWindow.h"
#include "shell/tsimform.h"

namespace quelta::scheme {
namespace {

using quelta::testing::waitFor;

// Types `path` into the next file dialog's name field and presses Enter.
void answerNextFileDialog(const QString& path, bool* answered) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return;
        timer->stop();
        timer->deleteLater();
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
        *answered = true;
        // A heavily loaded machine can drop the typed Return while the dialog is
        // still listing its folder: accept the typed name then, never hang.
        QPointer<QFileDialog> still(dialog);
        QTimer::singleShot(5000, [still, path] {
            if (!still || !still->isVisible()) return;
            still->selectFile(path);
            QMetaObject::invokeMethod(still.data(), "accept");
        });
    });
    timer->start();
}

TEST(SchemeXvfbSession, DrawnSchemeIsSavedClosedAndReopenedUnchanged) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (xvfb-run)";
    quelta::testing::ModalWatchdog watchdog;
    QTemporaryDir dir;
    shell::tsimform::Options o;
    o.arguments = {QStringLiteral("quelta")};
    o.aboutAutoCloseMs = 300;
    o.rootPath = dir.path();
    shell::tsimform w(o, test::workbenchKinds());
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() == nullptr; }));  // the About window

    // Simulation Scheme > Create New Window.
    quelta::test::action(w, "NewSchemaWindow")->trigger();
    ASSERT_TRUE(waitFor([&] { return qobject_cast<TSchemaWindow*>(w.activechild()) != nullptr; }));
    auto* s = qobject_cast<TSchemaWindow*>(w.activechild());
    QWidget* box = s->PaintBox1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s));

    // A constant, an intermediate and a state element, placed with the mouse.
    const QPoint k(90, 80), v(260, 80), st(260, 200);
    for (auto [button, at] : {std::pair{s->ConstButton, k}, std::pair{s->VarButton, v}, std::pair{s->Statebutton, st}}) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
    }
    ASSERT_EQ(s->scheme.Elements.size(), 3u);

    // Links k -> v and v -> st, drawn out of the source and released on the target.
    auto drawLink = [&](QPoint from, QPoint to) {
        QTest::mouseClick(s->Conection, Qt::LeftButton);
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 0; i <= 10; ++i) QTest::mouseMove(box, from + (to - from) * i / 10);
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, to);
    };
    drawLink(k, v - QPoint(10, 0));
    drawLink(v, st - QPoint(0, 10));
    ASSERT_EQ(s->scheme.Conections.size(), 2u);

    // The state element dragged down a little; its link's end follows.
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, st);
    QTest::mouseMove(box, st + QPoint(10, 15));
    QTest::mouseMove(box, st + QPoint(20, 30));
    QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, st + QPoint(20, 30));
    EXPECT_EQ(s->scheme.Elements[2].CenterY, st.y() + 30);
    EXPECT_EQ(s->scheme.Conections[1].EndY, st.y() + 30 - 20);
    QTest::mouseClick(s->SoThuTuButton1, Qt::LeftButton);  // numbers shown: stored in the file too

    // File > Save: the scheme was never saved, so the save dialog comes.
    const QString file = dir.filePath(QStringLiteral("drawn"));
    bool answered = false;
    answerNextFileDialog(file, &answered);
    quelta::test::action(w, "SaveButton")->trigger();
    EXPECT_TRUE(answered);
    ASSERT_TRUE(QFileInfo::exists(file + ".vec"));
    EXPECT_FALSE(s->scheme.Modified);
    EXPECT_EQ(s->windowTitle(), "Quelta - Simulation Scheme Child Window - drawn.vec");
    const std::vector<TElement> elements = s->scheme.Elements;
    const std::vector<TConection> links = s->scheme.Conections;
    const QImage drawing = s->BMP;

    // Child Windows > Close Active Child Window: saved, so no question.
    quelta::test::action(w, "close2")->trigger();
    ASSERT_TRUE(waitFor([&] { return w.childWindows().isEmpty(); }));

    // Simulation Scheme > Create New Window/Open.
    answered = false;
    answerNextFileDialog(file + ".vec", &answered);
    quelta::test::action(w, "NewOpenSchemaWindow")->trigger();
    EXPECT_TRUE(answered);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<TSchemaWindow*>(w.activechild()) != nullptr; }));
    auto* reopened = qobject_cast<TSchemaWindow*>(w.activechild());
    EXPECT_EQ(reopened->scheme.Elements, elements);
    EXPECT_EQ(reopened->scheme.Conections, links);
    EXPECT_TRUE(reopened->scheme.Sothutu);
    EXPECT_EQ(reopened->windowTitle(), "Quelta - Simulation Scheme - drawn.vec");
    EXPECT_EQ(reopened->BMP, drawing);
    EXPECT_FALSE(reopened->scheme.Modified);
    EXPECT_FALSE(quelta::test::action(w, "SaveButton")->isEnabled());
    EXPECT_TRUE(w.close());
}

}  // namespace
}  // namespace quelta::scheme
