#pragma once

#include <QSettings>
#include <QString>

namespace veltrane {

// The user's preferences: a JSON file that keeps value types (the string "12" is not the
// integer 12) and that only its owner can read, because it holds the session token.
class Preferences
{
public:
    // Opened on first use in <user config folder>/veltrane/preferences.json, or in the folder
    // named by VELTRANE_CONFIG_DIR when that is set.
    static QSettings &store();
    static QString filePath();

    static constexpr auto SessionToken = "VeltraSessionToken";
    static constexpr auto UserName = "VeltraUserName";
    static constexpr auto NbReferences = "VeltraNbReferences";
    static constexpr auto NbDovadagraphies = "VeltraNbDovadagraphies";
    static constexpr auto LastEmail = "VeltraLastEmail";
};

} // namespace veltrane
