/*
 * Builds the DOI import panel's widgets from the phase held by a DOIImportFlow that the view owns
 * as a child. Each phaseChanged signal makes render() throw away the current page and build a new
 * one for the new phase. The entry, confirmation and managed phases are handed to their own panel
 * classes. Loading, importing and failure pages are built here inside the shared pageFrame. Every
 * button callback captures the flow pointer and calls one of the flow's actions. Once the view is
 * shown, the closing of its window is connected to the flow's end().
 */
#include "workflows/doiimport/DOIImportFlowView.h"

#include "windows/BusyIndicator.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "windows/Theme.h"
#include "workflows/doiimport/DOIImportView.h"
#include "workflows/doiimport/DOIManageView.h"
#include "workflows/doiimport/ManualDOIView.h"
#include "workflows/doiimport/PanelButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane {

namespace {

// A present DOI selects Loading, so the flow begins its fetch as soon as it is constructed. Only
// nullopt gives Entry; an empty but present text still yields Loading.
DOIImportFlow::Phase initialPhase(const std::optional<QString> &doi)
{
    if (doi)
        return DOIImportFlow::Loading{*doi};
    return DOIImportFlow::Entry{};
}

// The workflow's own pages share one frame: the panel background, its margins and width.
QWidget *pageFrame(QVBoxLayout **column)
{
    // The page is created without a parent; the caller adds it to its layout, which takes
    // ownership. The top margin is twice the side margins, so with a margin of 10 the insets are
    // 10, 20, 10, 10.
    auto *page = new QWidget;
    Theme::applyPanelLook(page);
    page->setFixedWidth(DOIImportFlowView::pageWidth);
    *column = new QVBoxLayout(page);
    const int margin = Theme::Spacing::panelMargin;
    (*column)->setContentsMargins(margin, margin * 2, margin, margin);
    (*column)->setSpacing(0);
    return page;
}

} // namespace

DOIImportFlowView::DOIImportFlowView(PanelServices services, std::function<void()> onClose,
                                     std::optional<QString> doi, QWidget *parent)
    : DOIImportFlowView(services, std::move(onClose), initialPhase(doi), parent)
{
}

// The flow's constructor already calls setPhase and emits phaseChanged, but that happens before
// the connect below, so nothing receives it. The explicit render() at the end is what draws the
// first page.
DOIImportFlowView::DOIImportFlowView(PanelServices services, std::function<void()> onClose,
                                     DOIImportFlow::Phase initial, QWidget *parent)
    : QWidget(parent),
      m_flow(new DOIImportFlow(services, std::move(onClose), std::move(initial), this))
{
    Theme::applyPanelLook(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(m_flow, &DOIImportFlow::phaseChanged, this, &DOIImportFlowView::render);
    render();
}

void DOIImportFlowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag is set only when the window really is a ClosableWindow. A show before the view sits
    // in such a window therefore tries again later, while repeated shows never connect twice.
    if (m_watchingWindow)
        return;
    // Closing the window ends the workflow: what its tasks bring back afterwards is dropped.
    if (auto *window = qobject_cast<ClosableWindow *>(this->window())) {
        m_watchingWindow = true;
        // The flow is the receiver, so the connection is dropped along with the flow.
        connect(window, &ClosableWindow::closing, m_flow, &DOIImportFlow::end);
    }
}

