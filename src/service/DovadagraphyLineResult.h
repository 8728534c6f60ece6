#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace veltrane {

// The outcome of adding a saved reference to a dovadagraphy.
struct DovadagraphyLineResult
{
    bool ok = false;
    std::optional<qint64> idBiL; // identifier of the new dovadagraphy line
    QString message;

    friend bool operator==(const DovadagraphyLineResult &,
                           const DovadagraphyLineResult &) = default;
};

} // namespace veltrane
