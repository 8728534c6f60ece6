#pragma once

#include <QJsonObject>
#include <QString>

namespace veltrane {

// A browser's JSON file, read whole. Profiles hold big ones (a Chromium "Preferences" runs to
// megabytes), so the limit is generous, but a file past it is not read into memory at all.
struct JsonFile
{
    enum class Status { Missing, Broken, Read };

    static constexpr qint64 MaxBytes = 64 * 1024 * 1024;

    static JsonFile read(const QString &path);

    Status status = Status::Missing;
    QJsonObject object;
};

} // namespace veltrane
