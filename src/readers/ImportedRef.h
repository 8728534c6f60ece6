#pragma once

#include <QString>

#include <optional>

namespace veltrane {

// One reference saved during a file import, as the summary lists it.
struct ImportedRef
{
    qint64 id = 0;                // the service's idRef; also the row's identity
    std::optional<QString> ident; // the service's human-readable identifier, when it sent one
    QString title;                // the item's title, or "(sans titre)"
};

} // namespace veltrane
