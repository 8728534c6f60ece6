/*
 * Parses the standin's --fault flags into per-route faults and turns a normal reply into the
 * faulty one. add() merges each flag into the entry kept under "ROUTE" or "ROUTE#N", so several
 * flags for one key add up and a later flag of the same kind replaces an earlier one. faultFor()
 * starts from the whole-route entry and lays the N-th request's entry over it. apply() then copies
 * the status, body, drop and cut onto a response, leaving delay and redirect to the caller.
 */
#include "FaultPlan.h"

#include <cctype>

namespace veltrane {

const QStringList &FaultPlan::routeNames()
{
    static const QStringList names{"login",    "infologin", "doublon",  "ajout",
                                   "groupe",   "dovada",    "note",     "crossref",
                                   "resolver", "manifest",  "installer"};
    return names;
}

bool FaultPlan::add(const QString &faultText, QString *error)
{
    // The kind starts after the first colon, and the ordinal after the first "#" before it:
    // "ajout#2:status=503" gives route "ajout", ordinal text "2", kind "status" and value "503".
    const qsizetype colon = faultText.indexOf(u':');
    const QString target = colon < 0 ? faultText : faultText.left(colon);
    const qsizetype hash = target.indexOf(u'#');
    const QString route = hash < 0 ? target : target.left(hash);
    if (!routeNames().contains(route)) {
        *error = QStringLiteral("unknown route \"%1\" in --fault %2 (routes: %3)")
                     .arg(route, faultText, routeNames().join(u", "));
        return false;
    }
    // Kept under the key faultFor looks up, so "ajout#01" names the first request as "ajout#1".
    QString key = route;
    if (hash >= 0) {
        bool numeric = false;
        // toInt reads "01" as 1, so "ajout#01" and "ajout#1" share one key; 0, a negative number
        // or text that is not a number is refused.
        const int ordinal = target.mid(hash + 1).toInt(&numeric);
        if (!numeric || ordinal < 1) {
            *error = QStringLiteral("--fault %1: expected ROUTE#N with N from 1").arg(faultText);
            return false;
        }
        key += u'#' + QString::number(ordinal);
    }
    if (colon < 0) {
        *error = QStringLiteral("--fault %1: missing \":KIND\"").arg(faultText);
        return false;
    }
    const QString kindAndValue = faultText.mid(colon + 1);
    const qsizetype equals = kindAndValue.indexOf(u'=');
    const QString kind = equals < 0 ? kindAndValue : kindAndValue.left(equals);
    const QString value = equals < 0 ? QString() : kindAndValue.mid(equals + 1);
    RouteFault &fault = m_faults[key];
    bool ok = true;
    // Every kind except drop needs its "=VALUE", and drop must have none, so "drop=1" or a bare
    // "delay" reaches the error branch.
    if (kind == u"delay" && equals >= 0) {
        const int ms = value.toInt(&ok);
        ok = ok && ms >= 0;
        if (ok)
            fault.delayMs = ms;
    } else if (kind == u"status" && equals >= 0) {
        const int code = value.toInt(&ok);
        ok = ok && code >= 100 && code <= 999;
        if (ok)
            fault.status = code;
    } else if (kind == u"body" && equals >= 0) {
        fault.body = decodeFaultBody(value);
    } else if (kind == u"redirect" && equals >= 0) {
        const qsizetype at = value.indexOf(u'@');
        const int code = (at < 0 ? value : value.left(at)).toInt(&ok);
        const QString host = at < 0 ? QString() : value.mid(at + 1);
        ok = ok && code >= 300 && code <= 399 && (at < 0 || !host.isEmpty());
        if (ok) {
            fault.redirect = code;
            fault.redirectHost = host;
        }
    } else if (kind == u"drop" && equals < 0) {
        fault.drop = true;
    } else if ((kind == u"cut" || kind == u"stall") && equals >= 0) {
        // cut and stall share cutAfter, so whichever of them comes last for a key decides whether
        // the connection is closed or held.
        const qint64 bytes = value.toLongLong(&ok);
        ok = ok && bytes >= 0;
        if (ok) {
            fault.cutAfter = bytes;
            fault.stall = kind == u"stall";
        }
    } else {
        ok = false;
    }
    if (!ok) {
        *error = QStringLiteral("--fault %1: expected delay=MS, status=CODE, body=TEXT, drop, "
                                "cut=BYTES, stall=BYTES or redirect=CODE[@HOST]")
                     .arg(faultText);
        return false;
    }
    return true;
}

RouteFault FaultPlan::faultFor(const QString &route, int ordinal) const
{
    RouteFault fault = m_faults.value(route);
    const auto one = m_faults.constFind(route + u'#' + QString::number(ordinal));
    if (one == m_faults.constEnd())
        return fault;
    // A per-request value replaces the route's only when it is set, so a delay of 0 or a missing
    // drop on "ROUTE#N" cannot cancel a route-wide delay or drop. Example: "note:status=500" with
    // "note#2:status=200" answers 200 to the second request and 500 to every other.
    if (one->delayMs > 0)
        fault.delayMs = one->delayMs;
    if (one->status)
        fault.status = one->status;
    if (one->body)
        fault.body = one->body;
    fault.drop = fault.drop || one->drop;
    if (one->cutAfter) {
        fault.cutAfter = one->cutAfter;
        fault.stall = one->stall;
    }
    if (one->redirect) {
        fault.redirect = one->redirect;
        fault.redirectHost = one->redirectHost;
    }
    return fault;
}

HttpResponse FaultPlan::apply(const RouteFault &fault, HttpResponse response)
{
    if (fault.status)
        response.status = *fault.status;
    // The generated length is cleared so the Content-Length is taken from the replacement body.
    if (fault.body) {
        response.body = *fault.body;
        response.generatedLength.reset();
    }
    if (fault.drop)
        response.drop = true;
    if (fault.cutAfter) {
        response.cutAfter = fault.cutAfter;
        response.stallAfterCut = fault.stall;
    }
    return response;
}

QByteArray decodeFaultBody(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    // An escape needs all four characters: "\xff" becomes the single byte 0xFF, while "\xf" at the
    // end or "\xg0" stays as typed; other non-ASCII characters come out as their UTF-8 bytes.
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\\' && i + 3 < utf8.size() && utf8[i + 1] == 'x' &&
            std::isxdigit(uchar(utf8[i + 2])) && std::isxdigit(uchar(utf8[i + 3]))) {
            out += char(utf8.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
            continue;
        }
        out += utf8[i];
    }
    return out;
}

} // namespace veltrane
