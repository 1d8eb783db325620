#pragma once
// Printing a window's image: the print dialog of the platform (a PDF file
// where no printer exists, and in tests), then the image scaled to the page.
#include <QString>

class QImage;

namespace quelta::platform {

class MainWindowServices;

// Shows the print dialog for the main window's shared printer and prints
// `image` as large as the page holds, keeping its proportions. False when the
// user cancels or the printer cannot be opened; the latter shows "Error while
// printing!".
bool printImage(MainWindowServices& main, const QImage& image, const QString& docName);

}  // namespace quelta::platform
