/*
 * Declares the one dialog class used for both Find and Replace, its two modes, the public widget
 * pointers the constructor fills, and the three signals its buttons emit; the replace-only
 * pointers default to null for FindMode.
 */
#pragma once
// The non-modal Find and Replace dialogs: they search downwards only.
#include <QDialog>

#include "platform/child_window.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quelta::shell {

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { FindMode, ReplaceMode };
    FindReplaceDialog(Mode mode, QWidget* parent = nullptr);

    platform::SearchRequest request() const;
    QLineEdit* FindText;
    QLineEdit* ReplaceText = nullptr;
    QCheckBox* WholeWord;
    QCheckBox* MatchCase;
    QPushButton* FindNextButton;
    QPushButton* ReplaceButton = nullptr;
    QPushButton* ReplaceAllButton = nullptr;
    QPushButton* CancelButton;

signals:
    // These signals carry no data, so a handler reads the values through request().
    void find();
    void replace();
    void replaceAll();

private:
    void updateButtons();
};

}  // namespace quelta::shell
