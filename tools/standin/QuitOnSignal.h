#pragma once

#include <QObject>

class QSocketNotifier;

namespace veltrane {

// Turns SIGTERM and SIGINT into a normal end of the event loop (exit status 0), through a
// pipe because almost nothing is safe to call inside a signal handler.
class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace veltrane
