#include "readers/CslItem.h"

#include "readers/ReadersLog.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>

#include <array>

namespace veltrane {

QList<CslItem> collectItems(QStringView text, void (*reader)(QStringView, const CslItemSink &))
{
    QList<CslItem> items;
    reader(text, [&](CslItemJson &&item) { items.append(item.toItem()); });
    return items;
}

QString newItemId()
{
    // A version-4 UUID. The global generator is seeded from the system source once; asking the
    // system source for every item costs a system call each, which shows on files with a
    // million small entries.
    std::array<quint32, 4> words;
    QRandomGenerator::global()->fillRange(words.data(), words.size());
    std::array<unsigned char, 16> bytes;
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;

    static constexpr char Hex[] = "0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    QChar *out = text.data();
    int pos = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[pos++] = u'-';
        out[pos++] = QLatin1Char(Hex[bytes[i] >> 4]);
        out[pos++] = QLatin1Char(Hex[bytes[i] & 0x0F]);
    }
    return text;
}

CslItem CslItemJson::toItem() const
{
    // Qt's JSON parser drops a U+FEFF that opens a string written without escapes (it decodes
    // the run like a file and takes the character for a byte-order mark), so a value starting
    // with one would lose it. The escaped form is read back whole. Its UTF-8 bytes can only
    // occur inside string values, since the keys are ours.
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(
        json.contains(Bom) ? QByteArray(json).replace(Bom, "\\ufeff") : json, &error);
    if (error.error != QJsonParseError::NoError)
        qCCritical(lcReaders) << "item text does not parse:" << error.errorString();
    return document.object();
}

} // namespace veltrane
