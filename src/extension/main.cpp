// extension-handler: the native-messaging host of the browser extension. The browser starts
// it, writes the extension's messages to its standard input and reads the replies from its
// standard output; it ends when the browser closes its standard input.

#include "extension/NativeMessagingHost.h"
#include "extension/SafariWebExtensionHandler.h"
#include "extension/SyslogLogger.h"
#include "extension/XdgOpener.h"

#include <QCoreApplication>

#include <syslog.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // Browsers pass the manifest path or the caller's origin as arguments; none of them
    // changes what the host does.
    QCoreApplication app(argc, argv);
    openlog("extension-handler", LOG_PID, LOG_USER);

    veltrane::XdgOpener opener;
    veltrane::SyslogLogger logger;
    veltrane::SafariWebExtensionHandler handler(opener, logger);
    veltrane::NativeMessagingHost host(handler, STDIN_FILENO, STDOUT_FILENO);
    const int status = host.run();
    closelog();
    return status;
}
