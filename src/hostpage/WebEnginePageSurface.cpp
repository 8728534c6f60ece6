#include "hostpage/WebEnginePageSurface.h"

#include "hostpage/ChannelEndpoint.h"
#include "hostpage/HostPageLog.h"
#include "hostpage/LocalPageGuard.h"
#include "hostpage/ViewController.h"

#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace veltrane {
namespace {

// The page may not navigate anywhere, not even to another of its own files: it is one page.
class HostWebPage final : public QWebEnginePage
{
public:
    HostWebPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}

    void allowOnly(const QUrl &page) { m_page = page; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        const bool ok = isMainFrame && url.adjusted(QUrl::RemoveFragment) == m_page;
        if (!ok)
            qCWarning(lcHostPage) << "refused a navigation to" << url;
        return ok;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int line,
                                  const QString &source) override
    {
        qCDebug(lcHostPage) << "page:" << source << line << message;
    }

private:
    QUrl m_page;
};

} // namespace

WebEnginePageSurface::WebEnginePageSurface(QObject *parent)
    : PageSurface(parent), m_view(std::make_unique<QWebEngineView>())
{
    // A profile without a storage name is off the record: no cache, cookies or history files.
    m_profile = new QWebEngineProfile(this);
    m_guard = new LocalPageGuard(ViewController::pageUrl(), this);
    m_profile->setUrlRequestInterceptor(m_guard);

    auto *page = new HostWebPage(m_profile, m_view.get());
    QWebEngineSettings *settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);

    m_endpoint = new ChannelEndpoint(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QLatin1StringView(ViewController::ChannelName), m_endpoint);
    page->setWebChannel(m_channel);
    m_view->setPage(page);
    // The engine's own menu offers "view source" and navigation, which the page has no use for.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);

    connect(page, &QWebEnginePage::loadFinished, this, &PageSurface::loadFinished);
    connect(m_endpoint, &ChannelEndpoint::received, this, &PageSurface::messageReceived);
}

WebEnginePageSurface::~WebEnginePageSurface()
{
    // The page belongs to the view and must go before the profile it was made with.
    m_view.reset();
}

QWebEngineView *WebEnginePageSurface::view() const
{
    return m_view.get();
}

void WebEnginePageSurface::load(const QUrl &page)
{
    static_cast<HostWebPage *>(m_view->page())->allowOnly(page);
    m_view->load(page);
}

void WebEnginePageSurface::runJavaScript(const QString &script)
{
    m_view->page()->runJavaScript(script);
}

} // namespace veltrane
