#include "ChildProcess.h"
#include "HostileInputs.h"
#include "ParseByFormat.h"
#include "ReaderBench.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <limits>

namespace veltrane::bench {

namespace {

struct Timing
{
    bool ok = false;
    double seconds = 0;
    qlonglong items = 0;
    double rssMB = 0; // the child's peak, input text included
    QString failure;
};

// Each size is timed in a child of its own: a reader that turns out quadratic is killed at the
// time-out instead of stalling the whole benchmark, and one run's heap does not slow the next.
Timing timeInChild(const BenchSettings &settings, const HostileShape &shape, qint64 size)
{
    const QString outPath = QDir(settings.workDir).filePath(QStringLiteral("hostile.out"));
    const ChildOutcome outcome =
        runChild(settings.selfPath,
                 {QStringLiteral("--hostile-child"), shape.id, QStringLiteral("--size"),
                  QString::number(size), QStringLiteral("--runs"), QString::number(settings.runs)},
                 outPath, settings.timeoutSeconds);
    Timing timing;
    timing.rssMB = double(outcome.maxRssKiB) / 1024.0;
    if (!outcome.succeeded()) {
        timing.failure = outcome.describeFailure();
        return timing;
    }
    QFile out(outPath);
    if (!out.open(QIODevice::ReadOnly)) {
        timing.failure = QStringLiteral("no output");
        return timing;
    }
    const QList<QByteArray> fields = out.readAll().simplified().split(' ');
    if (fields.size() == 2) {
        timing.seconds = fields[0].toDouble(&timing.ok);
        timing.items = fields[1].toLongLong();
    }
    if (!timing.ok)
        timing.failure = QStringLiteral("unreadable output");
    return timing;
}

} // namespace

int timeHostileShape(const QString &shapeId, qint64 size, int runs)
{
    Format format = Format::Bib;
    bool known = false;
    for (const HostileShape &shape : hostileShapes()) {
        if (shape.id == shapeId) {
            format = shape.format;
            known = true;
        }
    }
    if (!known)
        return 2;
    const QString text = QString::fromUtf8(hostileInput(shapeId, size));
    double best = std::numeric_limits<double>::max();
    qsizetype items = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const QList<CslItem> parsed = parseByFormat(format, text);
        best = std::min(best, secondsSince(start));
        items = parsed.size();
    }
    std::printf("%.6f %lld\n", best, qlonglong(items));
    return 0;
}

void benchHostileShapes(const BenchSettings &settings)
{
    std::printf("\nHostile shapes: parse time at N and 2N (child process each, best of %d); linear "
                "means a ratio near 2\n",
                settings.runs);
    std::printf("(RSS is the child's peak at 2N, the input's UTF-8 and UTF-16 copies included)\n");
    std::printf("%-32s %10s %-8s %9s %9s %7s %9s %8s  %s\n", "shape", "N", "unit", "t(N) s",
                "t(2N) s", "ratio", "items(2N)", "RSS MB", "verdict");
    for (const HostileShape &shape : hostileShapes()) {
        if (!settings.shapes.isEmpty() && !settings.shapes.contains(shape.id))
            continue;
        const qint64 n =
            std::max<qint64>(1, qint64(double(shape.baseSize) * settings.hostileScale));
        std::printf("%-32s %10lld %-8s ", qPrintable(shape.label), n, qPrintable(shape.unit));
        std::fflush(stdout);
        const Timing once = timeInChild(settings, shape, n);
        if (!once.ok) {
            std::printf("%9s  FAIL (N: %s)\n", "-", qPrintable(once.failure));
            continue;
        }
        std::printf("%9.3f ", once.seconds);
        std::fflush(stdout);
        const Timing twice = timeInChild(settings, shape, 2 * n);
        if (!twice.ok) {
            std::printf("%9s  FAIL (2N: %s)\n", "-", qPrintable(twice.failure));
            continue;
        }
        const double ratio = twice.seconds / std::max(once.seconds, 1e-9);
        // Below a tenth of a second the ratio is mostly timer noise; such a shape is harmless
        // anyway.
        const char *verdict = ratio <= 2.6          ? "PASS"
                              : twice.seconds < 0.1 ? "PASS (under 0.1 s, ratio is noise)"
                                                    : "FAIL";
        std::printf("%9.3f %7.2f %9lld %8.0f  %s\n", twice.seconds, ratio, twice.items, twice.rssMB,
                    verdict);
        std::fflush(stdout);
    }
}

} // namespace veltrane::bench
