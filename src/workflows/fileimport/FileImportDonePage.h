#pragma once

#include "workflows/PanelServices.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace veltrane {

class FileImport;

// The done phase of the file import panel: the three status lines, the entries not saved with
// their reasons and the button that tries the failures again, the saved references each with
// its identifier and note fields, and the button that starts over.
class FileImportDonePage : public QWidget
{
    Q_OBJECT

public:
    FileImportDonePage(FileImport &model, PanelServices services, QWidget *parent = nullptr);

    // Rebuilds the page from the model's last run.
    void render();

    QList<QLabel *> statusLabels() const { return m_statusLabels; }
    QListWidget *notSavedList() const { return m_notSavedList; }
    QPushButton *retryFailedButton() const { return m_retryFailedButton; }
    QScrollArea *savedArea() const { return m_savedArea; }
    QPushButton *startOverButton() const { return m_startOverButton; }
    // The saved references given rows so far; rows are added as the list is scrolled.
    int savedRowCount() const { return m_savedRows; }

signals:
    void startOverRequested();
    void retryFailedRequested();

private:
    void addSavedRows();
    QLabel *statusLine(const QString &text, const QString &spoken, const QColor &color);

    FileImport &m_model;
    PanelServices m_services;
    QVBoxLayout *m_statusColumn = nullptr;
    QList<QLabel *> m_statusLabels;
    QLabel *m_notSavedHeading = nullptr;
    QListWidget *m_notSavedList = nullptr;
    QPushButton *m_retryFailedButton = nullptr;
    QScrollArea *m_savedArea = nullptr;
    QVBoxLayout *m_savedColumn = nullptr;
    int m_savedRows = 0;
    QPushButton *m_startOverButton = nullptr;
};

} // namespace veltrane
