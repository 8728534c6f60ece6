#pragma once

#include <QUrl>

namespace veltrane {

// Hands a URL (mailto:, a downloaded file…) to the desktop's default application.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;
    virtual bool open(const QUrl &url) = 0;
};

class QtDesktopOpener final : public DesktopOpener
{
public:
    bool open(const QUrl &url) override;
};

} // namespace veltrane
