#pragma once

#include "HttpMessage.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltrane {

// What a route does instead of (or on top of) its normal reply.
struct RouteFault
{
    int delayMs = 0;
    std::optional<int> status;
    std::optional<QByteArray> body;
    bool drop = false;
    // Send only this many bytes of the body, then close (or, with stall, hold) the connection.
    std::optional<qint64> cutAfter;
    bool stall = false;
    // Answer this 3xx status instead of running the route, pointing at the same path under
    // /moved (where the route runs without this fault); on another host name when given.
    std::optional<int> redirect;
    QString redirectHost;
};

// The faults given on the command line, by route name. Several flags for one route combine.
// "ROUTE#N" names only the route's N-th request (from 1), so that a test can script the outcome
// of each save of a run; what it sets wins over the flags for the whole route.
class FaultPlan
{
public:
    static const QStringList &routeNames();

    // Reads one "ROUTE[#N]:KIND[=VALUE]" flag; on error returns false and sets the message.
    bool add(const QString &faultText, QString *error);

    // The fault of the `ordinal`-th request (from 1) of the route.
    RouteFault faultFor(const QString &route, int ordinal) const;

    // The reply as the fault turns it (the delay is applied by the caller).
    static HttpResponse apply(const RouteFault &fault, HttpResponse response);

private:
    QHash<QString, RouteFault> m_faults;
};

// "\xHH" in a fault body stands for the byte HH, so bodies that are not UTF-8 can be served;
// every other character is taken literally (JSON escapes such as \u00e9 pass through).
QByteArray decodeFaultBody(const QString &text);

} // namespace veltrane
