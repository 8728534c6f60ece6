#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace veltrane {

// One parsed HTTP/1.1 request as it came off the wire. The target is kept raw (still
// percent-encoded) so the request log shows exactly what the client sent.
struct HttpRequest
{
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // First header with that name (compared without regard to case), or an empty array.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    QByteArray path() const
    {
        const qsizetype query = target.indexOf('?');
        return query < 0 ? target : target.left(query);
    }
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    QByteArray body;
    // Close the connection without writing anything back.
    bool drop = false;
};

} // namespace veltrane
