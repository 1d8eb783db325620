/*
 * Prints one image on the main window's shared printer. It names the job, runs the platform's
 * print dialog, then fits the image into the page's viewport while keeping its proportions.
 */
#include "platform/print_image.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include "platform/main_window_services.h"

namespace quelta::platform {

bool printImage(MainWindowServices& main, const QImage& image, const QString& docName) {
    QPrinter& printer = main.printer();
    printer.setDocName(docName);
    if (!main.platform().printDialog(printer)) return false;
    QPainter painter;
    if (image.isNull() || !painter.begin(&printer)) {
        main.platform().message(QStringLiteral("Error while printing!"));
        return false;
    }
    const QRect page = painter.viewport();
    QSize size = image.size();
    // Example: an 800x600 image on a 4000x5000 viewport scales by the smaller ratio, 5, to
    // 4000x3000. The window is then set to the image rectangle, so drawing at 0,0 fills exactly
    // that area.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
    // The result is whether the painter finished the job; a failure here shows no message.
    return painter.end();
}

}  // namespace quelta::platform
