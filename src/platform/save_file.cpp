/*
 * Wraps the stream layer's whole-file read and atomic write for Qt paths. Each wrapper turns a
 * thrown exception into false plus an optional error text. An image is encoded in memory first, so
 * a failed encoding never reaches the disk. The failure message asks the stream layer why a path
 * was refused, and the replace question only looks at whether the target exists.
 */
#include "platform/save_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <exception>

#include "platform/platform.h"
#include "stream/file_io.h"

namespace quelta::platform {

// Uses Qt's file-name encoding, so non-ASCII names reach the stream layer in the form the file
// system expects.
std::string fsName(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool mayReplaceFile(Platform& platform, const QString& target) {
    // Looked at, not opened: a named pipe would wait for a writer.
    if (!QFileInfo::exists(target)) return true;
    // Any answer but Yes, including a closed box, counts as No.
    const auto answer = platform.question(QStringLiteral("File exists: \"%1\"! Replace?").arg(target),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    return answer == QMessageBox::Yes;
}

bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    try {
        // Any std::exception from the write is caught; its text is read in the local 8-bit
        // encoding.
        stream::writeFileAtomic(fsName(path), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

bool saveImageFile(const QString& path, const QImage& image, const char* format, QString* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A failure to open the buffer and a failure to encode give the same message; `format` is a Qt
    // image format name.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) {
        if (error) *error = QStringLiteral("The picture could not be encoded");
        return false;
    }
    buffer.close();
    return saveWholeFile(path, bytes, error);
}

QString saveFailureMessage(const QString& path, const QString& otherwise) {
    const std::string reason = stream::refusedSaveReason(fsName(path));
    // An empty reason means the stream layer found no refusal, so the caller's own message is
    // used.
    if (reason.empty()) return otherwise;
    // The message names the path in its UTF-8 form, while the check above uses the file-system
    // form.
    return QString::fromStdString(stream::refusedSaveMessage(path.toStdString(), reason));
}

bool readWholeFile(const QString& path, QByteArray& bytes, QString* error) {
    try {
        // `bytes` is assigned only on success; after a throw it keeps what it held.
        bytes = stream::readFileAs<QByteArray>(fsName(path));
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

}  // namespace quelta::platform
