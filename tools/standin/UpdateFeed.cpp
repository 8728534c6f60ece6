#include "UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace veltrane {

QByteArray UpdateFeed::installerPath() const
{
    // Percent-encoding keeps the version inside one path segment; "99.0.0" stays as is, giving
    // /Extentions/Veltrane-99.0.0.AppImage.
    return "/Extentions/Veltrane-" + QUrl::toPercentEncoding(m_version) + ".AppImage";
}

HttpResponse UpdateFeed::manifest(quint16 port) const
{
    const QJsonObject manifest{
        {"version", m_version},
        {"url",
         QStringLiteral("http://127.0.0.1:%1").arg(port) + QString::fromUtf8(installerPath())},
        {"notes", m_notes.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m_notes)},
    };
    HttpResponse response;
    response.body = QJsonDocument(manifest).toJson(QJsonDocument::Indented);
    response.extraHeaders.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache")));
    return response;
}

HttpResponse UpdateFeed::installer() const
{
    HttpResponse response;
    response.contentType = "application/octet-stream";
    // With a size set, the reply carries only that generatedLength and no body; otherwise a small
    // shell script naming the version is sent.
    if (m_installerSize) {
        response.generatedLength = *m_installerSize;
        return response;
    }
    response.body = "#!/bin/sh\n# Stand-in installer of Veltrane " + m_version.toUtf8() +
                    "; it installs nothing.\necho 'Veltrane " + m_version.toUtf8() + "'\n";
    return response;
}

} // namespace veltrane
