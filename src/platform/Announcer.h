#pragma once

#include <QString>

namespace veltrane {

// Asks assistive technologies (a screen reader) to speak a short text.
class Announcer
{
public:
    // Priority on the 0-100 scale of the desktop's announcement requests; 90 is "high".
    static constexpr int HighPriority = 90;

    virtual ~Announcer() = default;
    virtual void announce(const QString &text, int priority) = 0;
};

} // namespace veltrane
