#pragma once
// Names shared by the native-messaging host and the application that registers it with the
// browsers. Header-only on purpose: the application includes it without linking the host.

#include <veltrane/BuildConfig.h>

#include <QLatin1StringView>
#include <QString>

namespace veltrane::nativehost {

// Browsers look the host up by this name; the manifest file is named after it.
inline constexpr char HostName[] = "fr.veltrane.companion";
inline constexpr char ManifestFileName[] = "fr.veltrane.companion.json";
inline constexpr char ExecutableName[] = "extension-handler";

// Firefox only accepts add-on ids shaped like an e-mail address or a braced UUID, so the
// bundle identifier gets a domain. The CMake rule that fills the installed manifest builds
// the same text; a test compares the two.
inline constexpr char FirefoxIdDomain[] = "@veltrane.fr";

inline QString firefoxExtensionId()
{
    return QLatin1StringView(build::ExtensionBundleIdentifier) + QLatin1StringView(FirefoxIdDomain);
}

inline QString chromiumAllowedOrigin()
{
    return QLatin1StringView("chrome-extension://") +
           QLatin1StringView(build::ChromiumExtensionId) + QLatin1Char('/');
}

} // namespace veltrane::nativehost
