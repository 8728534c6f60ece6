/*
 * Computes WCAG 2 contrast: each colour is converted to RGB, its channels are linearised and
 * weighted into a luminance, and the two luminances are compared as a ratio.
 */
#include "windows/Contrast.h"

#include <algorithm>
#include <cmath>

namespace veltrane {

namespace {

double linearChannel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF()) +
           0.0722 * linearChannel(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Adding 0.05 to both keeps the ratio finite for black; white against black gives 1.05 / 0.05
    // = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace veltrane
