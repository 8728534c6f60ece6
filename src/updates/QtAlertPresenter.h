#pragma once

#include "updates/AlertPresenter.h"

namespace veltrane {

// Alerts as application-modal QMessageBoxes, raised and activated so that a tray application
// comes to the front for them. No nested event loop: the answer arrives from the box's signal.
class QtAlertPresenter final : public AlertPresenter
{
public:
    void present(const Alert &alert, std::function<void(int)> answered) override;
};

} // namespace veltrane
