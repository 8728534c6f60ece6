// bench-readers: throughput, memory and scaling of the reference-file readers.
// Prints figures for people; the exit code is 0 unless the command line is wrong.

#include "ReaderBench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace veltrane::bench;

// Child mode runs before any directory is made, so a re-run of this executable for one hostile
// shape writes nothing.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures the BibTeX, RIS and MEDLINE readers and veltrane-convert."));
    parser.addHelpOption();
    const QCommandLineOption mb(QStringLiteral("mb"),
                                QStringLiteral("Corpus size per format in MB (default 50)."),
                                QStringLiteral("MB"), QStringLiteral("50"));
    const QCommandLineOption scale(QStringLiteral("hostile-scale"),
                                   QStringLiteral("Factor on the hostile sizes (default 1)."),
                                   QStringLiteral("F"), QStringLiteral("1"));
    const QCommandLineOption memory(
        QStringLiteral("memory-mb"),
        QStringLiteral("Input size in MB of the hostile shapes' peak-memory measure (default 20)."),
        QStringLiteral("MB"), QStringLiteral("20"));
    const QCommandLineOption noMemory(QStringLiteral("no-memory"),
                                      QStringLiteral("Skip the hostile shapes' peak memory."));
    const QCommandLineOption noScaling(
        QStringLiteral("no-scaling"), QStringLiteral("Skip the hostile shapes' time at N and 2N."));
    const QCommandLineOption runs(QStringLiteral("runs"),
                                  QStringLiteral("Runs per measure, best kept (default 3)."),
                                  QStringLiteral("K"), QStringLiteral("3"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Seconds before a child process is killed (default 120)."),
        QStringLiteral("S"), QStringLiteral("120"));
    const QCommandLineOption dir(QStringLiteral("dir"),
                                 QStringLiteral("Write the corpora into DIR and keep them."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption noBibutils(QStringLiteral("no-bibutils"),
                                        QStringLiteral("Do not run bibutils."));
    const QCommandLineOption noCorpora(QStringLiteral("no-corpora"),
                                       QStringLiteral("Skip the realistic corpora."));
    const QCommandLineOption noHostile(
        QStringLiteral("no-hostile"), QStringLiteral("Skip the hostile shapes (time and memory)."));
    const QCommandLineOption shape(
        QStringLiteral("shape"),
        QStringLiteral("Measure only this hostile shape (repeatable): bib-word, bib-braced, "
                       "bib-pairs, bib-entries, ris-line, ris-au, nbib-continuations."),
        QStringLiteral("ID"));
    // The parent passes these two hidden options when it re-runs itself through selfPath; --size
    // is read only in child mode.
    QCommandLineOption child(QStringLiteral("hostile-child"),
                             QStringLiteral("Internal: time one hostile shape."),
                             QStringLiteral("SHAPE"));
    child.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption size(QStringLiteral("size"),
                            QStringLiteral("Internal: size of the hostile shape."),
                            QStringLiteral("N"));
    size.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({mb, scale, memory, runs, timeout, dir, noBibutils, noCorpora, noHostile,
                       noMemory, noScaling, shape, child, size});
    parser.process(app);

    BenchSettings settings;
    bool ok = true;
    // Every option goes through this lambda, so one bad value does not stop the others being read,
    // and a single error message covers them all. An unparsable value gives 0, which also fails
    // the check.
    auto positive = [&](const QCommandLineOption &option) {
        bool good = false;
        const double value = parser.value(option).toDouble(&good);
        ok = ok && good && value > 0;
        return value;
    };
    settings.corpusMB = positive(mb);
    settings.hostileScale = positive(scale);
    settings.memoryMB = positive(memory);
    // A fraction passes the positive check but is cut down here. For example, --runs 0.5 gives
    // int(0.5) = 0, which std::max lifts to 1.
    settings.runs = std::max(1, int(positive(runs)));
    settings.timeoutSeconds = positive(timeout);
    if (!ok) {
        std::fprintf(stderr, "bench-readers: sizes, runs and time-out must be positive numbers\n");
        return 2;
    }

    // The child reuses the validated --runs, so the "best of" count it uses matches the parent's.
    if (parser.isSet(child))
        return timeHostileShape(parser.value(child), parser.value(size).toLongLong(),
                                settings.runs);

    // The temporary directory is created even when --dir is given. When no --dir is given, the
    // corpora are removed when it is destroyed on return.
    QTemporaryDir temporary;
    settings.workDir = parser.isSet(dir) ? parser.value(dir) : temporary.path();
    // Creates a --dir path that does not exist yet; for the temporary directory it is a no-op.
    QDir().mkpath(settings.workDir);
    // Both paths come from this executable, so veltrane-convert is looked up beside it.
    settings.binDir = QCoreApplication::applicationDirPath();
    settings.selfPath = QCoreApplication::applicationFilePath();
    settings.bibutils = !parser.isSet(noBibutils);
    settings.shapes = parser.values(shape);
    if (!parser.isSet(noCorpora))
        benchCorpora(settings);
    // --no-hostile turns off both hostile measures, while --no-scaling and --no-memory each turn
    // off only one.
    if (!parser.isSet(noHostile) && !parser.isSet(noScaling))
        benchHostileShapes(settings);
    if (!parser.isSet(noHostile) && !parser.isSet(noMemory))
        benchHostileMemory(settings);
    // Every measurement path returns 0; only a bad command line, handled above, gives 2.
    return 0;
}
