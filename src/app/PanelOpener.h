#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include <functional>

namespace veltrane {

class Announcer;
class ImportWindowManager;
class SoundCue;
class VeltraService;

// The one place that opens panels. Each operation closes the current panel window and presents
// a new panel in the shared window manager.
class PanelOpener : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        ImportWindowManager *windows = nullptr;
        VeltraService *service = nullptr;
        SoundCue *sound = nullptr;
        Announcer *announcer = nullptr;
    };

    explicit PanelOpener(Services services, QObject *parent = nullptr);

    // The sign-in panel; it closes its window once the user is signed in, then runs
    // `afterSignIn` when one is given.
    void showAuth(std::function<void()> afterSignIn = {});
    // The DOI import panel: the manual entry without a DOI, fetching at once with one.
    void showDOIImport(std::optional<QString> doi);
    // The file import panel, in its initial state.
    void showFileImport();

    const Services &services() const { return m_services; }

private:
    void closeSignInPanelOnceSignedIn();

    Services m_services;
};

} // namespace veltrane
