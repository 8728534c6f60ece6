// veltrane-convert FILE...: the readers' command-line face. Reads BibTeX, RIS and MEDLINE files
// exactly as the file import does and writes one JSON array of CSL-JSON items to standard output.

#include "JsonArrayWriter.h"

#include "readers/ReferenceFiles.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>

using namespace veltrane;

namespace {

constexpr char Usage[] = "usage: veltrane-convert [--pretty] FILE...\n";

// Writes one line to standard error naming the file and the reason; a file that was read returns
// before anything is printed, and a skip never changes the exit status.
void reportSkip(const QString &path, const ReferenceFileOutcome &outcome)
{
    QString why;
    switch (outcome.status) {
    case ReferenceFileOutcome::Status::Unreadable:
        why = QStringLiteral("cannot be read (%1)").arg(outcome.reason);
        break;
    case ReferenceFileOutcome::Status::NotUtf8:
        why = QStringLiteral("not valid UTF-8");
        break;
    case ReferenceFileOutcome::Status::UnsupportedExtension:
        why = QStringLiteral("unsupported extension (expected .bib, .ris or .nbib)");
        break;
    case ReferenceFileOutcome::Status::Read:
        return;
    }
    const QByteArray line =
        QStringLiteral("veltrane-convert: skipped %1: %2\n").arg(path, why).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

} // namespace

int main(int argc, char **argv)
{
    bool pretty = false;
    bool optionsEnded = false;
    QStringList files;
    // Options are recognised only before a "--" argument; after it every argument, even
    // "--pretty", is a file path.
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && std::strcmp(arg, "--pretty") == 0) {
            pretty = true;
        } else if (!optionsEnded && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (!optionsEnded && std::strncmp(arg, "--", 2) == 0) {
            std::fprintf(stderr, "veltrane-convert: unknown option %s\n%s", arg, Usage);
            return 2;
        } else {
            files.append(QFile::decodeName(arg));
        }
    }
    // Exit status 2 marks a usage error, as for an unknown option; 1 is kept for a failed write.
    if (files.isEmpty()) {
        std::fputs(Usage, stderr);
        return 2;
    }

    JsonArrayWriter writer(stdout, pretty ? JsonArrayWriter::Layout::Indented
                                          : JsonArrayWriter::Layout::Compact);
    writer.begin();
    // Files are read in the order given and their items go into the one array as they are read, so
    // output order follows argument order; a skipped file adds nothing and the array still closes.
    for (const QString &path : files) {
        const ReferenceFileOutcome outcome =
            readReferenceFile(path, [&](CslItemJson &&item) { writer.write(item); });
        reportSkip(path, outcome);
    }
    writer.end();
    if (!writer.ok()) {
        std::fputs("veltrane-convert: cannot write the output\n", stderr);
        return 1;
    }
    return 0;
}
