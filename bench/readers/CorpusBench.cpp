/*
 * Measures the reference readers on large generated corpora, one file per format. benchCorpora
 * writes each file and records its size. readersInProcess times the parser on text decoded
 * beforehand, and also the full readReferenceFiles path; it stores the item count in each
 * CorpusFile. convertAndBibutils then runs the converter program as a child through runChild,
 * checks its output count against that stored figure, and compares its speed with the matching
 * bibutils tool. The order of calls matters, because the count check depends on the earlier
 * in-process pass.
 */
#include "ChildProcess.h"
#include "ParseByFormat.h"
#include "ReaderBench.h"

#include "readers/ReferenceFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <limits>

namespace veltrane::bench {

namespace {

// Decimal megabytes, so 52,428,800 bytes print as 52.4 MB.
constexpr double kMB = 1000.0 * 1000.0;

struct CorpusFile
{
    Format format;
    QString path;
    qint64 bytes = 0;
    // This stays -1 when readersInProcess could not open the file, and the converter's count is
    // then reported as a mismatch.
    qsizetype items = -1; // as the reader found them in process
};

QString bibutilsTool(Format format)
{
    // The array is indexed by the Format value, so its order must follow that enum's order.
    static const char *const tools[] = {"/usr/bin/bib2xml", "/usr/bin/ris2xml",
                                        "/usr/bin/nbib2xml"};
    const QString tool = QString::fromLatin1(tools[int(format)]);
    // An empty result means the caller prints "none" for this format.
    return QFileInfo(tool).isExecutable() ? tool : QString();
}

const char *verdict(bool pass)
{
    return pass ? "PASS" : "FAIL";
}

void readersInProcess(QList<CorpusFile> &files, int runs)
{
    std::printf("\nReaders in process (best of %d; the text is decoded beforehand)\n", runs);
    std::printf("%-6s %9s %9s %9s %9s %11s %s\n", "format", "input MB", "items", "parse s", "MB/s",
                "items/s", "readReferenceFiles MB/s (read, check, parse)");
    for (CorpusFile &file : files) {
        QFile in(file.path);
        if (!in.open(QIODevice::ReadOnly)) {
            std::printf("%-6s cannot read %s\n", qPrintable(formatName(file.format)),
                        qPrintable(file.path));
            continue;
        }
        // Decoding happens once, outside the timed loop, so the parse figures leave out reading
        // and UTF-8 decoding.
        const QString text = QString::fromUtf8(in.readAll());
        in.close();
        double best = std::numeric_limits<double>::max();
        qsizetype items = 0;
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const QList<CslItem> parsed = parseByFormat(file.format, text);
            // Only the fastest run is kept: runs of 0.42, 0.39 and 0.40 s give 0.39 s.
            best = std::min(best, secondsSince(start));
            items = parsed.size();
        }
        file.items = items;
        // The whole path the application takes: read, check UTF-8, route, parse.
        double bestFiles = std::numeric_limits<double>::max();
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const QList<CslItem> parsed = readReferenceFiles({file.path});
            bestFiles = std::min(bestFiles, secondsSince(start));
            // Each run of the full path is compared with the parser's count, and any difference is
            // noted without stopping the benchmark.
            if (parsed.size() != items)
                std::printf("  note: readReferenceFiles gave %lld items, the reader %lld\n",
                            qlonglong(parsed.size()), qlonglong(items));
        }
        const double mb = double(file.bytes) / kMB;
        // For example, a 50 MB file parsed in 0.5 s gives 100 MB/s.
        std::printf("%-6s %9.1f %9lld %9.3f %9.1f %11.0f %9.1f\n",
                    qPrintable(formatName(file.format)), mb, qlonglong(items), best, mb / best,
                    double(items) / best, mb / bestFiles);
        std::fflush(stdout);
    }
}

