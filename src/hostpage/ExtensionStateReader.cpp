/*
 * Surveys every known browser's profiles for the extension. survey reads each profile folder with
 * its family's reader and keeps the strongest state per browser. enabledState folds those findings
 * into one answer. A browser with no profile root or no profile folders gives no finding.
 */
#include "hostpage/ExtensionStateReader.h"

#include "extension/NativeHostConstants.h"
#include "hostpage/ChromiumProfiles.h"
#include "hostpage/FirefoxProfiles.h"
#include "hostpage/HostPageLog.h"

#include <veltrane/BuildConfig.h>

namespace veltrane {

ExtensionStateReader::ExtensionStateReader(UserFolders folders) : m_folders(std::move(folders)) {}

QString ExtensionStateReader::extensionId(BrowserFamily family)
{
    // Firefox's id comes from the native-host constants, and every Chromium-family browser shares
    // the one from the build configuration.
    if (family == BrowserFamily::Firefox)
        return nativehost::firefoxExtensionId();
    return QLatin1StringView(build::ChromiumExtensionId);
}

QList<ExtensionStateReader::Finding> ExtensionStateReader::survey() const
{
    QList<Finding> findings;
    for (const KnownBrowser &browser : knownBrowsers()) {
        const QString root = m_folders.profileRoot(browser);
        if (root.isEmpty())
            continue;
        const bool firefox = browser.family == BrowserFamily::Firefox;
        const QStringList folders = firefox ? FirefoxProfiles::profileFolders(root)
                                            : ChromiumProfiles::profileFolders(root);
        if (folders.isEmpty())
            continue;
        const auto readProfile =
            firefox ? &FirefoxProfiles::readProfile : &ChromiumProfiles::readProfile;
        const QString id = extensionId(browser.family);
        // Unreadable is the weakest state, so starting from it changes no profile's say.
        ProfileState state = ProfileState::Unreadable;
        for (const QString &folder : folders)
            state = strongerOf(state, readProfile(folder, id));
        qCDebug(lcHostPage) << browser.name << "profiles say" << int(state);
        findings.append({&browser, state});
    }
    return findings;
}

std::optional<bool> ExtensionStateReader::enabledState(const QList<Finding> &findings)
{
    ProfileState best = ProfileState::Unreadable;
    for (const Finding &f : findings)
        best = strongerOf(best, f.state);
    // Unreadable as the strongest state means no profile gave a readable answer, and that includes
    // an empty findings list. Otherwise, Absent with Disabled yields false, while Unreadable with
    // Enabled yields true.
    if (best == ProfileState::Unreadable)
        return std::nullopt;
    return best == ProfileState::Enabled;
}

} // namespace veltrane
