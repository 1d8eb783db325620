#pragma once
// Whole-file writes of the windows: through QSaveFile, so that a failed save
// leaves the earlier file whole. QSaveFile::commit() of Qt 6.4 renames the new
// file into place even when its last buffered bytes could not be written (a
// full disk, a size limit), so the buffer is flushed and checked first.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace quelta::platform {

// True when `bytes` were written completely and the file replaced; otherwise
// the earlier file is untouched and `error` (if given) says why.
bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same for a picture in an image format Qt writes ("BMP").
bool saveImageFile(const QString& path, const QImage& image, const char* format, QString* error = nullptr);

}  // namespace quelta::platform
