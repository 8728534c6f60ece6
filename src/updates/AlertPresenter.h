#pragma once

#include "updates/Alert.h"

#include <functional>

namespace veltrane {

// Shows modal alerts. Returns at once; `answered` (which may be empty) later receives the
// index of the chosen button.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    virtual void present(const Alert &alert, std::function<void(int)> answered) = 0;
};

} // namespace veltrane
