/*
 * Checks that the readers scale linearly and keep memory bounded on inputs shaped to provoke
 * quadratic work. The parent runs this executable again with --hostile-child for each measurement
 * and reads back a "seconds items" line, the line timeHostileShape prints. benchHostileShapes
 * compares parse times at N and 2N. benchHostileMemory writes one large input to disk, records the
 * peak RSS of veltrane-convert on it, then measures a child parse that keeps the whole list. Every
 * child reuses one output file in the work directory, so measurements run one after another.
 */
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
    // Set only when the child succeeded and the first output field parsed as a number.
    bool ok = false;
    double seconds = 0;
    // The reference count from the last run at that size.
    qlonglong items = 0;
    double rssMB = 0; // the child's peak, input text included
    QString failure;
};

// Each size is timed in a child of its own: a reader that turns out quadratic is killed at the
// time-out instead of stalling the whole benchmark, and one run's heap does not slow the next.
Timing timeInChild(const BenchSettings &settings, const HostileShape &shape, qint64 size, int runs)
{
    const QString outPath = QDir(settings.workDir).filePath(QStringLiteral("hostile.out"));
    const ChildOutcome outcome =
        runChild(settings.selfPath,
                 {QStringLiteral("--hostile-child"), shape.id, QStringLiteral("--size"),
                  QString::number(size), QStringLiteral("--runs"), QString::number(runs)},
                 outPath, settings.timeoutSeconds);
    Timing timing;
    // Recorded before the success check, so a failed child still reports its peak.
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
    // simplified() drops the trailing newline and collapses whitespace, so a line like "0.012345
    // 1000" splits into exactly two fields. Any other field count leaves ok false.
    const QList<QByteArray> fields = out.readAll().simplified().split(' ');
    if (fields.size() == 2) {
        timing.seconds = fields[0].toDouble(&timing.ok);
        // The item count is not checked; only the time decides ok.
        timing.items = fields[1].toLongLong();
    }
    if (!timing.ok)
        timing.failure = QStringLiteral("unreadable output");
    return timing;
}

// The size, in the shape's own unit, whose input is closest to `bytes`.
qint64 sizeForBytes(const HostileShape &shape, double bytes)
{
    // Byte-sized shapes take the byte count directly.
    if (shape.unit == QLatin1String("bytes"))
        return qint64(bytes);
    constexpr qint64 probe = 1000;
    // Bytes per unit are taken as the growth from 1000 to 2000 units, which cancels the shape's
    // fixed header and trailer. For bib-entries each unit is the 15-byte "@misc{k,t={x}}\n", so 10
    // MB gives 10000000 / 15 = 666666 entries.
    const double perUnit =
        double(hostileInput(shape.id, 2 * probe).size() - hostileInput(shape.id, probe).size()) /
        double(probe);
    // The size is at least one unit, and a unit that adds less than a byte is counted as one byte.
    return std::max<qint64>(1, qint64(bytes / std::max(perUnit, 1.0)));
}

} // namespace

int timeHostileShape(const QString &shapeId, qint64 size, int runs)
{
    // An unknown id returns 2 without printing anything.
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
    // The input is built and converted to UTF-16 once, outside the timed loop, so only parsing is
    // measured.
    const QString text = QString::fromUtf8(hostileInput(shapeId, size));
    // Keeps the fastest run. With runs of zero or less nothing is parsed, and the largest double
    // and zero items are printed.
    double best = std::numeric_limits<double>::max();
    qsizetype items = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const QList<CslItem> parsed = parseByFormat(format, text);
        best = std::min(best, secondsSince(start));
        items = parsed.size();
    }
    // Prints six decimals and the count, the two fields timeInChild reads back.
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
        // N is the shape's base size scaled by hostileScale, and at least 1. For example, 10 MB at
        // scale 0.1 gives 1000000 bytes.
        const qint64 n =
            std::max<qint64>(1, qint64(double(shape.baseSize) * settings.hostileScale));
        // Rows print in pieces and are flushed, so progress shows while a slow child runs.
        std::printf("%-32s %10lld %-8s ", qPrintable(shape.label), n, qPrintable(shape.unit));
        std::fflush(stdout);
        const Timing once = timeInChild(settings, shape, n, settings.runs);
        // The 2N run is skipped when N already failed.
        if (!once.ok) {
            std::printf("%9s  FAIL (N: %s)\n", "-", qPrintable(once.failure));
            continue;
        }
        std::printf("%9.3f ", once.seconds);
        std::fflush(stdout);
        const Timing twice = timeInChild(settings, shape, 2 * n, settings.runs);
        if (!twice.ok) {
            std::printf("%9s  FAIL (2N: %s)\n", "-", qPrintable(twice.failure));
            continue;
        }
        // The floor keeps a zero time at N from dividing by zero. Doubling N gives a ratio near 2
        // for linear work and near 4 for quadratic work; 2.6 leaves room for noise. Times of 0.02
        // s and 0.06 s give a ratio of 3, which would fail, but the row passes because 2N took
        // under 0.1 s.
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

