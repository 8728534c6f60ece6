#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace veltrane {

class ProcessStarter;

// Opens the extension page (whether the browser extension is enabled, and the way to its
// settings) when the command line asks for it. The page is a program of its own, found next
// to menubar-app, so that the tray application never loads a web engine.
class ExtensionPageLauncher : public QObject
{
    Q_OBJECT
public:
    static constexpr char Option[] = "--extension-page";
    static constexpr char ExecutableName[] = "extension-page";

    // binDir: the folder holding extension-page (menubar-app's own).
    ExtensionPageLauncher(ProcessStarter &starter, QString binDir, QObject *parent = nullptr);

    static bool isOption(const QString &argument);
    QString executablePath() const;

public slots:
    // Starts the page when `arguments` hold the option; true when they did and it started.
    bool handle(const QStringList &arguments);

private:
    ProcessStarter &m_starter;
    QString m_binDir;
};

} // namespace veltrane
