/*
 * Shows an Alert as a message box that deletes itself on close and reports the chosen button's
 * index through the callback, without waiting for it. The first button takes the accept role and
 * is the default, and the last is the escape button. An alert with no buttons gets a lone Ok at
 * index 0. With "Télécharger" and "Plus tard", closing the window answers 1.
 */
#include "updates/QtAlertPresenter.h"

#include <QMessageBox>
#include <QPushButton>

namespace veltrane {

void QtAlertPresenter::present(const Alert &alert, std::function<void(int)> answered)
{
    auto *box = new QMessageBox(alert.style == Alert::Style::Warning ? QMessageBox::Warning
                                                                     : QMessageBox::Information,
                                alert.title, alert.text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);

    QList<QAbstractButton *> buttons;
    // With one button, that button is both the default and the escape button.
    if (alert.buttons.isEmpty()) {
        buttons.append(box->addButton(QMessageBox::Ok));
    } else {
        for (qsizetype i = 0; i < alert.buttons.size(); ++i)
            buttons.append(box->addButton(alert.buttons[i], i == 0 ? QMessageBox::AcceptRole
                                                                   : QMessageBox::RejectRole));
    }
    box->setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    box->setEscapeButton(buttons.last());

    // The list is captured by value and the box is the context, so the connection ends with the
    // box; indexOf gives -1 when no listed button was clicked.
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, answered] {
        // Closing the window counts as the escape button.
        const qsizetype index = buttons.indexOf(box->clickedButton());
        if (answered)
            answered(int(index < 0 ? buttons.size() - 1 : index));
    });
    box->show();
    box->raise();
    box->activateWindow();
}

} // namespace veltrane
