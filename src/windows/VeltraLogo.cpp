/*
 * Rasterises the SVG logo resource into a square pixmap sized for a given pixel ratio. The
 * renderer is loaded afresh on each call.
 */
#include "windows/VeltraLogo.h"

#include "windows/WindowsLog.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace veltrane {

QString VeltraLogo::resourcePath()
{
    return QStringLiteral(":/veltrane/windows/VeltraLogo.svg");
}

QPixmap VeltraLogo::pixmap(int size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(resourcePath());
    if (!renderer.isValid() || size <= 0) {
        qCWarning(lcWindows) << "logo resource unreadable:" << resourcePath();
        return {};
    }
    // Rounded up, so that fractional ratios do not cut off the edge: 25 at a ratio of 1.5 gives 38
    // pixels.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QPixmap image(pixels, pixels);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace veltrane
