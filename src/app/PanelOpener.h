#pragma once

#include <QObject>

#include <functional>

namespace veltrane {

class ImportWindowManager;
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
    };

    explicit PanelOpener(Services services, QObject *parent = nullptr);

    // The sign-in panel; it closes its window once the user is signed in, then runs
    // `afterSignIn` when one is given.
    void showAuth(std::function<void()> afterSignIn = {});

    const Services &services() const { return m_services; }

private:
    void closeSignInPanelOnceSignedIn();

    Services m_services;
};

} // namespace veltrane
