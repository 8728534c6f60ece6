#pragma once

#include "ScriptedServer.h"

#include "service/Preferences.h"
#include "service/TransportError.h"
#include "service/VeltraError.h"
#include "service/VeltraService.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTest>
#include <QTranslator>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace veltrane::test {

// What a started operation came to: its value, or the exception it threw.
template <typename T> struct Pending
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
};

template <typename T> QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Pending<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value.emplace();
        } else {
            out->value = co_await std::move(task);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

// Starts an operation; it runs while the test waits on the event loop.
template <typename T> std::shared_ptr<Pending<T>> start(QCoro::Task<T> &&task)
{
    auto out = std::make_shared<Pending<T>>();
    capture(std::move(task), out);
    return out;
}

// Runs an operation to its end on the event loop (tests only; the application never blocks).
template <typename T> Pending<T> run(QCoro::Task<T> &&task)
{
    auto out = start(std::move(task));
    if (!QTest::qWaitFor([&] { return out->done; }, 30000))
        qFatal("operation did not finish");
    return *out;
}

template <typename E> std::optional<E> errorAs(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// Delivers queued notifications so that counts can be compared.
inline void drainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

inline void clearStore()
{
    Preferences::store().clear();
    Preferences::store().sync();
}

inline void holdToken(const QString &token)
{
    Preferences::store().setValue(QLatin1String(Preferences::SessionToken), token);
    Preferences::store().sync();
}

// A client whose three origins all point at the scripted server.
inline std::unique_ptr<VeltraService> serviceFor(const ScriptedServer &server)
{
    return std::make_unique<VeltraService>(server.origin(), server.origin(), server.origin());
}

inline void loadFrench()
{
    static QTranslator translator;
    if (translator.isEmpty()) {
        if (!translator.load(QStringLiteral("qtbase_fr"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qFatal("qtbase_fr translation not found");
        QCoreApplication::installTranslator(&translator);
    }
}

} // namespace veltrane::test

#include <QTemporaryDir>

namespace veltrane::test {

// Each test process keeps its preferences in its own folder, so that parallel test runs never
// share a store. Must run before the store is first used.
inline void isolateStore()
{
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir folder;
    qputenv("VELTRANE_CONFIG_DIR", folder.path().toUtf8() + "/veltrane");
}

} // namespace veltrane::test
