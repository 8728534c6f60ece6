/*
 * Picks browsers and starts one on its extensions page. open surveys the profiles, orders the
 * candidates, and stops at the first browser that starts. start tries each of a browser's commands
 * in turn, with the settings URL appended as the last argument.
 */
#include "hostpage/ExtensionSettingsOpener.h"

#include "hostpage/DefaultBrowser.h"
#include "hostpage/HostPageLog.h"
#include "platform/ProcessStarter.h"

namespace veltrane {

ExtensionSettingsOpener::ExtensionSettingsOpener(UserFolders folders, ProcessStarter &starter)
    : m_folders(std::move(folders)), m_starter(starter)
{
}

QList<const KnownBrowser *>
ExtensionSettingsOpener::candidates(const QList<ExtensionStateReader::Finding> &findings,
                                    const KnownBrowser *defaultBrowser)
{
    QList<const KnownBrowser *> out;
    // Null browsers and repeats are dropped, so each browser keeps the place of its first mention.
    const auto add = [&out](const KnownBrowser *b) {
        if (b && !out.contains(b))
            out.append(b);
    };
    for (const auto &f : findings)
        if (f.state == ProfileState::Enabled || f.state == ProfileState::Disabled)
            add(f.browser);
    // For example, findings Firefox Absent and Chrome Enabled, with Firefox as default, give
    // Chrome then Firefox; the last loop adds nothing new.
    add(defaultBrowser);
    for (const auto &f : findings)
        add(f.browser);
    return out;
}

bool ExtensionSettingsOpener::open()
{
    const QList<ExtensionStateReader::Finding> findings = ExtensionStateReader(m_folders).survey();
    for (const KnownBrowser *browser : candidates(findings, DefaultBrowser::find(m_folders)))
        if (start(*browser))
            return true;
    qCWarning(lcHostPage) << "no browser could be started on its extensions page";
    return false;
}

bool ExtensionSettingsOpener::start(const KnownBrowser &browser)
{
    const QString url = extensionSettingsUrl(browser.family);
    for (const QStringList &command : browser.commands) {
        QStringList arguments = command.mid(1);
        arguments.append(url);
        if (m_starter.startDetached(command.first(), arguments)) {
            qCInfo(lcHostPage) << "opened" << url << "in" << browser.name;
            return true;
        }
    }
    return false;
}

} // namespace veltrane
