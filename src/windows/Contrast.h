#pragma once

#include <QColor>

namespace veltrane {

// WCAG 2 relative luminance of an opaque sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(const QColor &color);

// WCAG 2 contrast ratio between two opaque colours, from 1 (same luminance) to 21.
// Text needs 4.5 (AA), component borders and large text need 3.
double contrastRatio(const QColor &a, const QColor &b);

} // namespace veltrane
