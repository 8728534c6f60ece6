#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace veltrane {

// A small spinning arc that stands for work in progress; it turns only while visible.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
    QColor m_color = Qt::white;
};

} // namespace veltrane
