#pragma once

#include <functional>

class QWidget;

namespace veltrane {

// Registers `action` as what plain Return does in the panel window while `content` is shown:
// it becomes the window manager's default action when the content appears and stops being it
// when the content is hidden or destroyed. The registration lives as a child of `content`.
void windowDefaultAction(QWidget *content, std::function<void()> action);

} // namespace veltrane
