#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace veltrane {

// The outcome of saving one reference.
struct ImportResult
{
    bool ok = false;
    std::optional<qint64> idRef; // the service's numeric identifier of the saved reference
    QString message;
    bool isDuplicate = false;
    std::optional<QString> ident; // its textual identifier, offered for copying

    friend bool operator==(const ImportResult &, const ImportResult &) = default;
};

} // namespace veltrane
