/*
 * Shows a file in a stack of two pages: a text browser that always exists and a PDF view created
 * on the first PDF. showFile chooses the page by suffix for PDF and HTML. For other files it
 * chooses by content: an image format QImageReader recognises, RTF reduced to plain text, or bytes
 * that look like text and are decoded as UTF-8 with a cp1252 fallback. Anything else gets a note.
 * file_ records every path tried, including failures.
 */
#include "shell/browser_pane.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>

#include "editor/rtf.h"
#include "stream/text_codec.h"

#include <QPdfDocument>
#include <QPdfView>

namespace quelta::shell {

namespace {

bool looksLikeText(const QByteArray& bytes) {
    // Only the first 4096 bytes are checked; a NUL or any control character other than tab, LF, CR
    // or form feed marks the file as binary, and an empty file counts as text.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 4096);
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) return false;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
    }
    return true;
}

QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence anywhere switches the whole buffer to the cp1252 reading.
    if (utf8.hasError()) text = QString::fromStdString(stream::cp1252ToUtf8(bytes.toStdString()));
    return text;
}

}  // namespace

BrowserPane::BrowserPane(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("WebBrowser1"));
    text_ = new QTextBrowser(this);
    text_->setOpenExternalLinks(true);
    text_->setOpenLinks(true);
    addWidget(text_);
}

BrowserPane::~BrowserPane() {
    // The view goes before its document: a document closing under a view that
    // is being destroyed notifies the half-destroyed view.
    if (auto* view = static_cast<QPdfView*>(pdf_)) {
        view->setDocument(nullptr);
        delete view;
    }
    delete pdfDocument_;
}

void BrowserPane::showNote(const QString& text) {
    // Escaped so a path containing < or & shows literally.
    text_->setHtml(QStringLiteral("<p style='margin:24px'>%1</p>").arg(text.toHtmlEscaped()));
    setCurrentWidget(text_);
}

bool BrowserPane::showPdf(const QString& path) {
    if (!pdf_) {
        auto* view = new QPdfView(this);
        auto* doc = new QPdfDocument(this);
        pdfDocument_ = doc;
        view->setDocument(doc);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        pdf_ = view;
        addWidget(pdf_);
    }
    auto* view = static_cast<QPdfView*>(pdf_);
    // On a failed load the current page is not changed, and showFile replaces it with a note.
    if (view->document()->load(path) != QPdfDocument::Error::None) return false;
    setCurrentWidget(pdf_);
    return true;
}

bool BrowserPane::showFile(const QString& path) {
    const QFileInfo info(path);
    const QString ext = info.suffix().toLower();
    file_ = path;
    if (!info.isFile() || !info.isReadable()) {
        showNote(QStringLiteral("Can not open %1").arg(path));
        return false;
    }
    if (ext == QLatin1String("pdf")) {
        if (showPdf(path)) return true;
        showNote(QStringLiteral("Can not open %1").arg(path));
        return false;
    }
    setCurrentWidget(text_);
    if (ext == QLatin1String("html") || ext == QLatin1String("htm")) {
        text_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
        return true;
    }
    if (!QImageReader::imageFormat(path).isEmpty()) {
        text_->setSearchPaths({info.absolutePath()});
        text_->setHtml(QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(info.absoluteFilePath()).toString()));
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showNote(QStringLiteral("Can not open %1").arg(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Tested before looksLikeText, because RTF is plain ASCII and would otherwise be shown with
    // its control words.
    if (editor::isRtf(view)) {
        text_->setPlainText(QString::fromStdString(editor::readRtf(view)));
        return true;
    }
    if (looksLikeText(bytes)) {
        text_->setPlainText(decodeText(bytes));
        return true;
    }
    showNote(QStringLiteral("%1 is not a document that can be shown here.").arg(info.fileName()));
    return true;
}

}  // namespace quelta::shell
