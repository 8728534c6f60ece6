#pragma once

#include <QObject>
#include <QStringList>

namespace veltrane {

// Receives the arguments of second launches. Companion URL handling will take them over;
// until then they are logged. With VELTRANE_DEBUG_HOOKS=1 the benchmark can also ask, through
// a second launch, for a panel to be opened and closed.
class PanelOpener;

class DebugHooks : public QObject
{
    Q_OBJECT
public:
    explicit DebugHooks(PanelOpener *panels, QObject *parent = nullptr);

    static bool isHookArgument(const QString &argument);

public slots:
    void handle(const QStringList &arguments);

private:
    void cyclePanel();

    PanelOpener *m_panels;
};

} // namespace veltrane
