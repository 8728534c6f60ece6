#pragma once

#include "HttpMessage.h"

#include <QString>

namespace veltrane {

// The update manifest published next to the service and the installer it points at.
class UpdateFeed
{
public:
    static constexpr QByteArrayView ManifestPath = "/Extentions/Redezoduv.json";

    UpdateFeed(QString version, QString notes)
        : m_version(std::move(version)), m_notes(std::move(notes))
    {
    }

    QByteArray installerPath() const;
    HttpResponse manifest(quint16 port) const;
    HttpResponse installer() const;

private:
    QString m_version;
    QString m_notes; // empty: the manifest carries "notes": null
};

} // namespace veltrane
