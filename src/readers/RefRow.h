#pragma once

#include "readers/RefEntry.h"

#include <QString>

namespace veltrane {

// The two texts of a row of the file import list.
class RefRow
{
public:
    // The item's title trimmed of blanks and line breaks (possibly empty), or "Titre inconnu"
    // when the item has no text title.
    static QString title(const RefEntry &entry);
    // "First-author family [et al.] · year · container title", leaving out the missing parts.
    static QString subtitle(const RefEntry &entry);
};

} // namespace veltrane
