#pragma once

#include "workflows/doiimport/ManualDOIModel.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltrane {

// The entry phase of the DOI import: the user types or pastes a DOI, the panel cleans and
// checks it and hands it on; "Annuler" hands on the empty text.
class ManualDOIView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 320;

    explicit ManualDOIView(std::function<void(const QString &)> onImport,
                           QWidget *parent = nullptr);

    const ManualDOIModel &model() const { return m_model; }
    // Hands on the cleaned DOI, or shows the error line.
    void validate();

    QLineEdit *doiField() const { return m_field; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *saveButton() const { return m_saveButton; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void renderFieldStyle(bool focused);

    std::function<void(const QString &)> m_onImport;
    ManualDOIModel m_model;
    bool m_shownOnce = false;
    QLineEdit *m_field = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace veltrane
