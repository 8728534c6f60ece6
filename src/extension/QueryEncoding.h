#pragma once

#include <QString>

#include <optional>

namespace veltrane {

// Percent-encodes a value for the query of a companion URL, from its UTF-8 bytes.
// Unlike the usual query-allowed set, "&", "=" and "+" are encoded as well: left bare they
// would split the value into further query items (or read as a space) on the receiving side.
// Fails on text that is not valid UTF-16 (an unpaired surrogate), as there are no bytes to
// encode.
std::optional<QString> percentEncodeQueryValue(const QString &value);

} // namespace veltrane
