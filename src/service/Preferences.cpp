#include "service/Preferences.h"

#include <QDir>
#include <QFileDevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane {

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty()) {
        map.clear();
        return true;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    // QJsonValue::toVariant gives qlonglong for whole numbers, double otherwise, QString for
    // strings and bool for booleans: the stored types come back as they were written.
    map = document.object().toVariantMap();
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    // QSettings writes through a temporary file that is renamed over the store; keep that
    // file private before any byte of the token lands in it.
    if (auto *file = qobject_cast<QFileDevice *>(&device))
        file->setPermissions(OwnerOnly);
    const QByteArray bytes =
        QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
    return device.write(bytes) == bytes.size();
}

QString folder()
{
    const QString overridden = qEnvironmentVariable("VELTRANE_CONFIG_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/veltrane");
}

// The file exists with mode 0600 before QSettings ever touches it, so it is never readable
// by others, not even for the moment between creation and a later chmod.
void createPrivately(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // An older file may have been created with looser rights.
    QFile::setPermissions(path, OwnerOnly);
}

} // namespace

QString Preferences::filePath()
{
    return folder() + QStringLiteral("/preferences.json");
}

QSettings &Preferences::store()
{
    static const QSettings::Format format = QSettings::registerFormat(
        QStringLiteral("json"),
        [](QIODevice &device, QSettings::SettingsMap &map) { return readJson(device, map); },
        [](QIODevice &device, const QSettings::SettingsMap &map) {
            return writeJson(device, map);
        });
    static QSettings *settings = [] {
        const QString path = filePath();
        createPrivately(path);
        return new QSettings(path, format);
    }();
    return *settings;
}

} // namespace veltrane