void benchHostileMemory(const BenchSettings &settings)
{
    // This table uses decimal megabytes throughout.
    constexpr double kMB = 1000.0 * 1000.0;
    const QString convert = QDir(settings.binDir).filePath(QStringLiteral("veltrane-convert"));
    std::printf("\nHostile shapes: peak memory at about %.0f MB of input (child process each)\n",
                settings.memoryMB);
    std::printf(
        "veltrane-convert FILE streams the items out as the reader yields them; target: its "
        "peak RSS <= 4 x input + 64 MB.\n"
        "For comparison, 'as list' keeps every item as a JSON object, as a caller holding "
        "the whole list does.\n");
    std::printf("%-32s %10s %9s %10s %10s %9s  %-7s %10s %10s\n", "shape", "size", "input MB",
                "convert MB", "RSS/input", "limit MB", "verdict", "as list MB", "RSS/input");
    for (const HostileShape &shape : hostileShapes()) {
        if (!settings.shapes.isEmpty() && !settings.shapes.contains(shape.id))
            continue;
        // The size is chosen so the input is close to memoryMB decimal megabytes.
        const qint64 size = sizeForBytes(shape, settings.memoryMB * kMB);
        std::printf("%-32s %10lld ", qPrintable(shape.label), size);
        std::fflush(stdout);
        const QString path =
            QDir(settings.workDir)
                .filePath(QStringLiteral("hostile-memory.") + formatName(shape.format));
        qint64 inputBytes = 0;
        {
            // The inner scope closes the file and frees the input buffer before veltrane-convert
            // starts, so the data is on disk and the parent's copy is gone.
            QFile file(path);
            const QByteArray input = hostileInput(shape.id, size);
            inputBytes = input.size();
            if (!file.open(QIODevice::WriteOnly) || file.write(input) != inputBytes) {
                std::printf("cannot write %s\n", qPrintable(path));
                continue;
            }
        }
        const double inputMB = double(inputBytes) / kMB;
        const ChildOutcome converted =
            runChild(convert, {path}, QStringLiteral("/dev/null"), settings.timeoutSeconds);
        // The input file is removed whether or not the conversion succeeded.
        QFile::remove(path);
        if (!converted.succeeded()) {
            std::printf("%9.1f  veltrane-convert FAIL (%s)\n", inputMB,
                        qPrintable(converted.describeFailure()));
            continue;
        }
        // Converts KiB to decimal MB: KiB times 1024 bytes, divided by 10^6.
        const double rssMB = double(converted.maxRssKiB) * 1024.0 / kMB;
        // For example, 100 MB of input allows 4 × 100 + 64 = 464 MB.
        const double limitMB = 4.0 * inputMB + 64.0;
        std::printf("%9.1f %10.1f %9.2fx %9.1f  %-7s ", inputMB, rssMB, rssMB / inputMB, limitMB,
                    rssMB <= limitMB ? "PASS" : "FAIL");
        std::fflush(stdout);
        // One run of the child parse at the same size gives the peak for holding the whole item
        // list.
        const Timing listed = timeInChild(settings, shape, size, 1);
        if (!listed.ok) {
            std::printf("%10s (%s)\n", "-", qPrintable(listed.failure));
            continue;
        }
        // Timing.rssMB is in MiB (KiB / 1024), so it is rescaled to decimal MB to match the other
        // columns.
        const double listMB = listed.rssMB * 1024.0 * 1024.0 / kMB;
        std::printf("%10.1f %9.2fx\n", listMB, listMB / inputMB);
        std::fflush(stdout);
    }
}

} // namespace veltrane::bench
