#pragma once

#include <QProcess>
#include <QStringList>
#include <QUrl>

// The real veltrane-standin on a free loopback port, for as long as the object lives.
class StandinProcess
{
public:
    ~StandinProcess();

    // Starts it and reads its first line; false when it did not come up.
    bool start(const QStringList &arguments = {});
    QUrl baseUrl() const { return m_base; }

private:
    QProcess m_process;
    QUrl m_base;
};
