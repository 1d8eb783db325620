// Graphs on a real X display (run under xvfb-run) with the user's platform: Qt's
// own modal loops, file dialogs and mouse clicks, nothing scripted. A sample
// model is run and drawn as a time graph and as a phase graph, both saved as
// graph files; an animated drawing is paused and continued by clicks; then the
// workbench program itself is started again with the graph file on its command
// line and the graph is seen on the screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "controls.h"
#include "window_kinds.h"
#include "modal_watchdog.h"
#include "graph/graph_file.h"
#include "graph/gui/TGraphForm.h"
#include "graph/gui/tsimbitmapform.h"
#include "shell/dialogs.h"
#include "shell/tsimform.h"

namespace quelta::graph {
namespace {

using quelta::testing::waitFor;

// Acts on the next modal dialog of type D once it is up, as a user would.
template <class D>
void whenModal(std::function<void(D&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(*d);
    });
    timer->start();
}

void clickButton(QWidget& dialog, const QString& text) {
    for (auto* b : dialog.findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible()) return QTest::mouseClick(b, Qt::LeftButton);
    ADD_FAILURE() << "no button " << text.toStdString();
}

void chooseFile(const QString& path) {
    whenModal<QFileDialog>([path](QFileDialog& d) {
        // The whole path typed into the name box, then the dialog's own button.
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        static_cast<QDialog&>(d).accept();
    });
}

QList<tsimbitmapform*> graphWindows(const shell::tsimform& w) {
    QList<tsimbitmapform*> l;
    for (auto* c : w.childWindows())
        if (auto* g = qobject_cast<tsimbitmapform*>(c)) l.push_back(g);
    return l;
}

// Pixels of this colour in the image.
int pixelsOf(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

TEST(GraphXvfbSession, DrawSaveAndReopenAfterRestart) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (xvfb-run)";
    quelta::testing::ModalWatchdog watchdog;
    QTemporaryDir dir;
    const QString timeFile = dir.filePath(QStringLiteral("epidemic-time.stm"));
    const QString phaseFile = dir.filePath(QStringLiteral("epidemic-phase.stm"));
    {
        shell::tsimform::Options o;
        o.arguments = {QStringLiteral("quelta")};
        o.aboutAutoCloseMs = 300;
        shell::tsimform w(o, test::workbenchKinds());
        w.showMaximized();
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() == nullptr; }));

        // Execute > Run through its file dialog.
        whenModal<shell::TDefineFileIO>([](shell::TDefineFileIO& d) {
            d.Edit1->setText(QStringLiteral(QUELTA_EXAMPLES_DIR "/epidemic.ptm"));
            d.RadioButton2->setChecked(true);
            QTest::mouseClick(d.OKButton, Qt::LeftButton);
        });
        test::action(w, "Runmodel1")->trigger();
        ASSERT_TRUE(test::action(w, "Graph1")->isEnabled());

        // Execute > Draw Graph: the three states as a time graph.
        whenModal<TGraphForm>([](TGraphForm& d) {
            d.PageControl1->setCurrentWidget(d.TimeGr);
            for (int row : {0, 2, 4}) d.DSTimeList->item(row)->setSelected(true);
            QTest::mouseClick(d.pass12Bttn, Qt::LeftButton);
            QTest::mouseClick(d.OKButton, Qt::LeftButton);
        });
        test::action(w, "Graph1")->trigger();
        ASSERT_EQ(graphWindows(w).size(), 1);
        tsimbitmapform* time = graphWindows(w).front();
        EXPECT_EQ(time->data._timegrname, (ArrayOfStr{"susceptible", "infected", "recovered"}));
        EXPECT_GT(pixelsOf(time->bitmap.bitmap, qRgb(0xFF, 0, 0)), 100);  // series 1 in red
        EXPECT_TRUE(time->isVisible());

        // File > Save as, through the file dialog.
        chooseFile(timeFile);
        test::action(w, "Luvotp1")->trigger();
        EXPECT_TRUE(time->saved);
        EXPECT_EQ(time->pathname.toStdString(), timeFile.toStdString());
        EXPECT_EQ(readGraphFile(timeFile.toStdString()).data._timegrname.size(), 3u);

        // Slower drawing: a taller picture drawn with animation, paused by a
        // click on the picture and continued by another.
        test::control<QSlider>(w, "TrackBar1")->setValue(9);
        bool pausedSeen = false;
        QTimer::singleShot(150, [&] {
            QTest::mouseClick(time->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
            QTimer::singleShot(400, [&] {
                pausedSeen = time->painting && time->paintpause;
                QTest::mouseClick(time->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
            });
        });
        test::control<QSpinBox>(w, "SpinEdit1")->setValue(40);
        EXPECT_TRUE(pausedSeen);
        EXPECT_FALSE(time->painting);
        EXPECT_FALSE(time->paintpause);
        EXPECT_EQ(time->bitmap.bitmap.height(), 440);
        test::control<QSlider>(w, "TrackBar1")->setValue(10);

        // A phase graph in a window of its own: another window active first.
        for (QMdiSubWindow* sub : test::control<QMdiArea>(w, "mdiArea")->subWindowList())
            if (!qobject_cast<tsimbitmapform*>(sub->widget())) test::control<QMdiArea>(w, "mdiArea")->setActiveSubWindow(sub);
        whenModal<TGraphForm>([](TGraphForm& d) {
            d.PageControl1->setCurrentWidget(d.PhaseGr);
            d.EditY->setText(QStringLiteral("infected"));
            d.EditX->setText(QStringLiteral("susceptible"));
            QTest::mouseClick(d.OKButton, Qt::LeftButton);
        });
        test::action(w, "Graph1")->trigger();
        ASSERT_EQ(graphWindows(w).size(), 2);
        tsimbitmapform* phase = graphWindows(w).back();
        EXPECT_EQ(phase->data._param1name, "infected");

        // Closing it asks "Save file?"; Yes saves it as a graph file.
        whenModal<shell::TCoKhongThoibo>([&](shell::TCoKhongThoibo& d) {
            EXPECT_EQ(d.Question->text(), "Save file?");
            chooseFile(phaseFile);
            clickButton(d, QStringLiteral("Yes"));
        });
        w.close2click();
        ASSERT_TRUE(waitFor([&] { return graphWindows(w).size() == 1; }));
        EXPECT_EQ(readGraphFile(phaseFile.toStdString()).data._param2name, "susceptible");

        // Quitting: the unsaved results table asks, the saved graph does not.
        whenModal<shell::TCoKhongThoibo>([](shell::TCoKhongThoibo& d) { clickButton(d, QStringLiteral("No")); });
        EXPECT_TRUE(w.close());
    }

    // The workbench started again with the time graph on its command line: the
    // graph window shows the curves (series 1 red, series 2 fuchsia).
    QProcess quelta;
    quelta.start(QStringLiteral(QUELTA_PROGRAM), {timeFile});
    ASSERT_TRUE(quelta.waitForStarted());
    QImage screen;
    const bool shown = waitFor(
        [&] {
            QTest::qWait(500);
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return pixelsOf(screen, qRgb(0xFF, 0, 0xFF)) > 100 && pixelsOf(screen, qRgb(0xFF, 0, 0)) > 100;
        },
        20000);
    quelta.kill();
    quelta.waitForFinished();
    EXPECT_TRUE(shown) << "the reopened graph was not seen on the screen";

    // And in this process again: Graph > Create New Window/Open with the phase graph.
    {
        shell::tsimform::Options o;
        o.arguments = {QStringLiteral("quelta")};
        o.startupRequests = false;
        shell::tsimform w(o, test::workbenchKinds());
        w.showMaximized();
        chooseFile(phaseFile);
        test::action(w, "newopengraphwindow")->trigger();
        ASSERT_EQ(graphWindows(w).size(), 1);
        tsimbitmapform* phase = graphWindows(w).front();
        EXPECT_EQ(phase->windowTitle(), "Graph Child Window - epidemic-phase.stm");
        EXPECT_EQ(phase->data._param1name, "infected");
        EXPECT_GT(pixelsOf(phase->bitmap.bitmap, qRgb(0, 0, 0)), 1000);
        EXPECT_TRUE(w.close());
    }
}

}  // namespace
}  // namespace quelta::graph
