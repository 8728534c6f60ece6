#pragma once

#include "workflows/doiimport/DOIImportFlow.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltrane {

// The DOI import panel: shows the page of the workflow's current phase and forwards the
// user's actions to the workflow. The entry, confirmation and managed phases have panels of
// their own; the loading, importing and failed pages are drawn here.
class DOIImportFlowView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageWidth = 460;

    // Starts in the entry without a DOI, and fetching with one.
    DOIImportFlowView(PanelServices services, std::function<void()> onClose,
                      std::optional<QString> doi, QWidget *parent = nullptr);
    // Starts in any phase; a loading or importing phase starts its task at once.
    DOIImportFlowView(PanelServices services, std::function<void()> onClose,
                      DOIImportFlow::Phase initial, QWidget *parent = nullptr);

    DOIImportFlow &flow() const { return *m_flow; }
    // The page of the phase on display.
    QWidget *page() const { return m_page; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *makePage();
    // A busy indicator and its text; with an action, the "Annuler" that runs it.
    QWidget *busyPage(const QString &text, const QString &spoken,
                      std::function<void()> cancelAction);
    QWidget *failedPage(const DOIImportFlow::Failed &failed);

    DOIImportFlow *m_flow;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_page;
    bool m_watchingWindow = false;
};

} // namespace veltrane
