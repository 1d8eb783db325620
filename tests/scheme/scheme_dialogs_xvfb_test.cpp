// A scheme drawn and filled in through the element dialogs on a real X display
// (run under xvfb-run), with the user's platform: Qt's own modal loops, the
// dialogs typed into and clicked as a user does. It runs into a table window,
// and its export, run by quelta-run, gives the same table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QClipboard>
#include <QCompleter>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "controls.h"
#include "window_kinds.h"
#include "modal_watchdog.h"
#include "scheme/gui/TSchemaWindow.h"
#include "scheme/gui/element_forms.h"
#include "scheme/gui/list_function_form.h"
#include "shell/dialogs.h"
#include "shell/tsimform.h"
#include "table/gui/TResultsForm.h"
#include "table/table_file.h"

namespace quelta::scheme {
namespace {

using quelta::testing::waitFor;

// Works the next modal dialog of class D once it shows and has the focus (or,
// should the focus not come, after a while all the same); `act` ends it.
template <class D>
void onNextDialog(std::function<void(D&)> act, bool* done) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        if (!d->isActiveWindow() && ++*waited < 40) {
            d->activateWindow();
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*d);
        *done = true;
    });
    timer->start();
}

// Types into a field as a user does: select what it holds and type over it.
void typeInto(QLineEdit* e, const QString& text) {
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    QTest::keyClicks(e, text);
}

void timeFrame(bool* done) {
    onNextDialog<shell::TSetTime>(
        [](shell::TSetTime& d) {
            typeInto(d.StartT, "0");
            typeInto(d.EndT, "10");
            typeInto(d.StepT, "0.5");
            QTest::mouseClick(d.ContinueButton, Qt::LeftButton);
        },
        done);
}

table::TableData lowered(table::TableData t) {
    for (int c = 0; c < t.cols; ++c) t.at(1, c) = QString::fromStdString(t.at(1, c)).toLower().toStdString();
    return t;
}

