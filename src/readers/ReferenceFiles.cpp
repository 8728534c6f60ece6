/*
 * Picks a reference file's reader from its extension, reads the whole file as strict UTF-8 and
 * feeds the text to the BibTeX, RIS or MEDLINE parser. readReferenceFile checks the extension
 * before touching the file, then decodes it, then dispatches through a wrapper that counts the
 * items passed to the caller's sink. readReferenceFiles chains this over several paths, converting
 * each JSON item to a CslItem and ignoring the outcomes.
 */
#include "readers/ReferenceFiles.h"

#include "readers/BibReader.h"
#include "readers/NbibReader.h"
#include "readers/ReadersLog.h"
#include "readers/RisReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace veltrane {

namespace {

struct Decoded
{
    ReferenceFileOutcome::Status status = ReferenceFileOutcome::Status::Read;
    QString reason;
    QString text;
};

Decoded readUtf8(const QString &path)
{
    Decoded result;
    // Directories are caught before opening, so their reason is this fixed text rather than
    // whatever open or read would report.
    if (QFileInfo(path).isDir()) {
        result.status = ReferenceFileOutcome::Status::Unreadable;
        result.reason = QStringLiteral("is a directory");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReferenceFileOutcome::Status::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    QByteArray bytes = file.readAll();
    // readAll returns what it managed to read even when reading fails, so the device error is
    // checked to keep a truncated file from the parser.
    if (file.error() != QFileDevice::NoError) {
        result.status = ReferenceFileOutcome::Status::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    file.close();

    // A byte-order mark would otherwise hide the first MEDLINE tag or RIS tag.
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // The whole view is decoded in one call; with this flag a second mark right after the removed
    // one is kept as a U+FEFF character instead of being stripped too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                     | QStringDecoder::Flag::ConvertInitialBom);
    result.text = decoder.decode(view);
    if (decoder.hasError()) {
        result.status = ReferenceFileOutcome::Status::NotUtf8;
        // Any invalid sequence discards the text, so nothing partly decoded reaches a parser.
        result.text.clear();
    }
    return result;
}

} // namespace

ReferenceFormat referenceFormatOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return ReferenceFormat::None;
    // Only the text after the last dot counts, in any case: "refs.BIB" and "a.tar.bib" go to Bib,
    // and a name without a dot goes to None.
    const QString extension = name.sliced(dot + 1).toLower();
    if (extension == u"bib")
        return ReferenceFormat::Bib;
    if (extension == u"ris")
        return ReferenceFormat::Ris;
    if (extension == u"nbib")
        return ReferenceFormat::Nbib;
    return ReferenceFormat::None;
}

ReferenceFileOutcome readReferenceFile(const QString &path, const CslItemSink &sink)
{
    ReferenceFileOutcome outcome;
    // The extension is looked at first so that a large file of another kind is never read; the
    // file is skipped either way.
    const ReferenceFormat format = referenceFormatOf(path);
    if (format == ReferenceFormat::None) {
        outcome.status = ReferenceFileOutcome::Status::UnsupportedExtension;
        qCDebug(lcReaders) << "skipped, unsupported extension:" << path;
        return outcome;
    }
    Decoded decoded = readUtf8(path);
    if (decoded.status != ReferenceFileOutcome::Status::Read) {
        outcome.status = decoded.status;
        outcome.reason = decoded.reason;
        qCDebug(lcReaders) << "skipped:" << path << decoded.reason;
        return outcome;
    }
    // Each item is counted before it is passed on, so itemCount equals the number of items the
    // sink received.
    const CslItemSink counting = [&](CslItemJson &&item) {
        ++outcome.itemCount;
        sink(std::move(item));
    };
    switch (format) {
    case ReferenceFormat::Bib:
        parseBib(QStringView(decoded.text), counting);
        break;
    case ReferenceFormat::Ris:
        parseRis(QStringView(decoded.text), counting);
        break;
    case ReferenceFormat::Nbib:
        parseNbib(QStringView(decoded.text), counting);
        break;
    // None has already returned above; it is listed so every enumerator is handled.
    case ReferenceFormat::None:
        break;
    }
    return outcome;
}

QList<CslItem> readReferenceFiles(const QStringList &paths)
{
    QList<CslItem> items;
    // Each compact JSON item becomes a CslItem as it arrives; the per-file outcomes, skips
    // included, are dropped.
    const CslItemSink append = [&](CslItemJson &&item) { items.append(item.toItem()); };
    for (const QString &path : paths)
        readReferenceFile(path, append);
    return items;
}

} // namespace veltrane
