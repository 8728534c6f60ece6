#pragma once

#include "hostpage/KnownBrowsers.h"
#include "hostpage/ProfileState.h"

#include <QList>
#include <QString>

#include <optional>

namespace veltrane {

// Tells whether the Veltrane extension is installed and enabled in any of the user's
// browsers, from the browsers' own profile files. Reads files only: safe on a worker thread.
class ExtensionStateReader
{
public:
    struct Finding
    {
        const KnownBrowser *browser = nullptr;
        ProfileState state = ProfileState::Unreadable;
    };

    explicit ExtensionStateReader(UserFolders folders);

    // One finding per known browser that has at least one profile here, in table order.
    QList<Finding> survey() const;

    // true: enabled in at least one profile; false: readable profiles, and in none of them is
    // it enabled; nullopt: no browser profile could be read.
    static std::optional<bool> enabledState(const QList<Finding> &findings);
    std::optional<bool> read() const { return enabledState(survey()); }

    // The id each family knows our extension by.
    static QString extensionId(BrowserFamily family);

private:
    UserFolders m_folders;
};

} // namespace veltrane