void convertAndBibutils(const QList<CorpusFile> &files, const BenchSettings &settings)
{
    const QString convert = QDir(settings.binDir).filePath(QStringLiteral("veltrane-convert"));
    // The child runs are slow on large corpora, so at most two are made whatever settings.runs
    // asks for.
    const int runs = std::min(settings.runs, 2);
    std::printf("\nveltrane-convert FILE (child process, best of %d, the first run's output "
                "checked) and bibutils on the same file\n",
                runs);
    std::printf("%-6s %8s %8s %8s %9s %-7s | %-9s %8s %8s %9s %s\n", "format", "wall s", "MB/s",
                "RSS MB", "RSS/input", "(<4x)", "bibutils", "wall s", "MB/s", "ratio", "(>=10x)");
    for (const CorpusFile &file : files) {
        const double mb = double(file.bytes) / kMB;
        // A converter that printed nothing would look very fast: count what it wrote once.
        const QString jsonPath = QDir(settings.workDir).filePath(QStringLiteral("convert.json"));
        const ChildOutcome first =
            runChild(convert, {file.path}, jsonPath, settings.timeoutSeconds);
        if (first.succeeded()) {
            QFile json(jsonPath);
            const qsizetype written = json.open(QIODevice::ReadOnly)
                                          ? QJsonDocument::fromJson(json.readAll()).array().size()
                                          : -1;
            if (written != file.items)
                std::printf(
                    "  note: veltrane-convert wrote %lld items for %s, the reader found %lld\n",
                    qlonglong(written), qPrintable(formatName(file.format)), qlonglong(file.items));
            json.remove();
        }
        ChildOutcome best = first;
        bool ok = first.succeeded();
        // The loop stops at the first failed run. That failing outcome then replaces the best one,
        // so its cause is what gets printed.
        for (int run = 1; run < runs && ok; ++run) {
            const ChildOutcome outcome = runChild(convert, {file.path}, QStringLiteral("/dev/null"),
                                                  settings.timeoutSeconds);
            ok = outcome.succeeded();
            if (!ok)
                best = outcome;
            else if (outcome.wallSeconds < best.wallSeconds)
                best = outcome;
        }
        const QString name = formatName(file.format);
        if (!ok) {
            std::printf("%-6s veltrane-convert failed: %s\n", qPrintable(name),
                        qPrintable(best.describeFailure()));
            continue;
        }
        const double convertRate = mb / best.wallSeconds;
        // The KiB figure from time becomes decimal MB. For example, 51,200 KiB is 52.4 MB, which
        // against a 50 MB input is 1.05x and passes the 4x limit.
        const double rssMB = double(best.maxRssKiB) * 1024.0 / kMB;
        const double rssRatio = rssMB / mb;
        std::printf("%-6s %8.2f %8.1f %8.1f %8.2fx %-7s | ", qPrintable(name), best.wallSeconds,
                    convertRate, rssMB, rssRatio, verdict(rssRatio < 4.0));
        const QString tool = bibutilsTool(file.format);
        // "skipped" means bibutils was turned off in the settings; "none" means the tool for this
        // format is not installed.
        if (!settings.bibutils || tool.isEmpty()) {
            std::printf("%-9s %8s %8s %9s %s\n", settings.bibutils ? "none" : "skipped", "-", "-",
                        "-", settings.bibutils ? "(this bibutils has no such converter)" : "");
            std::fflush(stdout);
            continue;
        }
        const ChildOutcome other =
            runChild(tool, {file.path}, QStringLiteral("/dev/null"), settings.timeoutSeconds * 3);
        const QString toolName = QFileInfo(tool).fileName();
        if (!other.succeeded()) {
            std::printf("%-9s failed: %s\n", qPrintable(toolName),
                        qPrintable(other.describeFailure()));
            continue;
        }
        const double otherRate = mb / other.wallSeconds;
        // A converter at 100 MB/s against bibutils at 8 MB/s gives 12.5, which passes the 10x
        // mark.
        const double ratio = convertRate / otherRate;
        std::printf("%-9s %8.2f %8.1f %8.1fx %s\n", qPrintable(toolName), other.wallSeconds,
                    otherRate, ratio, verdict(ratio >= 10.0));
        std::fflush(stdout);
    }
}

} // namespace

void benchCorpora(const BenchSettings &settings)
{
    // The target is in decimal bytes; the file's real size, read back after writing, is what the
    // rates use.
    const qint64 target = qint64(settings.corpusMB * kMB);
    std::printf("Corpora: %.1f MB per format, deterministic, in %s\n", settings.corpusMB,
                qPrintable(settings.workDir));
    QList<CorpusFile> files;
    for (Format format : kAllFormats) {
        // items keeps its -1 default here until readersInProcess sets it.
        CorpusFile file{
            format, QDir(settings.workDir).filePath(QStringLiteral("corpus.") + formatName(format)),
            0};
        const auto start = std::chrono::steady_clock::now();
        // The return value is the number of references written, or a negative value when the file
        // could not be written.
        const qint64 written = writeCorpus(format, file.path, target);
        if (written < 0) {
            std::printf("cannot write %s\n", qPrintable(file.path));
            continue;
        }
        file.bytes = QFileInfo(file.path).size();
        std::printf("  %-5s %9lld references, %7.1f MB, written in %.1f s\n",
                    qPrintable(formatName(format)), written, double(file.bytes) / kMB,
                    secondsSince(start));
        files.append(file);
    }
    std::fflush(stdout);
    // This must run before convertAndBibutils, which checks the converter's output against the
    // item counts stored here.
    readersInProcess(files, settings.runs);
    convertAndBibutils(files, settings);
}

} // namespace veltrane::bench
