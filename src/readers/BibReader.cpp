#include "readers/BibReader.h"

#include "readers/Authors.h"
#include "readers/BibScanner.h"
#include "readers/TextRules.h"

namespace veltrane {

CslItem bibFieldsToCsl(const QHash<QString, QString> &fields)
{
    CslItem item = newReaderItem();

    // The DOI is kept as written, resolver address or empty text included.
    const auto doi = fields.constFind(QStringLiteral("doi"));
    if (doi != fields.constEnd()) {
        item.insert(csl::Doi, *doi);
        item.insert(csl::Id, *doi);
    } else {
        item.insert(csl::Id, newItemId());
    }

    const auto title = fields.constFind(QStringLiteral("title"));
    if (title != fields.constEnd())
        item.insert(csl::Title, *title);

    // A present but empty "journal" still wins over "booktitle".
    auto container = fields.constFind(QStringLiteral("journal"));
    if (container == fields.constEnd())
        container = fields.constFind(QStringLiteral("booktitle"));
    if (container != fields.constEnd())
        item.insert(csl::ContainerTitle, *container);

    const auto year = fields.constFind(QStringLiteral("year"));
    if (year != fields.constEnd()) {
        if (const auto value = parseInteger(*year))
            item.insert(csl::Issued, issuedYear(*value));
    }

    const auto volume = fields.constFind(QStringLiteral("volume"));
    if (volume != fields.constEnd())
        item.insert(csl::Volume, *volume);
    const auto number = fields.constFind(QStringLiteral("number"));
    if (number != fields.constEnd())
        item.insert(csl::Issue, *number);
    const auto pages = fields.constFind(QStringLiteral("pages"));
    if (pages != fields.constEnd())
        item.insert(csl::Page, *pages);

    const auto author = fields.constFind(QStringLiteral("author"));
    if (author != fields.constEnd())
        item.insert(csl::Author, parseAuthors(*author));
    return item;
}

void parseBib(QStringView text, const CslItemSink &sink)
{
    BibScanner scanner;
    scanner.scan(text, [&](const QHash<QString, QString> &fields, bool anyField) {
        if (anyField)
            sink(bibFieldsToCsl(fields));
    });
}

QList<CslItem> parseBib(const QString &text)
{
    QList<CslItem> items;
    parseBib(QStringView(text), [&](CslItem &&item) { items.append(std::move(item)); });
    return items;
}

} // namespace veltrane
