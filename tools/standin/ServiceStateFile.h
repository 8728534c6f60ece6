#pragma once

#include <QString>

namespace veltrane {

class ServiceState;

// Keeps the stand-in's state in a JSON file of the --data-dir folder, so accounts, sessions and
// saved references outlive a restart (a signed-in companion stays signed in).
class ServiceStateFile
{
public:
    static constexpr auto FileName = "standin-state.json";

    explicit ServiceStateFile(QString path) : m_path(std::move(path)) {}

    // Loads the file when it exists. A file that cannot be read is an error rather than a
    // fresh start, so that it is never overwritten by an empty state.
    bool load(ServiceState &state, bool *found, QString *error) const;
    bool save(const ServiceState &state, QString *error) const;

private:
    QString m_path;
};

} // namespace veltrane