void DOIImportFlowView::render()
{
    // The old page may be the one whose button led here: it goes once the click is over.
    if (m_page) {
        // Hiding it and taking it out of the layout removes it from view and from sizing at once,
        // even though deletion waits for the event loop.
        m_page->hide();
        m_layout->removeWidget(m_page);
        m_page->deleteLater();
    }
    m_page = makePage();
    m_layout->addWidget(m_page, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_page->show();
    // The panel's shortcuts act while the keyboard is inside it; a page without a field of
    // its own takes the keyboard itself.
    QWidget *focused = window()->focusWidget();
    // If the new page has already put the focus on one of its own widgets, such as an entry field,
    // the focus is left there.
    if (!focused || !m_page->isAncestorOf(focused))
        m_page->setFocus(Qt::OtherFocusReason);
}

QWidget *DOIImportFlowView::makePage()
{
    // The lambdas capture this raw pointer rather than the view. The flow and every page are
    // children of the view, so none outlives it.
    DOIImportFlow *flow = m_flow;
    const DOIImportFlow::Phase &phase = flow->phase();
    if (std::holds_alternative<DOIImportFlow::Entry>(phase))
        return new ManualDOIView([flow](const QString &doi) { flow->enterDOI(doi); });

    if (const auto *confirmation = std::get_if<DOIImportFlow::Confirmation>(&phase)) {
        return new DOIImportView(
            DOIImportView::contentOf(*confirmation),
            [flow](const QSet<QString> &groups, const QSet<QString> &dovadas) {
                flow->save(groups, dovadas);
            },
            [flow] { flow->close(); });
    }

    if (const auto *managed = std::get_if<DOIImportFlow::Managed>(&phase))
        return new DOIManageView(
            managed->idRef, managed->ident, [flow] { flow->close(); }, flow->services());

    if (const auto *failed = std::get_if<DOIImportFlow::Failed>(&phase))
        return failedPage(*failed);

    // By elimination the last case is Importing. The flow offers no action in that phase, so the
    // page gets no cancel button.
    if (std::holds_alternative<DOIImportFlow::Loading>(phase))
        return busyPage(QStringLiteral("Récupération de la référence…"),
                        QStringLiteral("Récupération de la référence en cours"),
                        [flow] { flow->cancelLoading(); });
    return busyPage(QStringLiteral("Enregistrement en cours…"),
                    QStringLiteral("Enregistrement en cours"), nullptr);
}

QWidget *DOIImportFlowView::busyPage(const QString &text, const QString &spoken,
                                     std::function<void()> cancelAction)
{
    QVBoxLayout *column = nullptr;
    QWidget *page = pageFrame(&column);
    QPushButton *cancel = nullptr;
    // With an empty std::function, no cancel button and no button row are added.
    if (cancelAction) {
        cancel = cancelButton(QStringLiteral("Annuler"), page, std::move(cancelAction));
        cancel->setAccessibleName(QStringLiteral("Annuler la récupération"));
    }

    auto *busy = new BusyIndicator;
    busy->setColor(Theme::Color::accent());
    auto *label = new QLabel(text);
    label->setFont(Theme::Font::fieldValue());
    label->setAlignment(Qt::AlignHCenter);
    label->setAccessibleName(spoken);

    column->addWidget(busy, 0, Qt::AlignHCenter);
    column->addSpacing(Theme::Spacing::block);
    column->addWidget(label);
    column->addSpacing(Theme::Spacing::block * 2);
    if (cancel)
        column->addLayout(buttonRow({cancel}));
    column->addStretch(1);
    return page;
}

QWidget *DOIImportFlowView::failedPage(const DOIImportFlow::Failed &failed)
{
    QVBoxLayout *column = nullptr;
    QWidget *page = pageFrame(&column);
    DOIImportFlow *flow = m_flow;
    const QString spoken = QStringLiteral("Erreur : ") + failed.message;
    const QString colour = QStringLiteral("color: %1;").arg(Theme::Color::error().name());

    auto *mark = new QLabel(QStringLiteral("⚠"));
    QFont markFont = Theme::Font::panelTitle();
    // The mark is 1.6 times the title size, so a 15-point title gives a 24-point mark.
    markFont.setPointSizeF(markFont.pointSizeF() * 1.6);
    mark->setFont(markFont);
    mark->setStyleSheet(colour);
    mark->setAlignment(Qt::AlignHCenter);
    mark->setAccessibleName(spoken);

    // The message may come from the service: it is shown as text, never as markup.
    auto *message = new QLabel(failed.message);
    message->setObjectName(QStringLiteral("failureMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    message->setFont(Theme::Font::fieldValue());
    message->setStyleSheet(colour);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->setAccessibleName(spoken);

    QList<QPushButton *> buttons;
    // The duplicate failure carries no retryDoi, so its page shows only "Fermer".
    if (failed.retryDoi) {
        auto *retry = panelButton(QStringLiteral("Réessayer"), page, QKeySequence(),
                                  [flow] { flow->retry(); });
        retry->setAccessibleName(QStringLiteral("Réessayer l'enregistrement"));
        buttons.append(retry);
    }
    QPushButton *close = cancelButton(QStringLiteral("Fermer"), page, [flow] { flow->close(); });
    close->setAccessibleName(QStringLiteral("Fermer la fenêtre"));
    buttons.append(close);

    column->addWidget(mark);
    column->addSpacing(Theme::Spacing::labelGap);
    column->addWidget(message);
    column->addSpacing(Theme::Spacing::block * 2);
    column->addLayout(buttonRow(buttons));
    column->addStretch(1);
    return page;
}

} // namespace veltrane
