// Usage: bench-service [count]   (default 1000)
// Starts veltrane-standin from the same folder, signs in with the demo account, then times
// `count` importReference calls (each a save and one group addition) and `count`
// checkDuplicate calls one after another, and the same requests sent over one bare keep-alive
// socket.
#include "RawHttpClient.h"

#include "service/FormEncoding.h"
#include "service/Preferences.h"
#include "service/VeltraService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cstdio>

using namespace veltrane;

namespace {

// Builds one compact CSL JSON item. Its title has non-ASCII letters and an '&', which the form
// encoding has to escape. n makes each title distinct.
QString cslFor(const QString &doi, int n)
{
    const QJsonObject item{
        {QStringLiteral("type"), QStringLiteral("article-journal")},
        {QStringLiteral("title"), QStringLiteral("Mesure n° %1 : débit & latence").arg(n)},
        {QStringLiteral("DOI"), doi}};
    return QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
}

// The form fields match what checkDuplicate's bare-socket request needs: a JSON object holding
// only the DOI, and the session token under _vtSC.
QByteArray duplicateBody(const QString &doi, const QString &token)
{
    const QByteArray payload =
        QJsonDocument(QJsonObject{{QStringLiteral("DOI"), doi}}).toJson(QJsonDocument::Compact);
    return FormBody().text("Reference", QString::fromUtf8(payload)).text("_vtSC", token).bytes();
}

// Turns the nanosecond totals into milliseconds per call. For example, 2,000,000,000 ns client and
// 1,500,000,000 ns raw over 1000 import calls give 2.000 and 1.500 ms. The added cost is 0.500 ms
// per call, or 0.250 ms per request, since each call makes 2 requests.
void report(const char *what, int count, qint64 clientNs, qint64 rawNs, int requestsPerCall)
{
    const double client = double(clientNs) / count / 1e6;
    const double raw = double(rawNs) / count / 1e6;
    std::printf(
        "%-16s %5d calls  client %8.3f ms/call  raw socket %8.3f ms/call  added %7.3f ms/call"
        "  (%.3f ms per request)\n",
        what, count, client, raw, client - raw, (client - raw) / requestsPerCall);
}

// Plain functions: the bare-socket side needs no coroutine.
qint64 timeRawImports(RawHttpClient &raw, int first, int last, const QString &group,
                      const QString &token)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = first; i < last; ++i) {
        const QString doi = QStringLiteral("10.9999/raw.%1").arg(i);
        const QByteArray saved =
            raw.post("/Ajax/VTReferenceAjout.php",
                     FormBody().text("Reference", cslFor(doi, i)).text("_vtSC", token).bytes());
        // An empty or non-JSON reply has no ID, so toInteger falls back to -1 and the whole block
        // counts as failed. The reply to the group addition that follows is not checked.
        const qint64 idRef =
            QJsonDocument::fromJson(saved).object().value(QStringLiteral("ID")).toInteger(-1);
        if (idRef < 0)
            return -1;
        raw.post(
            "/Ajax/VTGroupeLigneAjout.php",
            FormBody().integer("IdRef", idRef).text("IdGps", group).text("_vtSC", token).bytes());
    }
    return clock.nsecsElapsed();
}

qint64 timeRawDuplicates(RawHttpClient &raw, int first, int last, const QString &prefix,
                         const QString &token)
{
    QElapsedTimer clock;
    clock.start();
    // Replies are ignored; only the time of each round trip counts.
    for (int i = first; i < last; ++i)
        raw.post("/Ajax/VTReferenceDoublon.php", duplicateBody(prefix + QString::number(i), token));
    return clock.nsecsElapsed();
}

void fail(const char *message)
{
    std::fprintf(stderr, "bench-service: %s\n", message);
}

