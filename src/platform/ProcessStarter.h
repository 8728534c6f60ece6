#pragma once

#include <QString>
#include <QStringList>

namespace veltrane {

// Starts a program that outlives us (a browser, the extension page). Tests put a recording
// fake in its place, since the programs involved cannot run here.
class ProcessStarter
{
public:
    virtual ~ProcessStarter() = default;
    // True when the program was found and started. A bare name is looked up in PATH.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

class QtProcessStarter final : public ProcessStarter
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
};

} // namespace veltrane
