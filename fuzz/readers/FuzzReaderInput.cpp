/*
 * Serves as a fuzz harness for the reference-file readers. Each input is decoded as UTF-8 text and
 * passed to one reader. The same bytes are also written to a scratch file and read through
 * readReferenceFiles. Every item from either path must have a narrow CSL shape. When the bytes are
 * valid UTF-8 without a byte-order mark, both paths must also return equal item lists. Any breach
 * prints the item and aborts, so the fuzzer records the input.
 */
#include "FuzzReaderInput.h"

#include <QByteArray>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace veltrane::fuzz {

namespace {

[[noreturn]] void fail(const char *what, const QJsonObject &item)
{
    std::fprintf(stderr, "reader item breaks its shape: %s\n%s\n", what,
                 QJsonDocument(item).toJson(QJsonDocument::Indented).constData());
    // Aborting, rather than returning, makes the fuzzer treat the input as a crash and keep it.
    std::abort();
}

// For example, a year of 2020 passes and 2020.5 fails.
bool isIntegral(const QJsonValue &value)
{
    // QJsonValue keeps 64-bit integers apart from doubles internally; CBOR shows which one it is.
    return value.isDouble() && QCborValue::fromJsonValue(value).isInteger();
}

void checkName(const QJsonValue &value, const QJsonObject &item)
{
    if (!value.isObject())
        fail("author entry is not an object", item);
    const QJsonObject name = value.toObject();
    // keys() comes back sorted, so the comparison needs exactly these keys. Any extra key fails.
    const QStringList keys = name.keys();
    if (keys == QStringList{QStringLiteral("family"), QStringLiteral("given")}) {
        if (!name.value(QLatin1String("family")).isString() ||
            !name.value(QLatin1String("given")).isString())
            fail("family/given not strings", item);
    } else if (keys == QStringList{QStringLiteral("literal")}) {
        if (!name.value(QLatin1String("literal")).isString())
            fail("literal not a string", item);
    } else {
        fail("author entry is neither {family, given} nor {literal}", item);
    }
}

void checkItem(const QJsonObject &item)
{
    static const QSet<QString> stringKeys{QStringLiteral("type"),
                                          QStringLiteral("id"),
                                          QStringLiteral("DOI"),
                                          QStringLiteral("title"),
                                          QStringLiteral("container-title"),
                                          QStringLiteral("volume"),
                                          QStringLiteral("issue"),
                                          QStringLiteral("page")};
    // A missing type reads as an empty string and fails.
    if (item.value(QLatin1String("type")).toString() != QLatin1String("article-journal"))
        fail("type is not article-journal", item);
    if (!item.value(QLatin1String("id")).isString())
        fail("id missing or not a string", item);
    if (item.contains(QLatin1String("DOI")) &&
        item.value(QLatin1String("DOI")) != item.value(QLatin1String("id")))
        fail("DOI and id differ", item);
    // Each key must be one of the string keys, issued or author; any other key fails.
    for (auto it = item.begin(); it != item.end(); ++it) {
        if (stringKeys.contains(it.key())) {
            if (!it.value().isString())
                fail("value is not a string", item);
        } else if (it.key() == QLatin1String("issued")) {
            const QJsonObject issued = it.value().toObject();
            const QJsonArray outer = issued.value(QLatin1String("date-parts")).toArray();
            // For example, {"date-parts": [[1999]]} passes, while [[1999, 5]], [[]] or an extra
            // key inside issued fails.
            if (issued.size() != 1 || outer.size() != 1 || outer.first().toArray().size() != 1 ||
                !isIntegral(outer.first().toArray().first()))
                fail("issued is not {date-parts: [[year]]}", item);
        } else if (it.key() == QLatin1String("author")) {
            if (!it.value().isArray())
                fail("author is not an array", item);
            for (const QJsonValue &name : it.value().toArray())
                checkName(name, item);
        } else {
            fail("unexpected key", item);
        }
    }
}

// Takes the item by value, so the caller's copy keeps its id.
QJsonObject withoutId(QJsonObject item)
{
    item.remove(QStringLiteral("id"));
    return item;
}

// One file per process, rewritten for every input: readReferenceFiles takes paths.
QString scratchFile(const char *extension)
{
    return QDir(QDir::tempPath())
        .filePath(
            QStringLiteral("veltrane-fuzz-%1.%2").arg(getpid()).arg(QLatin1String(extension)));
}

} // namespace

void fuzzReaderInput(const std::uint8_t *data, std::size_t size, Reader reader,
                     const char *extension)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<CslItem> items = reader(QString::fromUtf8(bytes));
    for (const CslItem &item : items)
        checkItem(item);

    // The path is built once per process, with the extension passed on the first call.
    static const QString path = scratchFile(extension);
    static const QByteArray nativePath = QFile::encodeName(path);
    // When the scratch file cannot be opened or fully written, the file-path checks are skipped,
    // and the input still counts as passed.
    std::FILE *file = std::fopen(nativePath.constData(), "wb");
    if (!file)
        return;
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
        return;
    const QList<CslItem> fromFile = readReferenceFiles({path});
    for (const CslItem &item : fromFile)
        checkItem(item);

    // On valid UTF-8 without a byte-order mark both paths read the same text, so they must find
    // the same items (ids aside: those without a DOI are random).
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = strict(bytes);
    // Comparison needs strictly valid UTF-8 with no byte-order mark. It is also skipped when the
    // file path found no items, even if the reader did.
    if (strict.hasError() || bytes.startsWith("\xEF\xBB\xBF") || fromFile.isEmpty())
        return;
    if (fromFile.size() != items.size()) {
        std::fprintf(stderr, "readReferenceFiles found %lld items, the reader %lld\n",
                     qlonglong(fromFile.size()), qlonglong(items.size()));
        std::abort();
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Items are compared in order, so the same items in a different order also fail.
        if (withoutId(items[i]) != withoutId(fromFile[i]))
            fail("readReferenceFiles and the reader disagree on this item", items[i]);
    }
}

} // namespace veltrane::fuzz
