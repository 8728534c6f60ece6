#pragma once

#include "workflows/PanelServices.h"
#include "workflows/fileimport/SkippedFilesLabel.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace veltrane {

class BusyIndicator;
class FileImport;
class FileImportDonePage;
class FileImportListPage;

// The panel that saves references read from BibTeX, RIS and PubMed files: one page per phase
// of its model, under the panel's heading.
class FileImportView : public QWidget
{
    Q_OBJECT

public:
    explicit FileImportView(PanelServices services, QWidget *parent = nullptr);

    FileImport &model() const { return *m_model; }

    // The actions of the panel's buttons.
    void openFilePicker();
    void startImport();

    QStackedWidget *pages() const { return m_pages; }
    QPushButton *chooseButton() const { return m_chooseButton; }
    FileImportListPage *listPage() const { return m_listPage; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QLabel *progressLabel() const { return m_progressLabel; }
    FileImportDonePage *donePage() const { return m_donePage; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QLabel *failedSkippedLabel() const { return m_failedSkippedLabel; }
    QPushButton *retryButton() const { return m_retryButton; }
    QWidget *readingRow() const { return m_readingRow; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildIdlePage();
    QWidget *buildImportingPage();
    QWidget *buildFailedPage();
    void prominentAction();
    void render();
    void renderReading(bool reading);
    void renderProgress();

    PanelServices m_services;
    FileImport *m_model;
    bool m_shownOnce = false;
    // Progress is drawn at most once per frame interval: a run of saves answered in a few
    // milliseconds each would otherwise spend more time drawing than saving.
    QTimer m_progressFrame;
    bool m_progressPending = false;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_idlePage = nullptr;
    QPushButton *m_chooseButton = nullptr;
    FileImportListPage *m_listPage = nullptr;
    QWidget *m_importingPage = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_progressLabel = nullptr;
    FileImportDonePage *m_donePage = nullptr;
    QWidget *m_failedPage = nullptr;
    QLabel *m_errorLabel = nullptr;
    SkippedFilesLabel *m_failedSkippedLabel = nullptr;
    QPushButton *m_retryButton = nullptr;
    QWidget *m_readingRow = nullptr;
    BusyIndicator *m_busy = nullptr;
};

} // namespace veltrane
