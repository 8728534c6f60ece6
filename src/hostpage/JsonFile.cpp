#include "hostpage/JsonFile.h"

#include "hostpage/HostPageLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace veltrane {

JsonFile JsonFile::read(const QString &path)
{
    JsonFile out;
    const QFileInfo info(path);
    if (!info.exists())
        return out;
    out.status = Status::Broken;
    QFile file(path);
    if (!info.isFile() || info.size() > MaxBytes || !file.open(QIODevice::ReadOnly)) {
        qCDebug(lcHostPage) << "cannot read" << path;
        return out;
    }
    // The browser may be writing it right now; a torn file reads as broken, never as absent.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(MaxBytes), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCDebug(lcHostPage) << "not a JSON object:" << path << error.errorString();
        return out;
    }
    out.status = Status::Read;
    out.object = doc.object();
    return out;
}

} // namespace veltrane
