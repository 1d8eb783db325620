#pragma once
// The result window of a scheme's completeness check: one list of findings,
// not modal, freed when the user closes it and gone with its scheme window.
#include <QStringList>
#include <QWidget>

class QListWidget;

namespace quelta::scheme {

// TDauVaoForm ("input form"): the check's result window.
class TDauVaoForm : public QWidget {
    Q_OBJECT
public:
    // Shown at once, centred on the screen, owned by `owner`.
    TDauVaoForm(const QStringList& lines, QWidget* owner);

    QListWidget* ListBox1 = nullptr;
    QStringList lines() const;
};

}  // namespace quelta::scheme
