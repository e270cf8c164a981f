#pragma once

#include "engine/CleanItem.h"

#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

/// One line of a category's item list, painted: the selection mark, name and detail, when the
/// item was added and last used, its safety and its size. Rows are painted by the list's
/// delegate, so a category of thousands of items builds no widget per item.
namespace ItemRow {

/// "Ditambah 3 Jan 2024" in the interface language ("Ditambah -" without a date).
QString addedLine(const CleanItem &item);
/// "Digunakan 3 hari lalu" in the interface language ("Digunakan -" without a date).
QString usedLine(const CleanItem &item);
/// The selection mark's symbol, point size and opacity; a locked item shows its lock whatever
/// its selected flag says.
struct Mark {
    QString icon;
    qreal size = 0;
    qreal opacity = 1;
};
Mark mark(const CleanItem &item);
/// The opacity of the row's background.
qreal backgroundOpacity(const CleanItem &item, bool hover);

/// Width of the column of dates in a row `rowWidth` wide: 150, or as much as its longer line
/// needs to show whole, as long as the name keeps room of its own.
qreal datesWidth(const CleanItem &item, qreal rowWidth, const QPaintDevice *device);

/// Height of a row, the same for every item.
qreal height(const QPaintDevice *device);
/// Paints `item` as a row filling `rect`; `focused` rings it, for the row the keys act on.
void paint(QPainter &painter, const QRectF &rect, const CleanItem &item, bool hover, bool focused = false);

}
