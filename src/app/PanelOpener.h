#pragma once

#include "workflows/PanelServices.h"

#include <QObject>
#include <QString>

#include <optional>

#include <functional>

namespace veltrane {

class ImportWindowManager;

// The one place that opens panels. Each operation closes the current panel window and presents
// a new panel in the shared window manager.
class PanelOpener : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        ImportWindowManager *windows = nullptr;
        // What every panel is handed; its service is required here.
        PanelServices panel;
    };

    explicit PanelOpener(Services services, QObject *parent = nullptr);

    // The sign-in panel; it closes its window once the user is signed in, then runs
    // `afterSignIn` when one is given.
    void showAuth(std::function<void()> afterSignIn = {});
    // The DOI import panel: the manual entry without a DOI, fetching at once with one.
    void showDOIImport(std::optional<QString> doi);
    // The file import panel, in its initial state.
    void showFileImport();

private:
    void closeSignInPanelOnceSignedIn();

    Services m_services;
};

} // namespace veltrane
