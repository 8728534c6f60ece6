/*
 * Gives the hidden AnnouncementRegion an accessible interface, installed once through a factory,
 * that reports the last stored text as its name and description. announce stores the text, then
 * sends a name-change event and an alert event on the region so screen readers speak it.
 */
#include "platform/QtAnnouncer.h"

#include "platform/PlatformLog.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>

namespace veltrane {
namespace {

class AnnouncementAccessible final : public QAccessibleObject
{
public:
    explicit AnnouncementAccessible(AnnouncementRegion *region) : QAccessibleObject(region) {}

    QAccessibleInterface *parent() const override
    {
        // The region is created without a parent object, so the application is reported as its
        // accessible parent.
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name && t != QAccessible::Description)
            return {};
        const auto *region = qobject_cast<AnnouncementRegion *>(object());
        return region ? region->text() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::AlertMessage; }
    QAccessible::State state() const override { return {}; }
};

QAccessibleInterface *announcementFactory(const QString &className, QObject *object)
{
    // Only the region class gets this interface; nullptr leaves every other object to Qt's other
    // factories.
    if (className == QLatin1String("veltrane::AnnouncementRegion"))
        if (auto *region = qobject_cast<AnnouncementRegion *>(object))
            return new AnnouncementAccessible(region);
    return nullptr;
}

} // namespace

QtAnnouncer::QtAnnouncer() : m_region(new AnnouncementRegion)
{
    // The static initializer installs the factory once per process, however many announcers are
    // built.
    static const bool installed = [] {
        QAccessible::installFactory(announcementFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QtAnnouncer::~QtAnnouncer()
{
    delete m_region;
}

void QtAnnouncer::announce(const QString &text, int priority)
{
    qCDebug(lcPlatform) << "announcement" << text << "priority" << priority;
    // The text is stored before either event is sent, so both events report the new name.
    m_region->setText(text);
    QAccessibleEvent nameChanged(m_region, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent alert(m_region, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace veltrane
