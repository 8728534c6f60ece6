#pragma once

#include "workflows/PanelServices.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace veltrane {

class ManageFieldsView;

// The managed phase of the DOI import: the saved reference's identifier and note, and
// "Terminé" to close the panel.
class DOIManageView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 460;

    DOIManageView(qint64 idRef, std::optional<QString> ident, std::function<void()> onClose,
                  PanelServices services, QWidget *parent = nullptr);

    ManageFieldsView *fields() const { return m_fields; }
    QPushButton *doneButton() const { return m_doneButton; }

private:
    ManageFieldsView *m_fields = nullptr;
    QPushButton *m_doneButton = nullptr;
};

} // namespace veltrane
