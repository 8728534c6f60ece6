#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace veltrane {

// User-information key under which the browser's extension host stores the message of the
// extension's script. The native-messaging host puts each decoded frame here.
inline constexpr char SystemMessageKey[] = "veltrane.extension.message";

// One input item of a request: the host fills its user information.
struct ExtensionItem
{
    std::optional<QVariantMap> userInfo;
};

} // namespace veltrane

Q_DECLARE_METATYPE(veltrane::ExtensionItem)
