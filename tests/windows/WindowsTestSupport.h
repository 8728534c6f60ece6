#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace veltrane::test {

// Each test process keeps its preferences in a folder of its own, so that parallel runs never
// share a store. Call before the store is first used.
inline void isolatePreferences()
{
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir folder;
    qputenv("VELTRANE_CONFIG_DIR", folder.path().toUtf8() + "/veltrane");
}

} // namespace veltrane::test
