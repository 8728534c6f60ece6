#pragma once

#include "app/StatusFront.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace veltrane {

// Where the desktop has no system tray, the status menu lives in this small window instead,
// so the application never runs invisibly.
class FallbackMenuWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit FallbackMenuWindow(QWidget *parent = nullptr);

    static QString noTrayText();
    QLabel *note() const { return m_note; }

    void render(const StatusMenuModel &model);
    // The widget that shows an entry (a label, a button or a line), in model order.
    QWidget *widgetFor(int index) const { return m_rows.value(index); }

signals:
    void aboutToOpen();
    void chosen(veltrane::MenuEntry::Role role);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build(const StatusMenuModel &model);
    void keepFocusOffSignOut(const StatusMenuModel &model);
    void fitContent();

    QLabel *m_icon = nullptr;
    QLabel *m_note = nullptr;
    QList<QWidget *> m_rows;
    QString m_iconName;
    bool m_leftOnce = false;
};

// Adapts the window to the StatusFront interface.
class FallbackStatusFront final : public StatusFront
{
    Q_OBJECT
public:
    explicit FallbackStatusFront(QObject *parent = nullptr);
    ~FallbackStatusFront() override;

    void render(const StatusMenuModel &model) override;
    void presentRunning() override;
    FallbackMenuWindow *window() const { return m_window; }

private:
    QPointer<FallbackMenuWindow> m_window;
};

} // namespace veltrane
