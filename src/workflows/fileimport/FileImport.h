#pragma once

#include "readers/ImportedRef.h"
#include "service/VeltraDovadagraphy.h"
#include "service/VeltraGroup.h"
#include "workflows/PanelServices.h"
#include "workflows/fileimport/EntryListModel.h"
#include "workflows/fileimport/EntryReading.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace veltrane {

// The state of the file import panel and its rules, apart from any widget: the phase, the
// entries read so far, the group and dovadagraphy choices, the files that were skipped and the
// outcome of the last run.
class FileImport : public QObject
{
    Q_OBJECT

public:
    struct Idle
    {
        friend bool operator==(const Idle &, const Idle &) = default;
    };
    struct List
    {
        friend bool operator==(const List &, const List &) = default;
    };
    struct Importing
    {
        int done = 0;
        int total = 0;
        friend bool operator==(const Importing &, const Importing &) = default;
    };
    struct Done
    {
        int imported = 0;
        int duplicates = 0;
        int failed = 0;
        friend bool operator==(const Done &, const Done &) = default;
    };
    struct Failed
    {
        QString message;
        friend bool operator==(const Failed &, const Failed &) = default;
    };
    using Phase = std::variant<Idle, List, Importing, Done, Failed>;

    // An entry the last run did not save, and why.
    struct NotSaved
    {
        CslItem item;
        QString title;
        QString reason;
        bool duplicate = false;
    };

    // Asks the user for files; no value when the choice was cancelled.
    using FileChooser = std::function<std::optional<QStringList>()>;

    explicit FileImport(PanelServices services, QObject *parent = nullptr);

    const Phase &phase() const { return m_phase; }
    EntryListModel &entries() { return m_entries; }
    const EntryListModel &entries() const { return m_entries; }
    bool reading() const { return m_reading; }
    bool running() const { return m_running; }

    const QList<VeltraGroup> &groups() const { return m_groups; }
    const QList<VeltraDovadagraphy> &dovadas() const { return m_dovadas; }
    const QSet<QString> &selectedGroups() const { return m_selectedGroups; }
    const QSet<QString> &selectedDovadas() const { return m_selectedDovadas; }
    void setSelectedGroups(const QSet<QString> &ids) { m_selectedGroups = ids; }
    void setSelectedDovadas(const QSet<QString> &ids) { m_selectedDovadas = ids; }

    const QList<ImportedRef> &importedRefs() const { return m_importedRefs; }
    const QList<NotSaved> &notSaved() const { return m_notSaved; }
    // Entries the last run could save on another try: the failures, not the duplicates.
    int retryableCount() const;
    const QList<SkippedFile> &skippedFiles() const { return m_skipped; }

    // Loads the groups and the dovadagraphies, both requests at once; a failed load gives an
    // empty list.
    QCoro::Task<> loadLists();

    // Asks for files with `choose` and reads them off the main thread; a cancelled choice
    // changes nothing.
    QCoro::Task<> openFilePicker(const FileChooser &choose);
    // Reads these files and appends their references (the part of openFilePicker after the
    // dialog).
    QCoro::Task<> addFiles(QStringList paths);

    // Saves the ticked entries one after another. The run keeps its own copy of what it needs
    // and goes on to its end, cues included, when the panel is closed meanwhile.
    QCoro::Task<> runImport();
    // Puts the entries the last run failed to save (not its duplicates) back as the list, all
    // ticked, and runs again over them.
    QCoro::Task<> runFailedAgain();

    // The select-all button: unticks everything when everything is ticked, else ticks all.
    void toggleAll();
    // Ctrl+A: ticks every entry, never unticks.
    void selectAll() { m_entries.setAllSelected(true); }
    // "Enregistrer d'autres fichiers": back to idle with no entries; the choices stay.
    void startOver();
    // "Réessayer": back to idle, the entries kept.
    void retry();

    // Texts derived from the state.
    static QString importButtonLabel(int selectedCount);
    static QString duplicateMessage(int count);
    static QString countLine(int selectedCount, int entryCount);
    static QString countSpokenLabel(int selectedCount, int entryCount);
    static QString selectAllLabel(bool allSelected);
    static QString progressText(int done, int total);
    static QString progressSpokenLabel(int done, int total);
    static QString importedLine(int imported);
    static QString importedSpokenLabel(int imported);
    static QString failedLine(int failed);
    static QString failedSpokenLabel(int failed);
    static QString notSavedHeading(int count);
    static QString retryFailedLabel(int count);
    // The files of the last choice that gave nothing, one line each with the reason.
    static QString skippedFilesText(const QList<SkippedFile> &skipped);
    // What the done phase says, as one text for a screen reader.
    QString doneAnnouncement() const;

    static QString noReferenceFound();
    static QString untitled();
    static QString duplicateReason();

signals:
    void phaseChanged();
    void readingChanged(bool reading);
    void listsLoaded();
    void skippedFilesChanged();

private:
    struct RunPlan
    {
        QList<CslItem> items;
        QList<QString> groupIds;
        QList<QString> dovadaIds;
    };
    // The run proper: everything it needs is in `plan` and `services`; `model` may go away.
    static QCoro::Task<> execute(RunPlan plan, PanelServices services, QPointer<FileImport> model);

    void setPhase(Phase phase);
    void setReading(bool reading);
    void entryHandled(int done, int total);
    void finishRun(const Done &counts);

    PanelServices m_services;
    Phase m_phase = Idle{};
    EntryListModel m_entries;
    bool m_reading = false;
    bool m_running = false;
    QList<VeltraGroup> m_groups;
    QList<VeltraDovadagraphy> m_dovadas;
    QSet<QString> m_selectedGroups;
    QSet<QString> m_selectedDovadas;
    QList<ImportedRef> m_importedRefs;
    QList<NotSaved> m_notSaved;
    QList<SkippedFile> m_skipped;
};

} // namespace veltrane
