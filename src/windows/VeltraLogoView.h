#pragma once

#include <QSvgRenderer>
#include <QWidget>

namespace veltrane {

// The logo drawn straight from its SVG, so it stays sharp at any pixel density; assistive
// technologies present it as an image named "Logo Veltrane".
class VeltraLogoView : public QWidget
{
    Q_OBJECT

public:
    explicit VeltraLogoView(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer m_renderer;
};

} // namespace veltrane
