#include "workflows/fileimport/EntryReading.h"

#include "readers/ReferenceFiles.h"

#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace veltrane {

namespace {

QString skipReason(const ReferenceFileOutcome &outcome)
{
    using Status = ReferenceFileOutcome::Status;
    switch (outcome.status) {
    case Status::UnsupportedExtension:
        return QStringLiteral("format non pris en charge (.bib, .ris ou .nbib attendu)");
    case Status::NotUtf8:
        return QStringLiteral("fichier non encodé en UTF-8");
    case Status::Unreadable:
        return outcome.reason.isEmpty()
                   ? QStringLiteral("fichier illisible")
                   : QStringLiteral("fichier illisible (") + outcome.reason + u')';
    case Status::Read:
        break;
    }
    // Read, but the reader recognised no record in it: to the user that file is as missing as
    // one that could not be read.
    return QStringLiteral("aucune référence reconnue");
}

} // namespace

ReadOutcome readEntries(const QStringList &paths)
{
    ReadOutcome outcome;
    const CslItemSink append = [&outcome](CslItemJson &&item) {
        outcome.entries.append(RefEntry{QUuid::createUuid(), item.toItem(), true});
    };
    for (const QString &path : paths) {
        const ReferenceFileOutcome file = readReferenceFile(path, append);
        if (file.status != ReferenceFileOutcome::Status::Read || file.itemCount == 0)
            outcome.skipped.append({QFileInfo(path).fileName(), skipReason(file)});
    }
    return outcome;
}

QCoro::Task<ReadOutcome> readEntriesInBackground(QStringList paths)
{
    auto promise = std::make_shared<QPromise<ReadOutcome>>();
    QFuture<ReadOutcome> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, paths = std::move(paths)] {
        promise->addResult(readEntries(paths));
        promise->finish();
    });
    co_return co_await future;
}

} // namespace veltrane
