#pragma once

#include "engine/CleanItem.h"

#include <QColor>
#include <QPalette>

/// Every colour of the interface, named once. Pages draw white on a dark themed background, so
/// most fills are white (or a caller's colour) at a low opacity; pages never write a literal.
namespace Palette {

/// Status: good, attention, bad.
inline constexpr QColor okColor {74, 222, 128};
inline constexpr QColor warnColor {250, 204, 21};
inline constexpr QColor badColor {248, 113, 113};

/// The foreground of every page: text and icons.
inline constexpr QColor text {255, 255, 255};
/// The default tint of a filled pill button's label.
inline constexpr QColor pillTint {0, 0, 0};
/// The clean confirmation sheet's own background.
inline constexpr QColor sheet {21, 18, 31};

/// `c` at `opacity` (0 to 1), keeping its red, green and blue.
inline QColor withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}
/// White at `opacity`: the fills and strokes of cards, chips and buttons.
inline QColor white(qreal opacity) { return withOpacity(text, opacity); }
/// Black at `opacity`: shades such as the sidebar's.
inline QColor black(qreal opacity) { return withOpacity(QColor(0, 0, 0), opacity); }

/// An engine colour (0xRRGGBB) as a QColor.
inline QColor rgb(quint32 hex) { return QColor::fromRgb(QRgb(0xFF000000u | (hex & 0xFFFFFFu))); }
/// The theme's first gradient colour, also its tint.
inline QColor themeA(const Theme &t) { return rgb(t.a); }
/// The theme's second gradient colour.
inline QColor themeB(const Theme &t) { return rgb(t.b); }
/// The theme's glow: icon tiles and the background's radial light.
inline QColor themeGlow(const Theme &t) { return rgb(t.glow); }

/// The dark palette for plain Qt widgets (labels, fields, menus, tooltips) so that they read
/// white on the themed background like the painted kit; applied once, application-wide.
QPalette darkPalette();

}
