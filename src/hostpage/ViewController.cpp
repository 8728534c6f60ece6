#include "hostpage/ViewController.h"

#include "hostpage/HostPageLog.h"
#include "hostpage/PageSurface.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace veltrane {

ViewController::ViewController(PageSurface *surface, Services services, QObject *parent)
    : QObject(parent), m_surface(surface), m_services(std::move(services))
{
}

QUrl ViewController::pageUrl()
{
    return QUrl(QStringLiteral("qrc:/hostpage/Main.html"));
}

QString ViewController::showScript(bool enabled)
{
    // The second argument asks the page to speak of "paramètres" rather than "préférences".
    return QStringLiteral("show(") + (enabled ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(", true)");
}

void ViewController::viewDidLoad()
{
    if (!m_surface)
        return;
    connect(m_surface, &PageSurface::loadFinished, this, &ViewController::pageDidFinish);
    connect(m_surface, &PageSurface::messageReceived, this, &ViewController::didReceiveMessage);
    m_surface->load(pageUrl());
}

void ViewController::pageDidFinish(bool ok)
{
    if (!ok) {
        qCWarning(lcHostPage) << "the page" << pageUrl() << "did not load";
        return;
    }
    if (!m_services.readState)
        return;
    // The answer comes back through the application object, which outlives every worker; the
    // controller may be gone by then.
    QThreadPool::globalInstance()->start(
        [read = m_services.readState, guard = QPointer<ViewController>(this)] {
            const std::optional<bool> enabled = read();
            QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, enabled] {
                if (!enabled) {
                    qCInfo(lcHostPage) << "extension state unknown; the page stays as it is";
                    return;
                }
                if (guard && guard->m_surface)
                    guard->m_surface->runJavaScript(showScript(*enabled));
            });
        });
}

void ViewController::didReceiveMessage(const QVariant &body)
{
    if (body.typeId() != QMetaType::QString ||
        body.toString() != QLatin1StringView(OpenPreferencesMessage))
        return;
    // A second press while the browser starts would open its settings twice.
    if (m_openingSettings)
        return;
    m_openingSettings = true;
    QThreadPool::globalInstance()->start([open = m_services.openSettings, quit = m_services.quit] {
        if (open && !open())
            qCWarning(lcHostPage) << "the browser's extension settings did not open";
        // Quitting whether or not they opened: the page has done its one job.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [quit] {
            if (quit)
                quit();
        });
    });
}

} // namespace veltrane
