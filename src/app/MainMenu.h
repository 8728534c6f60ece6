#pragma once

class QMenuBar;
class QWidget;

namespace veltrane {

// The menu bar of the panel windows: quit, and the edit commands for whichever text field
// has the keyboard focus. Global-menu desktops lift it into their top bar.
class MainMenu
{
public:
    static QMenuBar *build(QWidget *parent = nullptr);
};

} // namespace veltrane
