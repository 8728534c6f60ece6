#pragma once

#include "hostpage/PageSurface.h"

#include <memory>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace veltrane {

class ChannelEndpoint;
class LocalPageGuard;

// The page shown in Qt WebEngine, in a profile that keeps nothing on disk, with a web channel
// whose object "controller" carries the page's messages.
class WebEnginePageSurface final : public PageSurface
{
    Q_OBJECT
public:
    explicit WebEnginePageSurface(QObject *parent = nullptr);
    ~WebEnginePageSurface() override;

    QWebEngineView *view() const;

    void load(const QUrl &page) override;
    void runJavaScript(const QString &script) override;

private:
    std::unique_ptr<QWebEngineView> m_view;
    QWebEngineProfile *m_profile = nullptr;
    LocalPageGuard *m_guard = nullptr;
    QWebChannel *m_channel = nullptr;
    ChannelEndpoint *m_endpoint = nullptr;
};

} // namespace veltrane
