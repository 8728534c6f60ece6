/*
 * Draws the logo straight from its SVG onto a fixed-size square widget on each paint. The first
 * view constructed installs an accessibility factory, and only once; that factory presents every
 * VeltraLogoView as a graphic.
 */
#include "windows/VeltraLogoView.h"

#include "windows/VeltraLogo.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace veltrane {

namespace {

QAccessibleInterface *logoFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(VeltraLogoView::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

VeltraLogoView::VeltraLogoView(int size, QWidget *parent)
    : QWidget(parent), m_renderer(VeltraLogo::resourcePath())
{
    static const bool installed = [] {
        QAccessible::installFactory(logoFactory);
        return true;
    }();
    Q_UNUSED(installed)
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Logo Veltrane"));
}

void VeltraLogoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The logo scales to rect(), which follows the fixed size set in the constructor.
    m_renderer.render(&painter, QRectF(rect()));
}

} // namespace veltrane
