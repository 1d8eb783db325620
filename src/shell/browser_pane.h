#pragma once
// The browser pane WebBrowser1: shows a document file by its path inside the
// main window (the help document, pictures, plain and rich text, PDF where
// QtPdf is available).
#include <QStackedWidget>

class QTextBrowser;

namespace quelta::shell {

class BrowserPane : public QStackedWidget {
    Q_OBJECT
public:
    explicit BrowserPane(QWidget* parent = nullptr);
    ~BrowserPane() override;

    // Shows the file; false when it cannot be read (the pane then says so).
    bool showFile(const QString& path);
    QString currentFile() const { return file_; }
    bool hasDocument() const { return !file_.isEmpty(); }
    QTextBrowser* textView() const { return text_; }

private:
    bool showPdf(const QString& path);
    void showNote(const QString& text);

    QTextBrowser* text_;
    QWidget* pdf_ = nullptr;
    QObject* pdfDocument_ = nullptr;
    QString file_;
};

}  // namespace quelta::shell
