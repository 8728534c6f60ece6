#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace veltrane {

// Lets the page load the files of its own resource folder and the channel's script, and
// nothing else: no network, no local files, no other resource of the program.
class LocalPageGuard final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    explicit LocalPageGuard(const QUrl &page, QObject *parent = nullptr);

    bool allows(const QUrl &url) const;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QString m_folder; // the page's folder path, with its trailing slash
};

} // namespace veltrane
