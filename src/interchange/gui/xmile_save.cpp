/*
 * Writes a window's model as an XMILE file. The caller passes a producer, so the XML is built only
 * after any overwrite question has been answered yes. The result tells the caller whether nothing
 * was done, the file was written, or a message was shown. A failed producer or write shows its
 * message and returns Failed.
 */
#include "interchange/gui/xmile_save.h"

#include <QDir>
#include <QFileInfo>

#include "platform/main_window_services.h"
#include "platform/save_file.h"

namespace quelta::interchange {

QString xmileSaveFilter() { return QStringLiteral("XMILE model (*.xmile)"); }

QString xmileFileName(const QString& chosen) {
    const int slash = chosen.lastIndexOf(QLatin1Char('/'));
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    // A dot counts only when it comes after the last slash: "a/m.ptm" gives "a/m.xmile", while
    // "dir.v2/model" gives "dir.v2/model.xmile".
    return (dot > slash ? chosen.left(dot) : chosen) + QStringLiteral(".xmile");
}

XmileSave saveXmileFile(platform::MainWindowServices& main, const QString& path,
                        const std::function<std::optional<XmileOutput>()>& produce) {
    if (QFileInfo::exists(path) && !main.confirmOverwrite(path)) return XmileSave::Declined;
    const std::optional<XmileOutput> x = produce();
    if (!x) return XmileSave::Declined;
    if (!x->ok) {
        main.platform().message(QString::fromStdString(x->message));
        return XmileSave::Failed;
    }
    QString error;
    if (!platform::saveWholeFile(path, QByteArray::fromStdString(x->xml), &error)) {
        main.platform().message(platform::saveFailureMessage(
            path, QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), error)));
        return XmileSave::Failed;
    }
    main.progress();
    return XmileSave::Written;
}

}  // namespace quelta::interchange
