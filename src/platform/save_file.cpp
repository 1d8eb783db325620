#include "platform/save_file.h"

#include <QSaveFile>

namespace quelta::platform {

namespace {

template <class Write>
bool save(const QString& path, QString* error, Write&& write) {
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && write(file) && file.flush() && file.commit();
    if (!ok && error) *error = file.errorString();
    return ok;  // without commit() the temporary file is removed
}

}  // namespace

bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    return save(path, error, [&](QSaveFile& f) { return f.write(bytes) == bytes.size(); });
}

bool saveImageFile(const QString& path, const QImage& image, const char* format, QString* error) {
    return save(path, error, [&](QSaveFile& f) { return image.save(&f, format); });
}

}  // namespace quelta::platform
