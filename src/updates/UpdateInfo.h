#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace veltrane {

// The update manifest published next to the service: {"version", "url", "notes"}.
struct UpdateInfo
{
    QString version;
    QString url; // the installer to download
    std::optional<QString> notes;

    // Nothing unless the body is a JSON object with "version" and "url" strings and a "notes"
    // that is a string, null or missing. Other keys are ignored.
    static std::optional<UpdateInfo> decode(const QByteArray &body);
};

} // namespace veltrane
