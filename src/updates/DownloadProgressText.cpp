#include "updates/DownloadProgressText.h"

#include <QLocale>

namespace veltrane {

namespace {

// Decimal units, as the desktop's file managers show sizes; the number and its unit are kept
// together by a no-break space.
QString size(qint64 bytes)
{
    const QLocale french(QLocale::French, QLocale::France);
    const QChar space(0x00A0);
    if (bytes < 1000)
        return french.toString(bytes) + space + QStringLiteral("octets");
    if (bytes < 1000 * 1000)
        return french.toString(double(bytes) / 1e3, 'f', 1) + space + QStringLiteral("ko");
    if (bytes < 1000 * 1000 * 1000)
        return french.toString(double(bytes) / 1e6, 'f', 1) + space + QStringLiteral("Mo");
    return french.toString(double(bytes) / 1e9, 'f', 1) + space + QStringLiteral("Go");
}

} // namespace

int downloadPercent(qint64 received, qint64 total)
{
    if (total < 0)
        return -1;
    if (total == 0 || received >= total)
        return 100;
    return int(received * 100 / total);
}

QString downloadProgressText(qint64 received, qint64 total)
{
    if (total < 0)
        return size(received) + QStringLiteral(" reçus");
    return size(received) + QStringLiteral(" sur ") + size(total) + QStringLiteral(" (") +
           QString::number(downloadPercent(received, total)) + QChar(0x00A0) +
           QStringLiteral("%)");
}

} // namespace veltrane
