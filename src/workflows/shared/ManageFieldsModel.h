#pragma once

#include "workflows/PanelServices.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace veltrane {

// The state of the copy-identifier and note piece of one saved reference, apart from any
// widget: the note being written and the two feedback flags, each cleared by its own timer.
class ManageFieldsModel : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds feedbackDuration{2000};

    ManageFieldsModel(qint64 idRef, std::optional<QString> ident, PanelServices services,
                      QObject *parent = nullptr);

    qint64 idRef() const { return m_idRef; }
    const std::optional<QString> &ident() const { return m_ident; }
    // The identifier part is offered only for an identifier with some text.
    bool showsIdent() const { return m_ident && !m_ident->isEmpty(); }
    // What goes on the clipboard: the identifier in square brackets.
    QString copyText() const;
    QString copySpokenName() const;

    const QString &note() const { return m_note; }
    void setNote(const QString &note) { m_note = note; }
    bool copied() const { return m_copied; }
    bool noteSaved() const { return m_noteSaved; }

    // The copy text has been put on the clipboard: the cue, then the feedback for 2 seconds.
    void markCopied();
    // Saves the note exactly as typed, spaces, line breaks and emptiness included. The model
    // may be destroyed while the request runs; the reply is then dropped.
    QCoro::Task<> saveNote();

signals:
    void changed();

private:
    FeedbackTimers &timers();

    qint64 m_idRef;
    std::optional<QString> m_ident;
    PanelServices m_services;
    QString m_note;
    bool m_copied = false;
    bool m_noteSaved = false;
};

} // namespace veltrane