TEST(SchemeDialogsXvfbSession, DrawnSchemeFilledThroughTheDialogsRunsAndExports) {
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

    // Any message box is a failure here: note it and close it, so the session goes on.
    QStringList messages;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages << box->text();
            box->accept();
        }
    });
    watch.start(100);

    quelta::test::action(w, "NewSchemaWindow")->trigger();
    ASSERT_TRUE(waitFor([&] { return qobject_cast<TSchemaWindow*>(w.activechild()) != nullptr; }));
    auto* sw = qobject_cast<TSchemaWindow*>(w.activechild());
    QWidget* box = sw->PaintBox1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sw));

    // A constant k and a listed element f drive a state and an intermediate element.
    const QPoint k(90, 80), x(270, 80), f(90, 230), y(270, 230);
    for (auto [button, at] : {std::pair{sw->ConstButton, k}, std::pair{sw->Statebutton, x},
                              std::pair{sw->ListFunction, f}, std::pair{sw->VarButton, y}}) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
    }
    auto drawLink = [&](QPoint from, QPoint to) {
        QTest::mouseClick(sw->Conection, Qt::LeftButton);
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 0; i <= 10; ++i) QTest::mouseMove(box, from + (to - from) * i / 10);
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, to);
    };
    drawLink(k, x - QPoint(10, 0));
    drawLink(x, y - QPoint(0, 10));
    drawLink(f, y - QPoint(10, 0));
    ASSERT_EQ(sw->scheme.Conections.size(), 3u);
    auto doubleClick = [&](QPoint at) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, at);
    };

    bool done = false;
    onNextDialog<TConstForm>(
        [](TConstForm& d) {
            typeInto(d.TenYeuTo, "Death rate");
            typeInto(d.TenHang, "k");
            typeInto(d.Value, "0.2");
            QTest::mouseClick(d.Button1, Qt::LeftButton);
        },
        &done);
    doubleClick(k);
    ASSERT_TRUE(done);

    // The change rate from the keypad, the influence list and the keyboard.
    done = false;
    QString formula;
    onNextDialog<TstateForm>(
        [&](TstateForm& d) {
            typeInto(d.TenYeuTo, "Stock");
            typeInto(d.TenBien, "stock");
            typeInto(d.Giatribandau, "100");
            typeInto(d.Congthuc, "");
            QTest::mouseClick(quelta::test::control<QPushButton>(d, "Tru"), Qt::LeftButton);
            const QRect line = d.BiTDboiBox->visualItemRect(d.BiTDboiBox->item(0));
            QTest::mouseClick(d.BiTDboiBox->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
            QTest::mouseDClick(d.BiTDboiBox->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
            QTest::mouseClick(quelta::test::control<QPushButton>(d, "Nhan"), Qt::LeftButton);
            QTest::mouseClick(d.Congthuc, Qt::LeftButton);
            d.Congthuc->end(false);
            QTest::keyClicks(d.Congthuc, "stock");
            formula = d.Congthuc->text();
            QTest::mouseClick(d.Ok, Qt::LeftButton);
        },
        &done);
    doubleClick(x);
    ASSERT_TRUE(done);
    EXPECT_EQ(formula, "-k*stock");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "*") << "the keypad went through the clipboard";

    // The listed points typed into the grid.
    done = false;
    onNextDialog<TListFunctionForm>(
        [](TListFunctionForm& d) {
            typeInto(d.TenYeuTo, "Inflow");
            typeInto(d.TenBien, "f");
            d.FlistLength->selectAll();
            QTest::keyClicks(d.FlistLength, "3");
            QTest::keyClick(d.FlistLength, Qt::Key_Return);
            const char* cells[2][3] = {{"0", "4", "10"}, {"1", "3", "2"}};
            for (int r = 0; r < 2; ++r) {
                for (int c = 0; c < 3; ++c) {
                    const QModelIndex index = d.gridModel()->index(r, c);
                    QTest::mouseClick(d.FValue->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      d.FValue->visualRect(index).center());
                    // The first key opens the cell's editor, which takes the rest.
                    auto typingTarget = [&]() -> QWidget* {
                        QWidget* editor = d.FValue->indexWidget(index);
                        return editor ? editor : d.FValue;
                    };
                    for (const char* ch = cells[r][c]; *ch; ++ch) QTest::keyClick(typingTarget(), *ch);
                    QTest::keyClick(typingTarget(), Qt::Key_Return);
                    QCoreApplication::processEvents();  // the view closes the editor after Return
                }
            }
            QTest::mouseClick(d.TrongKB, Qt::LeftButton);
            QTest::mouseClick(d.Button1, Qt::LeftButton);
        },
        &done);
    doubleClick(f);
    ASSERT_TRUE(done);
    EXPECT_EQ(sw->scheme.Elements[2].LFtime, (std::vector<double>{0, 4, 10}));
    EXPECT_EQ(sw->scheme.Elements[2].LFvalue, (std::vector<double>{1, 3, 2}));
    EXPECT_EQ(sw->scheme.Elements[2].LFCalc, "-+-");

    done = false;
    onNextDialog<TVarForm>(
        [](TVarForm& d) {
            typeInto(d.TenYeuTo, "Output");
            typeInto(d.TenBien, "out");
            typeInto(d.CongThuc, "stock*0.1+f");
            QTest::mouseClick(d.Button1, Qt::LeftButton);
        },
        &done);
    doubleClick(y);
    ASSERT_TRUE(done);
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // Checked, then run into a table window.
    QTest::mouseClick(sw->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(sw->scheme.SchemaGood);
    done = false;
    timeFrame(&done);
    QTest::mouseClick(sw->Runschema, Qt::LeftButton);
    ASSERT_TRUE(done);
    table::TResultsForm* results = nullptr;
    ASSERT_TRUE(waitFor([&] { return (results = qobject_cast<table::TResultsForm*>(w.activechild())) != nullptr; }));
    EXPECT_EQ(results->grid().rows, 3 + 20 + 1);
    EXPECT_TRUE(quelta::test::action(w, "GraphBttn")->isEnabled());

    // Exported through the save dialog and the time frame, then run by quelta-run.
    // The name is typed once; Return is pressed again while a completion popup keeps the dialog open.
    bool named = false;
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (named) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return;
        if (!named) {
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, dir.filePath("drawn.txt"));
            named = true;
        } else if (QCompleter* c = name->completer(); c && c->popup()->isVisible()) {
            c->popup()->hide();
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
    timer->start();
    done = false;
    timeFrame(&done);
    QTest::mouseClick(sw->ExportModel, Qt::LeftButton);
    ASSERT_TRUE(named);
    ASSERT_TRUE(done);
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("drawn.ptm")));

    QProcess runner;
    runner.start(QStringLiteral(QUELTA_RUN), {"run", dir.filePath("drawn.ptm"), "--tbl", dir.filePath("drawn.tbl")});
    ASSERT_TRUE(runner.waitForFinished(30000));
    ASSERT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    EXPECT_EQ(lowered(table::readTableFile(dir.filePath("drawn.tbl").toStdString())), lowered(results->grid()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // Closing asks about the unsaved scheme and table; leave them unsaved.
    bool asked = false;
    auto* no = new QTimer;
    no->setInterval(50);
    QObject::connect(no, &QTimer::timeout, [&] {
        auto* q = qobject_cast<shell::TCoKhongThoibo*>(QApplication::activeModalWidget());
        if (!q) return;
        asked = true;
        QTest::mouseClick(q->NoButton, Qt::LeftButton);
    });
    no->start();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(asked);
    no->deleteLater();
}

}  // namespace
}  // namespace quelta::scheme
