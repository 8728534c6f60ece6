#pragma once

class QUrl;

namespace veltrane {

// Hands a companion URL to the desktop. Fire and forget: nobody learns whether it worked.
class CompanionOpener
{
public:
    virtual ~CompanionOpener() = default;
    virtual void open(const QUrl &url) = 0;
};

} // namespace veltrane
