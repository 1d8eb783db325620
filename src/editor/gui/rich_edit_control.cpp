/*
 * Keeps the editor's text within maxLength_ characters. Typed printable characters, returns and
 * tabs are refused when there is no room left. Pasted or dropped text goes through insertLimited,
 * which cuts it to the room left once the selection it replaces is gone.
 */
#include "editor/gui/rich_edit_control.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace quelta::editor {

RichEditControl::RichEditControl(QWidget* parent) : QPlainTextEdit(parent) {}

// The document counts one closing paragraph separator that is not part of the text, hence the
// minus one; an empty editor gives 0.
int RichEditControl::textLength() const { return document()->characterCount() - 1; }

int RichEditControl::room() const {
    const QTextCursor c = textCursor();
    // The selection counts as room because typing or pasting replaces it: with a limit of 10, 8
    // characters held and 3 selected, room is 10 - 8 + 3 = 5.
    return maxLength_ - textLength() + (c.selectionEnd() - c.selectionStart());
}

bool RichEditControl::insertLimited(const QString& text) {
    // Room is negative when the text is already over a lowered limit, so it is clamped to 0. Then
    // left() inserts nothing, but the selection is still replaced.
    const int r = std::max(0, room());
    textCursor().insertText(text.left(r));
    ensureCursorVisible();
    return text.size() <= r;
}

void RichEditControl::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    const bool inserts = !t.isEmpty() && (t.at(0).isPrint() || t == QLatin1String("\r") || t == QLatin1String("\t"));
    if (inserts && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && room() < 1) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void RichEditControl::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    insertLimited(source->text());
}

}  // namespace quelta::editor
