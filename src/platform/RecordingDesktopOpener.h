#pragma once

#include "platform/DesktopOpener.h"

#include <QList>

namespace veltrane {

// Stands in for xdg-open in tests: remembers the URLs it was asked to open.
class RecordingDesktopOpener final : public DesktopOpener
{
public:
    bool open(const QUrl &url) override
    {
        m_opened.append(url);
        return true;
    }
    const QList<QUrl> &opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
};

} // namespace veltrane
