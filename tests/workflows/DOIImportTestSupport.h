#pragma once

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

// A coroutine with its inputs as parameters (copied into its frame), so nothing it uses dies
// with a temporary closure.
inline QCoro::Task<> signInAsDemo(VeltraService *service, bool *done)
{
    co_await service->login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane"));
    *done = true;
}

// The demo account's own reference, which it holds from the start.
inline const QString demoSavedDoi = QStringLiteral("10.1000/vt.2018.042");

inline QCoro::Task<> findIdRef(VeltraService *service, QString doi, std::optional<qint64> *idRef,
                               bool *done)
{
    *idRef = co_await service->checkDuplicate(doi);
    *done = true;
}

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
