#pragma once

#include "hostpage/ExtensionStateReader.h"
#include "hostpage/KnownBrowsers.h"

#include <QList>

namespace veltrane {

class ProcessStarter;

// Opens the browser's own extensions page on our extension: in a browser where the extension
// is installed, else in the default browser, else in any browser the user has profiles in.
// Reads files and starts a program: meant for a worker thread.
class ExtensionSettingsOpener
{
public:
    ExtensionSettingsOpener(UserFolders folders, ProcessStarter &starter);

    // The browsers to try, best first, each once.
    static QList<const KnownBrowser *>
    candidates(const QList<ExtensionStateReader::Finding> &findings,
               const KnownBrowser *defaultBrowser);

    // True when a browser was started on its extensions page.
    bool open();

private:
    bool start(const KnownBrowser &browser);

    UserFolders m_folders;
    ProcessStarter &m_starter;
};

} // namespace veltrane
