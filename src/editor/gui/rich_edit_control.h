#pragma once
// The text window's editor: a plain text editor that holds at most a given
// number of characters, whatever is typed or pasted.
#include <QPlainTextEdit>

namespace quelta::editor {

class RichEditControl : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RichEditControl(QWidget* parent = nullptr);

    int maxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }
    // Characters of the text, paragraph breaks counted as one.
    int textLength() const;
    // Inserts at the cursor what still fits; false when something was cut off.
    bool insertLimited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int room() const;
    int maxLength_ = 5'000'000;
};

}  // namespace quelta::editor
