/*
 * Turns a name list into CSL name objects in input order: literal names get one field, and split
 * names get family and given.
 */
#include "readers/Authors.h"

#include "readers/AuthorNames.h"
#include "readers/CslItem.h"

#include <QJsonObject>

namespace veltrane {

QJsonArray parseAuthors(QStringView text)
{
    QJsonArray names;
    forEachAuthorName(text, [&](const AuthorName &name) {
        QJsonObject object;
        if (name.literal) {
            object.insert(csl::Literal, name.family.toString());
        } else {
            // Both parts are stored even when empty, so "Doe," gives an empty given.
            object.insert(csl::Family, name.family.toString());
            object.insert(csl::Given, name.given.toString());
        }
        names.append(object);
    });
    return names;
}

} // namespace veltrane
