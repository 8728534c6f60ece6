#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace veltrane::test {

// A veltrane-standin process on a free loopback port, with its request log, stopped when
// this object goes.
class StandinProcess
{
public:
    explicit StandinProcess(QStringList extraArguments = {});
    ~StandinProcess();

    // Starts the process and waits for its "listening on" line; false with a reason if not.
    bool start(QString *error);
    QUrl url() const { return m_url; }
    // The requests received so far, one "<METHOD> <path> <body>" line each.
    QStringList requests() const;
    int loginRequests() const;

private:
    QStringList m_arguments;
    QTemporaryDir m_folder;
    QProcess m_process;
    QUrl m_url;
};

} // namespace veltrane::test
