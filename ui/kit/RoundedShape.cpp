#include "ui/kit/RoundedShape.h"

#include <QtMath>

#include <algorithm>

namespace RoundedShape {

namespace {

// How far the corner's easing reaches into the edges, as a share of the radius beyond the
// radius itself; 0.6 is the smoothing that matches the platform's continuous corners.
constexpr qreal kSmoothing = 0.6;

// One corner, traversed clockwise: `corner` is the rectangle's corner point, `in` the unit
// direction of travel along the incoming edge, `out` along the outgoing edge. The corner is a
// cubic easing in, a circular arc, and the mirrored cubic easing out (corner smoothing after
// Figma's published construction).
void addCorner(QPainterPath &path, QPointF corner, QPointF in, QPointF out, qreal radius, qreal smoothing)
{
    const qreal p = (1 + smoothing) * radius;
    const qreal arcDeg = 90.0 * (1 - smoothing);
    const qreal arcSection = qSin(qDegreesToRadians(arcDeg / 2)) * radius * M_SQRT2;
    const qreal alpha = (90.0 - arcDeg) / 2;
    const qreal p3ToP4 = radius * qTan(qDegreesToRadians(alpha / 2));
    const qreal beta = qDegreesToRadians(45.0 * smoothing);
    const qreal c = p3ToP4 * qCos(beta);
    const qreal d = c * qTan(beta);
    const qreal b = (p - arcSection - c - d) / 3;
    const qreal a = 2 * b;

    auto at = [&](qreal back, qreal across) { return corner - in * back + out * across; };
    path.lineTo(at(p, 0));
    path.cubicTo(at(p - a, 0), at(p - a - b, 0), at(p - a - b - c, d));

    const QPointF centre = at(radius, radius);
    const QPointF arcStart = at(p - a - b - c, d);
    const qreal startDeg = qRadiansToDegrees(qAtan2(-(arcStart.y() - centre.y()), arcStart.x() - centre.x()));
    // Qt's angles turn counter-clockwise on screen; the path turns clockwise.
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startDeg, -arcDeg);

    path.cubicTo(at(0, p - a - b), at(0, p - a), at(0, p));
}

}

QPainterPath rect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    const QRectF n = r.normalized();
    const qreal half = std::min(n.width(), n.height()) / 2;
    radius = std::clamp(radius, qreal(0), half);
    if (radius <= 0) {
        path.addRect(n);
        return path;
    }
    // Near capsule size the easing has no room: shorten it until it fits, down to a plain arc.
    const qreal smoothing = std::clamp(half / radius - 1, qreal(0), kSmoothing);
    const qreal p = (1 + smoothing) * radius;

    path.moveTo(n.left() + p, n.top());
    addCorner(path, n.topRight(), {1, 0}, {0, 1}, radius, smoothing);
    addCorner(path, n.bottomRight(), {0, 1}, {-1, 0}, radius, smoothing);
    addCorner(path, n.bottomLeft(), {-1, 0}, {0, -1}, radius, smoothing);
    addCorner(path, n.topLeft(), {0, -1}, {1, 0}, radius, smoothing);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF &r)
{
    return rect(r, std::min(r.width(), r.height()) / 2);
}

}
