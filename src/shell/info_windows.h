#pragma once
// The information windows: About (the program's name, version and licence)
// and Computer Info (memory, system, folders and drives).
#include <QDialog>
#include <QList>
#include <QPair>

class QPushButton;
class QTreeWidget;
class QTimer;

namespace quelta::shell {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
    QPushButton* OKButton;
    // At program start the window closes itself after `ms` unless dismissed first.
    void closeAfter(int ms);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QTimer* autoClose_;
    int autoCloseMs_ = 0;
};

class ComputerInfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit ComputerInfoWindow(QWidget* parent = nullptr);
    QTreeWidget* InfoTree;
    QPushButton* OKButton;
    // Fills the list anew (called whenever the window is shown).
    void refresh();

    // The facts, grouped: (group, [(name, value)]).
    using Facts = QList<QPair<QString, QList<QPair<QString, QString>>>>;
    static Facts collect();

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace quelta::shell
