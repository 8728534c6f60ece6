#pragma once

#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace veltrane::test {

// The veltrane-standin executable run as a real process for one test; stopped with SIGTERM.
class StandinProcess
{
public:
    static QString program();
    static bool available();

    explicit StandinProcess(const QStringList &arguments);
    ~StandinProcess();
    StandinProcess(const StandinProcess &) = delete;
    StandinProcess &operator=(const StandinProcess &) = delete;

    // Empty when the process did not announce its address.
    QUrl origin() const { return m_origin; }

private:
    QProcess m_process;
    QUrl m_origin;
};

} // namespace veltrane::test