QCoro::Task<int> benchmark(QUrl origin, int count)
{
    VeltraService service(origin, origin, origin);
    co_await service.login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane"));
    // Let the refresh that follows the sign-in finish before timing anything.
    for (int i = 0; i < 200 && !service.userName(); ++i) {
        QTimer timer;
        timer.start(10);
        co_await timer;
    }
    const QList<VeltraGroup> groups = co_await service.fetchGroups();
    if (groups.isEmpty()) {
        fail("the demo account has no group");
        co_return 1;
    }
    const QString group = groups.first().id;
    // Built outside the co_await: GCC 12 cannot keep a braced list alive across a suspension.
    const QList<QString> groupIds{group};
    // The raw socket sends the session token that the client stored after signing in, so both
    // paths act as the same session.
    const QString token =
        Preferences::store().value(QLatin1String(Preferences::SessionToken)).toString();

    RawHttpClient rawClient;
    if (!rawClient.connectTo(quint16(origin.port()))) {
        fail("cannot reach the stand-in");
        co_return 1;
    }

    // Warm both paths (connections, first allocations).
    for (int i = 0; i < 20; ++i)
        co_await service.checkDuplicate(QStringLiteral("10.9999/warm.%1").arg(i));
    // Uses the same 20 warm-up DOIs as the client loop above.
    timeRawDuplicates(rawClient, 0, 20, QStringLiteral("10.9999/warm."), token);

    // Client and bare socket take turns in blocks, so that both meet the stand-in with the same
    // amount of stored references.
    constexpr int Block = 50;
    qint64 clientImport = 0;
    qint64 rawImport = 0;
    QElapsedTimer clock;
    // Each block runs the client and then the raw socket over the same index range. For example,
    // count 120 gives the ranges 0–50, 50–100 and 100–120.
    for (int first = 0; first < count; first += Block) {
        const int last = std::min(count, first + Block);
        // The clock restarts for each block, so only the client's half is added to clientImport;
        // the raw half is timed inside timeRawImports.
        clock.start();
        for (int i = first; i < last; ++i) {
            const ImportResult result = co_await service.importReference(
                cslFor(QStringLiteral("10.9999/client.%1").arg(i), i), groupIds);
            // An id of 0 also counts as a failed save.
            if (!result.ok || !result.idRef) {
                fail("a save through the client failed");
                co_return 1;
            }
        }
        clientImport += clock.nsecsElapsed();
        const qint64 raw = timeRawImports(rawClient, first, last, group, token);
        if (raw < 0) {
            fail("a save over the bare socket failed");
            co_return 1;
        }
        rawImport += raw;
    }

    qint64 clientDuplicate = 0;
    qint64 rawDuplicate = 0;
    for (int first = 0; first < count; first += Block) {
        const int last = std::min(count, first + Block);
        clock.start();
        for (int i = first; i < last; ++i)
            co_await service.checkDuplicate(QStringLiteral("10.9999/client.%1").arg(i));
        clientDuplicate += clock.nsecsElapsed();
        rawDuplicate +=
            timeRawDuplicates(rawClient, first, last, QStringLiteral("10.9999/raw."), token);
    }

    report("importReference", count, clientImport, rawImport, 2);
    report("checkDuplicate", count, clientDuplicate, rawDuplicate, 1);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // When no argument is given, 1000 calls are made per measure.
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const QString standin =
        QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-standin");
    if (!QFileInfo(standin).isExecutable()) {
        std::printf("bench-service: skipped, %s is not built\n", qPrintable(standin));
        return 0;
    }
    // Keep the user's own preferences out of it.
    QTemporaryDir config;
    qputenv("VELTRANE_CONFIG_DIR", config.path().toUtf8());

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(standin, {});
    if (!process.waitForStarted() || !process.waitForReadyRead(20000)) {
        std::fprintf(stderr, "bench-service: the stand-in did not start\n");
        return 1;
    }
    const QByteArray line = process.readLine().trimmed();
    const QUrl origin(QString::fromUtf8(line.mid(QByteArray("listening on ").size())));

    int status = 1;
    // The coroutine starts once app.exec() is running, because its awaits need the event loop.
    QTimer::singleShot(0, &app, [&] {
        benchmark(origin, count)
            .then(
                [&](int code) {
                    // status keeps its initial value of 1 if the coroutine throws.
                    status = code;
                    app.quit();
                },
                [&](const std::exception &error) {
                    std::fprintf(stderr, "bench-service: %s\n", error.what());
                    app.quit();
                });
    });
    app.exec();
    process.terminate();
    process.waitForFinished(5000);
    return status;
}
