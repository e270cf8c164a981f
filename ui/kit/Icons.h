#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;
class QPaintDevice;
class QRectF;

/// The pages name their icons as SF Symbols ("trash.fill"). Each name maps, in one table, to a
/// glyph of the Material Icons font, embedded in the program, drawn by its ligature name.
namespace Icons {

/// The Material Icons glyph name that stands for `symbol`; nothing when the table lacks it.
std::optional<QString> glyph(const QString &symbol);
/// Every symbol name of the table, sorted.
QStringList names();

/// The icon font at `size` points (see Fonts); registers the embedded font on first use.
QFont font(qreal size, const QPaintDevice *device = nullptr);
/// True once the embedded font is registered with the font database.
bool fontLoaded();

/// Draws `symbol` centred in `rect` at `size` points in `color`. A name the table lacks draws a
/// question mark, never a blank, and is remembered in unknownNames().
void paint(QPainter &painter, const QRectF &rect, const QString &symbol, qreal size, const QColor &color);
/// `symbol` in a square pixmap of `size` points, for menus, actions and the tray.
QPixmap pixmap(const QString &symbol, qreal size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &symbol, const QColor &color = QColor(255, 255, 255), qreal size = 16);

/// Names asked for that the table lacks, in the order first asked; tests and self-checks fail on any.
QStringList unknownNames();

}
