#pragma once

#include "TestSupport.h"

#include "service/FormEncoding.h"
#include "service/VeltraService.h"

#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace veltrane::test {

inline std::unique_ptr<VeltraService> serviceAt(const QUrl &url)
{
    return std::make_unique<VeltraService>(url, url, url);
}

// Signs the demo account in; false when the sign-in failed.
inline bool signInAsDemo(VeltraService &service)
{
    return !run(service.login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane")))
                .error;
}

// The demo account's own reference, which it holds from the start.
inline const QString demoSavedDoi = QStringLiteral("10.1000/vt.2018.042");

// The request log lines of one script, without the session parameter that ends them.
inline QStringList requestsTo(const QStringList &log, const QString &script)
{
    QStringList found;
    const QString prefix = QStringLiteral("POST /Ajax/") + script + QLatin1Char(' ');
    for (const QString &line : log) {
        if (!line.startsWith(prefix))
            continue;
        QString body = line.mid(prefix.size());
        const qsizetype session = body.lastIndexOf(QStringLiteral("_vtSC="));
        if (session >= 0)
            body.truncate(session > 0 ? session - 1 : 0);
        found.append(body);
    }
    return found;
}

} // namespace veltrane::test
