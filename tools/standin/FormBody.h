#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace veltrane {

// The pairs of a form-encoded body. The service's clients encode a space as %20 and a plus
// sign as %2B, so a bare "+" is kept as a plus sign, not read as a space. A "%" that is not
// followed by two hexadecimal digits is kept as it stands. When a name appears twice, the
// first pair wins.
class FormBody
{
public:
    static FormBody parse(const QByteArray &body);
    static QByteArray percentDecode(const QByteArray &text);

    bool contains(const QString &name) const { return m_pairs.contains(name); }
    QString value(const QString &name) const { return m_pairs.value(name); }

private:
    QHash<QString, QString> m_pairs;
};

} // namespace veltrane
