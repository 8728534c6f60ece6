#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

namespace veltrane {

class PageSurface;

// Shows the page that tells whether the browser extension is enabled, and opens the
// browser's extension settings when the page asks for them.
class ViewController : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        // The extension's enabled state; nullopt when it cannot be known. Runs on a worker
        // thread: it reads the browsers' files.
        std::function<std::optional<bool>()> readState;
        // Opens the browser's settings for the extension; false when it could not. Runs on a
        // worker thread.
        std::function<bool()> openSettings;
        // Ends the program; called on the main thread.
        std::function<void()> quit;
    };

    static constexpr char ChannelName[] = "controller";
    static constexpr char OpenPreferencesMessage[] = "open-preferences";

    ViewController(PageSurface *surface, Services services, QObject *parent = nullptr);

    // The page among the program's resources: its folder holds its style and script too.
    static QUrl pageUrl();
    // The call that hands the state to the page's own script.
    static QString showScript(bool enabled);

    // Connects to the surface and loads the page. Called once.
    void viewDidLoad();

private:
    void pageDidFinish(bool ok);
    void didReceiveMessage(const QVariant &body);

    QPointer<PageSurface> m_surface;
    Services m_services;
    bool m_openingSettings = false;
};

} // namespace veltrane
