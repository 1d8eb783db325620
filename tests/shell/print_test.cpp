// Print from every kind of child window and from the frame with none open:
// a PDF file chosen in the print dialog gets one page holding the window's
// image scaled to the page.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QImage>

#include "controls.h"
#include "shell_fixture.h"

#include <QPdfDocument>

namespace quelta::shell {
namespace {

using test::ShellTest;

QByteArray fileBytes(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The share of the page's width and of its height that the printed (not
// white) part of the page covers; the renderer leaves the paper transparent.
QSizeF printedShare(const QImage& page) {
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (const QColor c = page.pixelColor(x, y); c.alpha() > 0 && c.lightness() < 250) box |= QRect(x, y, 1, 1);
    return {double(box.width()) / page.width(), double(box.height()) / page.height()};
}

TEST_F(ShellTest, PrintMakesOnePdfPageFromEveryKindOfWindow) {
    struct Case {
        const char* what;
        std::function<void()> open;  // makes the window to print active
        bool image = true;  // the window's image; a text window prints its text as a document
    };
    const Case cases[] = {
        {"frame", [] {}},
        {"text",
         [this] {
             test::trigger(*w, "newtextwindow");
             windowsOf<editor::TEditForm>().back()->RichEdit1->setPlainText("stock=100\ninflow=2");
         },
         false},
        {"table", [this] { test::trigger(*w, "newtablewindow"); }},
        {"graph",
         [this] {
             test::trigger(*w, "newgraphwindow");
             QImage picture(240, 120, QImage::Format_RGB32);
             picture.fill(Qt::darkBlue);
             ui.clipboard()->setImage(picture);
             w->pastebuttonclick();
         }},
        {"scheme", [this] { test::trigger(*w, "NewSchemaWindow"); }},
    };
    for (const Case& c : cases) {
        c.open();
        ASSERT_EQ(w->activechild() ? w->activechild()->kind() : QStringLiteral("frame"), c.what);
        const QString pdf = path(QStringLiteral("%1.pdf").arg(c.what));
        ui.printAnswers.push_back(pdf);
        w->printbuttonclick();
        const QByteArray bytes = fileBytes(pdf);
        ASSERT_TRUE(bytes.startsWith("%PDF")) << c.what;
        QPdfDocument document;
        ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None) << c.what;
        ASSERT_EQ(document.pageCount(), 1) << c.what;
        const QSizeF points = document.pagePointSize(0);
        const QImage page = document.render(0, (points / 2).toSize());
        const QSizeF share = printedShare(page);
        EXPECT_GT(std::min(share.width(), share.height()), 0.0) << c.what;
        // Scaled to the page: it spans the page's width or its height, inside the margins.
        if (c.image) EXPECT_GT(std::max(share.width(), share.height()), 0.9) << c.what;
    }
    EXPECT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
    EXPECT_TRUE(ui.allAnswersUsed());
}

// A printer that cannot be opened says so; a cancelled dialog prints nothing.
TEST_F(ShellTest, PrintToAnUnwritableFileReportsIt) {
    test::trigger(*w, "newtablewindow");
    ui.printAnswers.push_back(path("missing/table.pdf"));
    w->printbuttonclick();
    EXPECT_EQ(ui.messages, std::vector<QString>{"Error while printing!"});
    ui.printAnswers.push_back(std::nullopt);
    w->printbuttonclick();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

}  // namespace
}  // namespace quelta::shell
