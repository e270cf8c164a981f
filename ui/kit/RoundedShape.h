#pragma once

#include <QPainterPath>
#include <QRectF>

/// The continuous-corner rounded rectangle: each corner eases out of its edges along a curve of
/// steadily changing curvature instead of meeting a circular arc at a kink, as the platform's
/// "continuous" rounded rectangles do.
namespace RoundedShape {

/// The path of `rect` with continuous corners of `radius`. A radius of half the shorter side or
/// more gives a capsule; 0 gives the plain rectangle.
QPainterPath rect(const QRectF &rect, qreal radius);
/// The capsule (stadium) filling `rect`: semicircular ends on the shorter side.
QPainterPath capsule(const QRectF &rect);

}
