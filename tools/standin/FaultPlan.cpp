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
    const qsizetype colon = faultText.indexOf(u':');
    const QString route = colon < 0 ? faultText : faultText.left(colon);
    if (!routeNames().contains(route)) {
        *error = QStringLiteral("unknown route \"%1\" in --fault %2 (routes: %3)")
                     .arg(route, faultText, routeNames().join(u", "));
        return false;
    }
    if (colon < 0) {
        *error = QStringLiteral("--fault %1: missing \":KIND\"").arg(faultText);
        return false;
    }
    const QString kindAndValue = faultText.mid(colon + 1);
    const qsizetype equals = kindAndValue.indexOf(u'=');
    const QString kind = equals < 0 ? kindAndValue : kindAndValue.left(equals);
    const QString value = equals < 0 ? QString() : kindAndValue.mid(equals + 1);
    RouteFault &fault = m_faults[route];
    bool ok = true;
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

HttpResponse FaultPlan::apply(const QString &route, HttpResponse response) const
{
    const auto it = m_faults.constFind(route);
    if (it == m_faults.constEnd())
        return response;
    if (it->status)
        response.status = *it->status;
    if (it->body) {
        response.body = *it->body;
        response.generatedLength.reset();
    }
    if (it->drop)
        response.drop = true;
    if (it->cutAfter) {
        response.cutAfter = it->cutAfter;
        response.stallAfterCut = it->stall;
    }
    return response;
}

QByteArray decodeFaultBody(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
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
