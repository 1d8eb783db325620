/*
 * Builds the completeness check's result window as a top-level window under its owner. Each given
 * line goes into a single list that fills the window, the size is fixed, and the window is centred
 * on the primary screen and shown. lines() reads the list back in order.
 */
#include "scheme/gui/TDauVaoForm.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace quelta::scheme {

TDauVaoForm::TDauVaoForm(const QStringList& lines, QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("TDauVaoForm"));
    setAttribute(Qt::WA_DeleteOnClose);  // FormClose: the close action frees it
    setWindowTitle(QStringLiteral("Quelta - Results of simulation scheme checking"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(16);
    ListBox1->setFont(f);
    ListBox1->addItems(lines);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox1);
    setFixedSize(509, 105);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Without a primary screen, the window keeps its default position.
        move(area.center() - rect().center());
    }
    show();
}

QStringList TDauVaoForm::lines() const {
    QStringList l;
    for (int i = 0; i < ListBox1->count(); ++i) l << ListBox1->item(i)->text();
    return l;
}

}  // namespace quelta::scheme
