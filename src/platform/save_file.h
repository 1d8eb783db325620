#pragma once
// Whole-file reads and writes of the windows, through the plain file layer
// (stream/file_io.h): a read takes only a regular file within the size limit,
// and a failed save leaves the earlier file whole.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <string>

namespace quelta::platform {

// True when `bytes` were written completely and the file replaced; otherwise
// the earlier file is untouched and `error` (if given) says why.
bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same for a picture in an image format Qt writes ("BMP").
bool saveImageFile(const QString& path, const QImage& image, const char* format, QString* error = nullptr);

// What a failed save tells the user: that the target is read-only or not a
// regular file (naming it) when that is why, otherwise `otherwise`.
QString saveFailureMessage(const QString& path, const QString& otherwise);

// The whole file when it is a regular file within the size limit; otherwise
// false, and `error` (if given) says why ("Not a regular file").
bool readWholeFile(const QString& path, QByteArray& bytes, QString* error = nullptr);

// "File exists: "<target>"! Replace?" when `target` is there already; false
// unless the user answers Yes (or there is no such file).
class Platform;
bool mayReplaceFile(Platform& platform, const QString& target);

// The name as the file system takes it.
std::string fsName(const QString& path);

}  // namespace quelta::platform
