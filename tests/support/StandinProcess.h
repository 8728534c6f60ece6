#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace veltrane::test {

// The real veltrane-standin on a free loopback port, logging every request it receives, for
// as long as the object lives. It also ends when the test process dies.
class StandinProcess
{
public:
    static QString program();
    static bool available();

    StandinProcess() = default;
    ~StandinProcess();
    StandinProcess(const StandinProcess &) = delete;
    StandinProcess &operator=(const StandinProcess &) = delete;

    // Starts it with these extra arguments and waits for its "listening on" line; false, with
    // the reason in *error when asked for, if it did not come up.
    bool start(const QStringList &arguments = {}, QString *error = nullptr);
    QUrl url() const { return m_url; }

    QString requestLogPath() const;
    // The requests received so far, one "<METHOD> <path> <body>" line each.
    QStringList requests() const;
    int requestCount(const QString &linePrefix) const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QUrl m_url;
};

} // namespace veltrane::test
