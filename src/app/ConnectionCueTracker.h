#pragma once

namespace veltrane {

// Decides, refresh after refresh, when the user has just become connected. The very first
// refresh (while the status item is being built) only arms the tracker, so a session restored
// at launch is greeted once its verification confirms it, not before.
class ConnectionCueTracker
{
public:
    // Returns true when this refresh should play the connection cue.
    bool observe(bool loggedIn)
    {
        if (m_isInitialSetup) {
            m_isInitialSetup = false;
            return false;
        }
        const bool becameConnected = loggedIn && !m_wasLoggedIn;
        m_wasLoggedIn = loggedIn;
        return becameConnected;
    }

    bool isInitialSetup() const { return m_isInitialSetup; }
    bool wasLoggedIn() const { return m_wasLoggedIn; }

private:
    bool m_wasLoggedIn = false;
    bool m_isInitialSetup = true;
};

} // namespace veltrane
