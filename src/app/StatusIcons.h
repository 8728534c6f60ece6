#pragma once

#include <QIcon>
#include <QString>

namespace veltrane {

// Our own icons stand in for the system symbols of the same names ("books.vertical").
inline QIcon statusIcon(const QString &name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

} // namespace veltrane
