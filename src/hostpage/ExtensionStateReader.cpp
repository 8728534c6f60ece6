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
        const QString id = extensionId(browser.family);
        const std::optional<ProfileState> state = browser.family == BrowserFamily::Firefox
                                                      ? FirefoxProfiles::read(root, id)
                                                      : ChromiumProfiles::read(root, id);
        if (!state)
            continue;
        qCDebug(lcHostPage) << browser.name << "profiles say" << int(*state);
        findings.append({&browser, *state});
    }
    return findings;
}

std::optional<bool> ExtensionStateReader::enabledState(const QList<Finding> &findings)
{
    ProfileState best = ProfileState::Unreadable;
    for (const Finding &f : findings)
        best = strongerOf(best, f.state);
    if (best == ProfileState::Unreadable)
        return std::nullopt;
    return best == ProfileState::Enabled;
}

} // namespace veltrane
