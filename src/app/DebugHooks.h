#pragma once

#include <QObject>
#include <QStringList>

namespace veltrane {

class PanelOpener;

// With VELTRANE_DEBUG_HOOKS=1 the benchmark can ask, through a later launch, for a panel to be
// opened and closed.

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
