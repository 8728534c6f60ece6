#include "workflows/fileimport/EntryReading.h"

#include "readers/ReferenceFiles.h"

#include <QFileInfo>
#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QQueue>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <qcoro/qcorofuture.h>

#include <memory>
#include <utility>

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

// Turns the reader's item texts into entries on a thread of its own while the reader goes on.
// Parsing a text back into an object costs about half as much as reading it did; on a second
// core that half is hidden behind the reading instead of added to it.
class EntryMaker
{
public:
    EntryMaker() : m_thread(QThread::create([this] { makeEntries(); })) { m_thread->start(); }

    ~EntryMaker() { close(); }

    EntryMaker(const EntryMaker &) = delete;
    EntryMaker &operator=(const EntryMaker &) = delete;

    void add(CslItemJson &&item)
    {
        m_batch.append(std::move(item));
        if (m_batch.size() == BatchSize)
            handOver();
    }

    // The entries of every item added, in the order added.
    QList<RefEntry> finish()
    {
        handOver();
        close();
        return std::move(m_entries);
    }

private:
    static constexpr qsizetype BatchSize = 256;
    // Bounds the texts waiting where the maker runs slower than the reader (a single core).
    static constexpr qsizetype MaxWaitingBatches = 64;

    void handOver()
    {
        if (m_batch.isEmpty())
            return;
        QMutexLocker lock(&m_mutex);
        while (m_waiting.size() >= MaxWaitingBatches)
            m_roomLeft.wait(&m_mutex);
        m_waiting.enqueue(std::exchange(m_batch, {}));
        m_batchReady.wakeOne();
    }

    void close()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_closed = true;
        }
        m_batchReady.wakeOne();
        m_thread->wait();
    }

    void makeEntries()
    {
        for (;;) {
            QList<CslItemJson> batch;
            {
                QMutexLocker lock(&m_mutex);
                while (m_waiting.isEmpty() && !m_closed)
                    m_batchReady.wait(&m_mutex);
                if (m_waiting.isEmpty())
                    return;
                batch = m_waiting.dequeue();
                m_roomLeft.wakeOne();
            }
            for (const CslItemJson &item : std::as_const(batch))
                m_entries.append(RefEntry{QUuid::createUuid(), item.toItem(), true});
        }
    }

    QList<CslItemJson> m_batch; // the reader's side only
    QMutex m_mutex;
    QWaitCondition m_batchReady;
    QWaitCondition m_roomLeft;
    QQueue<QList<CslItemJson>> m_waiting;
    bool m_closed = false;
    QList<RefEntry> m_entries; // the maker's side until its thread has ended
    std::unique_ptr<QThread> m_thread;
};

} // namespace

ReadOutcome readEntries(const QStringList &paths)
{
    ReadOutcome outcome;
    EntryMaker maker;
    const CslItemSink append = [&maker](CslItemJson &&item) { maker.add(std::move(item)); };
    for (const QString &path : paths) {
        const ReferenceFileOutcome file = readReferenceFile(path, append);
        if (file.status != ReferenceFileOutcome::Status::Read || file.itemCount == 0)
            outcome.skipped.append({QFileInfo(path).fileName(), skipReason(file)});
    }
    outcome.entries = maker.finish();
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
