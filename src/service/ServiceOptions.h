#pragma once

#include <QList>
#include <QSslCertificate>

#include <chrono>

namespace veltrane {

class AccountStore;

// What a VeltraService is built with besides its three origins.
struct ServiceOptions
{
    // A request that moves no byte for this long ends with a time-out; zero waits for ever.
    std::chrono::milliseconds transferTimeout{60000};
    // Authorities trusted for TLS on top of the system's, for this client's requests only (a
    // test authority, a company proxy); certificate checks stay on.
    QList<QSslCertificate> extraCaCertificates;
    // Where the session, the name and the counts are kept; none means the application's own
    // store in the user's preferences. It must outlive the client.
    AccountStore *account = nullptr;
};

} // namespace veltrane
