/*
 * Converts the field map that BibScanner collects for each BibTeX entry into CSL item JSON through
 * CslItemBuilder. It also runs the scan over whole texts, sending the items either to a sink or
 * into a list.
 */
#include "readers/BibReader.h"

#include "readers/BibScanner.h"
#include "readers/CslItemBuilder.h"
#include "readers/TextRules.h"

namespace veltrane {

CslItemJson bibFieldsToJson(const QHash<QString, QString> &fields)
{
    CslItemBuilder item;
    // Returns a pointer rather than a copy, so an absent field and an empty value stay distinct.
    const auto field = [&fields](const char *name) -> const QString * {
        const auto it = fields.constFind(QLatin1StringView(name));
        return it == fields.constEnd() ? nullptr : &*it;
    };

    // The DOI is kept as written, resolver address or empty text included.
    if (const QString *doi = field("doi"))
        item.addDoiAndId(*doi);
    else
        item.addId(newItemId());
    if (const QString *title = field("title"))
        item.addTitle(*title);
    // A present but empty "journal" still wins over "booktitle".
    const QString *container = field("journal");
    if (!container)
        container = field("booktitle");
    if (container)
        item.addContainerTitle(*container);
    // A year that is not an integer is left out rather than failing the item.
    if (const QString *year = field("year")) {
        if (const auto value = parseInteger(*year))
            item.addYear(*value);
    }
    if (const QString *volume = field("volume"))
        item.addVolume(*volume);
    if (const QString *number = field("number"))
        item.addIssue(*number);
    if (const QString *pages = field("pages"))
        item.addPage(*pages);
    if (const QString *author = field("author"))
        item.addAuthorList(*author);
    return item.take();
}

CslItem bibFieldsToCsl(const QHash<QString, QString> &fields)
{
    // The JSON is built first and then converted, so both forms hold the same item.
    return bibFieldsToJson(fields).toItem();
}

void parseBib(QStringView text, const CslItemSink &sink)
{
    BibScanner scanner;
    // Entries in which the scanner matched no field are skipped rather than emitted as empty
    // items.
    scanner.scan(text, [&](const QHash<QString, QString> &fields, bool anyField) {
        if (anyField)
            sink(bibFieldsToJson(fields));
    });
}

QList<CslItem> parseBib(const QString &text)
{
    return collectItems(QStringView(text), &parseBib);
}

} // namespace veltrane
