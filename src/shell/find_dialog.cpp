/*
 * Builds one non-modal dialog that serves as either the Find or the Replace window, depending on
 * the mode given to the constructor. The constructor lays out the search field, two option boxes
 * and a column of buttons. In ReplaceMode it also adds the replacement field and the Replace and
 * Replace All buttons; in FindMode those pointers stay null. The buttons only emit the dialog's
 * find, replace and replaceAll signals, and the listener then reads the current values through
 * request(). updateButtons keeps every action button disabled while the search field is empty.
 */
#include "shell/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelta::shell {

FindReplaceDialog::FindReplaceDialog(Mode mode, QWidget* parent) : QDialog(parent) {
    // The object name differs per mode, so the Find and Replace instances that exist side by side
    // can be told apart by name.
    setObjectName(mode == FindMode ? QStringLiteral("FindDialog1") : QStringLiteral("ReplaceDialog1"));
    setWindowTitle(mode == FindMode ? QStringLiteral("Find") : QStringLiteral("Replace"));
    // Non-modal so the user can keep working in the child window behind it; Cancel only hides the
    // dialog, so the same instance and its typed text come back on the next showing.
    setModal(false);
    FindText = new QLineEdit(this);
    WholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    MatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    FindNextButton = new QPushButton(QStringLiteral("&Find Next"), this);
    // Enter in the search field presses Find Next.
    FindNextButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);

    auto* fields = new QGridLayout;
    // The labels name their fields as buddies: Alt+N and Alt+P reach them, and the "&" is not shown.
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findLabel->setObjectName(QStringLiteral("FindLabel"));
    findLabel->setBuddy(FindText);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(FindText, 0, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindNextButton);
    // The replace-only widgets are created only here; in FindMode they keep the null defaults from
    // the header, and request() and updateButtons check for that.
    if (mode == ReplaceMode) {
        ReplaceText = new QLineEdit(this);
        auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
        replaceLabel->setObjectName(QStringLiteral("ReplaceLabel"));
        replaceLabel->setBuddy(ReplaceText);
        fields->addWidget(replaceLabel, 1, 0);
        fields->addWidget(ReplaceText, 1, 1);
        ReplaceButton = new QPushButton(QStringLiteral("&Replace"), this);
        ReplaceAllButton = new QPushButton(QStringLiteral("Replace &All"), this);
        buttons->addWidget(ReplaceButton);
        buttons->addWidget(ReplaceAllButton);
        connect(ReplaceButton, &QPushButton::clicked, this, &FindReplaceDialog::replace);
        connect(ReplaceAllButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
    }
    buttons->addWidget(CancelButton);
    buttons->addStretch(1);
    // The option boxes span both columns of rows 2 and 3, and row 4 takes the spare height so the
    // fields stay at the top.
    fields->addWidget(WholeWord, 2, 0, 1, 2);
    fields->addWidget(MatchCase, 3, 0, 1, 2);
    fields->setRowStretch(4, 1);

    auto* layout = new QHBoxLayout(this);
    // Stretch factor 1 gives the field grid all extra width, while the button column keeps its
    // natural width.
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    connect(FindNextButton, &QPushButton::clicked, this, &FindReplaceDialog::find);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
    connect(FindText, &QLineEdit::textChanged, this, &FindReplaceDialog::updateButtons);
    // Called once here because textChanged only fires on later edits; the field starts empty, so
    // all action buttons start disabled.
    updateButtons();
}

platform::SearchRequest FindReplaceDialog::request() const {
    platform::SearchRequest r;
    r.text = FindText->text();
    // With no replacement field (FindMode) the request carries an empty replacement.
    r.replacement = ReplaceText ? ReplaceText->text() : QString();
    r.matchCase = MatchCase->isChecked();
    r.wholeWord = WholeWord->isChecked();
    return r;
}

void FindReplaceDialog::updateButtons() {
    // Any character counts, so a single space is enough to enable the buttons.
    const bool any = !FindText->text().isEmpty();
    FindNextButton->setEnabled(any);
    if (ReplaceButton) ReplaceButton->setEnabled(any);
    if (ReplaceAllButton) ReplaceAllButton->setEnabled(any);
}

}  // namespace quelta::shell
