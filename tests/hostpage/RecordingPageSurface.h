#pragma once

#include "hostpage/PageSurface.h"

#include <QList>

namespace veltrane {

// Stands in for the web view in the controller's tests: remembers what it was asked to load
// and run; the test plays the page's part by emitting its signals.
class RecordingPageSurface final : public PageSurface
{
    Q_OBJECT
public:
    using PageSurface::PageSurface;

    void load(const QUrl &page) override { m_loaded.append(page); }
    void runJavaScript(const QString &script) override { m_scripts.append(script); }

    const QList<QUrl> &loaded() const { return m_loaded; }
    const QStringList &scripts() const { return m_scripts; }

private:
    QList<QUrl> m_loaded;
    QStringList m_scripts;
};

} // namespace veltrane
