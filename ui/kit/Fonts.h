#pragma once

#include <QFont>

class QPaintDevice;

/// The interface fonts, sized in points of the layout (one point is one device-independent pixel,
/// as on macOS), whatever the logical DPI of the screen or image being painted.
namespace Fonts {

/// The system font at `size` points with `weight`. Pass the paint device when painting into an
/// image, whose DPI can differ from the screen's; without one the primary screen's is used.
QFont system(qreal size, QFont::Weight weight = QFont::Normal, const QPaintDevice *device = nullptr);
/// The rounded design of the system font, for large figures; the system font where no rounded
/// family is installed.
QFont rounded(qreal size, QFont::Weight weight = QFont::Bold, const QPaintDevice *device = nullptr);
/// Sets `font`'s size to `size` points of the layout on `device`.
void setSize(QFont &font, qreal size, const QPaintDevice *device = nullptr);

}
