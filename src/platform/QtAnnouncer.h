#pragma once

#include "platform/Announcer.h"

#include <QObject>

namespace veltrane {

// The object that screen readers see as the source of the application's announcements:
// an alert whose accessible name is the last announced text.
class AnnouncementRegion final : public QObject
{
    Q_OBJECT
public:
    explicit AnnouncementRegion(QObject *parent = nullptr) : QObject(parent) {}
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

private:
    QString m_text;
};

// Qt 6.4 has no announcement event, so the text goes out as a name change followed by an
// alert on AnnouncementRegion; Orca and NVDA speak alerts as they arrive.
class QtAnnouncer final : public Announcer
{
public:
    QtAnnouncer();
    ~QtAnnouncer() override;

    void announce(const QString &text, int priority) override;
    AnnouncementRegion *region() const { return m_region; }

private:
    AnnouncementRegion *m_region;
};

} // namespace veltrane
