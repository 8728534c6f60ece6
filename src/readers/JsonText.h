#pragma once

#include <QByteArray>
#include <QStringView>

namespace veltrane {

// Appends a JSON string literal (quotes included) in UTF-8, escaped exactly as QJsonDocument
// writes it: \" \\ \b \f \n \r \t, \u00xx for other controls, \uxxxx for a lone surrogate.
void appendJsonString(QByteArray &out, QStringView text);

} // namespace veltrane
