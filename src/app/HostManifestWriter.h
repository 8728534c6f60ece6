#pragma once

#include <QList>
#include <QString>

namespace veltrane {

// Registers the browser extension's native-messaging host with every browser we know of, by
// writing its manifest into the browser's per-user folder. Run at every start-up so that the
// manifest follows the executable when the application moves.
class HostManifestWriter
{
public:
    enum class Family { Firefox, Chromium };

    struct Location
    {
        QString browserDir;  // the browser's own folder below home: we write only if it exists
        QString relativeDir; // the manifest folder below home
        Family family;
    };

    static const QList<Location> &locations();

    // hostPath: absolute path of extension-handler. Returns the manifests written. Browsers
    // that were never run here (no folder of their own) get nothing, so that we do not
    // scatter snap or flatpak folders over homes without them; a folder that cannot be
    // created or a file that cannot be written is skipped.
    static QStringList writeAll(const QString &homeDir, const QString &hostPath);

    static QByteArray manifest(Family family, const QString &hostPath);
};

} // namespace veltrane
