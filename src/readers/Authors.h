#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringView>

namespace veltrane {

// The name-list rule of the BibTeX and RIS readers: names separated by "; " (semicolon then
// space), each "family, given" or, without a comma, one literal name. Empty pieces are skipped,
// so the result may be an empty array.
QJsonArray parseAuthors(QStringView text);
inline QJsonArray parseAuthors(const QString &text)
{
    return parseAuthors(QStringView(text));
}

} // namespace veltrane
