#pragma once

#include <QPixmap>
#include <QString>

namespace veltrane {

// The application's logo (books standing on a shelf), drawn from its SVG resource at any size.
class VeltraLogo
{
public:
    static QString resourcePath();
    // A square pixmap of `size` device-independent pixels at the given pixel ratio; a null
    // pixmap when the resource cannot be read.
    static QPixmap pixmap(int size, qreal devicePixelRatio = 1.0);
};

} // namespace veltrane
