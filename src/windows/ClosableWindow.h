#pragma once

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QMenuBar;
class QVBoxLayout;

namespace veltrane {

class ImportWindowManager;

// The panel window: Escape closes it, and plain Return runs the default action that the
// shown panel registered with its manager, before the focused field sees the key.
class ClosableWindow : public QWidget
{
    Q_OBJECT

public:
    // The manager supplies the default action; a window without one has none.
    explicit ClosableWindow(ImportWindowManager *manager = nullptr);
    ~ClosableWindow() override;

    ImportWindowManager *manager() const { return m_manager; }

    // The panel becomes the window's only content; the window owns it.
    void setContent(QWidget *panel);
    QWidget *content() const { return m_content; }
    void setMenuBar(QMenuBar *menuBar);

    // Escape: close the window.
    void cancelOperation();
    // Whether the key press was taken as the default action (and the action was run).
    bool performKeyEquivalent(const QKeyEvent &event);
    // Return on the main keyboard with none of Shift, Control, Alt (Option) and Meta held.
    // The keypad Enter key is a different key and never counts.
    static bool isDefaultActionKey(int key, Qt::KeyboardModifiers modifiers);

signals:
    // The window is about to close (sent once per showing).
    void closing();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Grows the window when its content needs more height than it has (an error line that
    // appears, a list that fills); it never shrinks what the user chose.
    void fitContent();

    QPointer<ImportWindowManager> m_manager;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace veltrane
