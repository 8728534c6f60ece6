/*
 * Renders a widget off screen into a PNG file. Pending layout work is flushed first, so the
 * picture matches what the panel would show.
 */
#include "windows/Screenshot.h"

#include "windows/WindowsLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace veltrane {

bool renderToPng(QWidget *widget, const QString &path)
{
    if (!widget)
        return false;
    widget->ensurePolished();
    // Pending layout changes (a line shown or hidden a moment ago) belong in the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *layout = widget->layout())
        layout->activate();
    // A widget that was never shown nor resized takes its size hint; one the caller sized keeps
    // that size.
    if (!widget->isVisible() && !widget->testAttribute(Qt::WA_Resized))
        widget->adjustSize();

    constexpr qreal ratio = 2.0;
    // A 200 by 100 widget gives a 400 by 200 pixmap, and the device pixel ratio lets render keep
    // drawing in logical coordinates.
    QPixmap image(widget->size() * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image);

    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG")) {
        qCWarning(lcWindows) << "cannot write screenshot" << path;
        return false;
    }
    return true;
}

} // namespace veltrane
