/*
 * Drives the file import workflow as a sequence of phases stored in m_phase, each change announced
 * by phaseChanged. addFiles reads files in the background into the entry model and moves to List,
 * or to Failed when nothing was found. runImport builds a plan from the ticked entries and returns
 * execute in the Importing phase, and entryHandled and finishRun move the progress on and end in
 * Done. m_reading and m_running keep reading and importing from overlapping. The static helpers
 * build the French texts that are shown and spoken.
 */
#include "workflows/fileimport/FileImport.h"

#include "platform/Announcer.h"
#include "service/VeltraService.h"

#include <exception>

namespace veltrane {

namespace {

QString plural(int count, const char *singular, const char *pluralForm)
{
    // Only a count of exactly 1 takes the singular, so plural(0, " référence", " références")
    // gives "0 références".
    return QString::number(count) + QString::fromUtf8(count == 1 ? singular : pluralForm);
}

} // namespace

FileImport::FileImport(PanelServices services, QObject *parent)
    : QObject(parent), m_services(services)
{
}

int FileImport::retryableCount() const
{
    int count = 0;
    for (const NotSaved &entry : m_notSaved)
        count += entry.duplicate ? 0 : 1;
    return count;
}

QCoro::Task<> FileImport::loadLists()
{
    if (!m_services.service)
        co_return;
    VeltraService *service = m_services.service;
    const QPointer<FileImport> self(this);
    // Both requests leave at once; the groups are awaited first.
    QCoro::Task<QList<VeltraGroup>> groups = service->fetchGroups();
    QCoro::Task<QList<VeltraDovadagraphy>> dovadas = service->fetchDovadagraphies();
    QList<VeltraGroup> groupList;
    try {
        // A failed request leaves its list empty instead of ending the task, so the other list
        // still loads.
        groupList = co_await groups;
    } catch (...) {
        groupList.clear();
    }
    QList<VeltraDovadagraphy> dovadaList;
    try {
        dovadaList = co_await dovadas;
    } catch (...) {
        dovadaList.clear();
    }
    // The object may have gone during the awaits, so self is checked and used instead of this.
    if (!self)
        co_return;
    self->m_groups = std::move(groupList);
    self->m_dovadas = std::move(dovadaList);
    emit self->listsLoaded();
}

QCoro::Task<> FileImport::openFilePicker(const FileChooser &choose)
{
    // This is not a coroutine itself: the chooser runs before any Task is returned, and a busy
    // model or a cancelled choice returns a task that does nothing.
    if (m_reading || m_running)
        return []() -> QCoro::Task<> { co_return; }();
    // A modal dialog runs its own event loop, in which the panel and this model may go.
    const QPointer<FileImport> self(this);
    std::optional<QStringList> chosen = choose();
    if (!self || !chosen)
        return []() -> QCoro::Task<> { co_return; }();
    return addFiles(std::move(*chosen));
}

QCoro::Task<> FileImport::addFiles(QStringList paths)
{
    const QPointer<FileImport> self(this);
    // Reading is flagged before the await, so openFilePicker and runImport refuse to start in the
    // meantime.
    setReading(true);
    ReadOutcome outcome = co_await readEntriesInBackground(std::move(paths));
    if (!self)
        co_return;
    self->setReading(false);
    self->m_skipped = std::move(outcome.skipped);
    emit self->skippedFilesChanged();
    if (outcome.entries.isEmpty()) {
        // With no new entry the phase becomes Failed, and entries from an earlier choice stay in
        // the model.
        self->setPhase(Failed{noReferenceFound()});
        co_return;
    }
    // New entries go after any already in the list, all of them ticked.
    self->m_entries.append(std::move(outcome.entries));
    self->setPhase(List{});
}

QCoro::Task<> FileImport::runImport()
{
    if (m_running || m_reading)
        return []() -> QCoro::Task<> { co_return; }();
    RunPlan plan;
    for (const RefEntry &entry : m_entries.entries()) {
        if (entry.selected)
            plan.items.append(entry.data);
    }
    // With nothing ticked, no run starts and the phase stays as it was.
    if (plan.items.isEmpty())
        return []() -> QCoro::Task<> { co_return; }();
    // The service takes them in no particular order; a sorted order keeps runs reproducible.
    plan.groupIds = m_selectedGroups.values();
    plan.groupIds.sort();
    plan.dovadaIds = m_selectedDovadas.values();
    plan.dovadaIds.sort();

    // Results of an earlier run are cleared before the Importing phase starts at 0 of the ticked
    // count.
    m_importedRefs.clear();
    m_notSaved.clear();
    m_running = true;
    setPhase(Importing{0, int(plan.items.size())});
    return execute(std::move(plan), m_services, QPointer<FileImport>(this));
}

QCoro::Task<> FileImport::runFailedAgain()
{
    // A retry starts only from Done, and only when no run is going.
    if (m_running || !std::holds_alternative<Done>(m_phase))
        return []() -> QCoro::Task<> { co_return; }();
    QList<CslItem> items;
    for (const NotSaved &entry : std::as_const(m_notSaved)) {
        if (!entry.duplicate)
            items.append(entry.item);
    }
    if (items.isEmpty())
        return []() -> QCoro::Task<> { co_return; }();
    // The list is replaced by entries made from those items only, and runImport then sends
    // whichever of them are ticked.
    m_entries.clear();
    m_entries.append(makeEntries(items));
    return runImport();
}

void FileImport::entryHandled(int done, int total)
{
    setPhase(Importing{done, total});
}

void FileImport::finishRun(const Done &counts)
{
    m_running = false;
    // The run is marked over before the phase changes, so a view reacting to Done may start
    // another run.
    setPhase(counts);
    if (m_services.announcer)
        m_services.announcer->announce(doneAnnouncement(), Announcer::HighPriority);
}

void FileImport::toggleAll()
{
    // With every entry ticked this unticks them all; with any unticked it ticks them all. An empty
    // list counts as all ticked and stays empty.
    m_entries.setAllSelected(!m_entries.allSelected());
}

void FileImport::startOver()
{
    m_entries.clear();
    m_importedRefs.clear();
    m_notSaved.clear();
    m_skipped.clear();
    emit skippedFilesChanged();
    setPhase(Idle{});
}

void FileImport::retry()
{
    // Unlike startOver, this keeps the entries and the skipped files.
    setPhase(Idle{});
}

void FileImport::setPhase(Phase phase)
{
    m_phase = std::move(phase);
    // The signal goes out on every call, without comparing with the previous phase.
    emit phaseChanged();
}

void FileImport::setReading(bool reading)
{
    // readingChanged goes out only on a real change.
    if (m_reading == reading)
        return;
    m_reading = reading;
    emit readingChanged(reading);
}

QString FileImport::importButtonLabel(int selectedCount)
{
    if (selectedCount == 0)
        return QStringLiteral("Enregistrer");
    // For 3 ticked entries this gives "Enregistrer 3 références".
    return QStringLiteral("Enregistrer ") + plural(selectedCount, " référence", " références");
}

QString FileImport::duplicateMessage(int count)
{
    if (count == 1)
        return QStringLiteral("Cette référence est déjà présente dans votre dovadathèque");
    return QString::number(count) +
           QStringLiteral(" références déjà présentes dans votre dovadathèque");
}

QString FileImport::countLine(int selectedCount, int entryCount)
{
    return QStringLiteral("%1 / %2 sélectionnée(s)").arg(selectedCount).arg(entryCount);
}

QString FileImport::countSpokenLabel(int selectedCount, int entryCount)
{
    return QStringLiteral("%1 références sélectionnées sur %2").arg(selectedCount).arg(entryCount);
}

QString FileImport::selectAllLabel(bool allSelected)
{
    return allSelected ? QStringLiteral("Tout désélectionner") : QStringLiteral("Tout sélectionner");
}

QString FileImport::progressText(int done, int total)
{
    return QStringLiteral("Enregistrement en cours… %1 / %2").arg(done).arg(total);
}

QString FileImport::progressSpokenLabel(int done, int total)
{
    return QStringLiteral("Enregistrement en cours, %1 sur %2").arg(done).arg(total);
}

QString FileImport::importedLine(int imported)
{
    return plural(imported, " référence enregistrée", " références enregistrées");
}

QString FileImport::importedSpokenLabel(int imported)
{
    return importedLine(imported) + QStringLiteral(" avec succès");
}

QString FileImport::failedLine(int failed)
{
    return plural(failed, " échec", " échecs");
}

QString FileImport::failedSpokenLabel(int failed)
{
    return failedLine(failed) + QStringLiteral(" d'enregistrement");
}

QString FileImport::notSavedHeading(int count)
{
    return count == 1 ? QStringLiteral("Référence non enregistrée")
                      : QStringLiteral("Références non enregistrées");
}

QString FileImport::retryFailedLabel(int count)
{
    return count == 1 ? QStringLiteral("Réessayer l'échec") : QStringLiteral("Réessayer les échecs");
}

QString FileImport::skippedFilesText(const QList<SkippedFile> &skipped)
{
    // The result is a heading line, then one "name : reason" line per file, joined by line breaks;
    // an empty list gives an empty string.
    if (skipped.isEmpty())
        return {};
    QStringList lines{skipped.size() == 1 ? QStringLiteral("Fichier ignoré :")
                                          : QStringLiteral("Fichiers ignorés :")};
    for (const SkippedFile &file : skipped)
        lines << file.fileName + QStringLiteral(" : ") + file.reason;
    return lines.join(u'\n');
}

QString FileImport::doneAnnouncement() const
{
    const auto *done = std::get_if<Done>(&m_phase);
    if (!done)
        return {};
    QStringList parts;
    // Parts with a zero count are left out, and the remaining parts are joined with ". ".
    if (done->imported >= 1)
        parts << importedSpokenLabel(done->imported);
    if (done->duplicates >= 1)
        parts << duplicateMessage(done->duplicates);
    if (done->failed >= 1)
        parts << failedSpokenLabel(done->failed);
    // A few entries are read out by name; a long list is left to the list itself.
    constexpr qsizetype spokenByName = 5;
    // Up to five entries that were not saved are named with their reason; with six or more, only
    // their count is given.
    if (!m_notSaved.isEmpty() && m_notSaved.size() <= spokenByName) {
        QStringList titles;
        for (const NotSaved &entry : m_notSaved)
            titles << entry.title + QStringLiteral(" : ") + entry.reason;
        parts << notSavedHeading(int(m_notSaved.size())) + QStringLiteral(" : ") +
                     titles.join(QStringLiteral(" ; "));
    } else if (!m_notSaved.isEmpty()) {
        parts << notSavedHeading(int(m_notSaved.size())) + QStringLiteral(" : %1, listées")
                                                               .arg(m_notSaved.size());
    }
    return parts.join(QStringLiteral(". "));
}

QString FileImport::noReferenceFound()
{
    return QStringLiteral("Aucune référence trouvée dans les fichiers sélectionnés");
}

QString FileImport::untitled()
{
    return QStringLiteral("(sans titre)");
}

QString FileImport::duplicateReason()
{
    return QStringLiteral("Doublon");
}

} // namespace veltrane
