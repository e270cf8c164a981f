/*
 * Measures and paints one item row on a QPainter for the list's delegate. height() gives one row
 * height for all items, from the font line heights, the chip height and the mark frame. paint()
 * places the mark on the left, then the size, the safety chip and the dates from the right, and
 * gives the name and detail whatever width remains. datesWidth() repeats paint's horizontal layout
 * sums, so the dates column can grow for long texts while the name keeps kMinNameWidth. Fonts are
 * made per call for the painter's device.
 */
#include "ui/cleaner/ItemRow.h"

#include "engine/ByteFormat.h"
#include "engine/DateText.h"
#include "hub/Ago.h"
#include "ui/cleaner/SafetyChip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace ItemRow {

namespace {
constexpr qreal kPadX = 14, kPadY = 10, kSpacing = 12, kMinGap = 8;
constexpr qreal kMarkFrame = 22, kDatesWidth = 150, kSizeWidth = 84, kMinNameWidth = 160;
constexpr qreal kNameGap = 3, kDatesGap = 2, kRadius = 12;

struct Fonts_ {
    QFont name, detail, dates, size;
};

// Built on each call for the given device, so measurement and painting use the same font sizes.
Fonts_ fonts(const QPaintDevice *d)
{
    return {Fonts::system(13.5, QFont::DemiBold, d), Fonts::system(11.5, QFont::Normal, d),
            Fonts::system(11, QFont::Normal, d), Fonts::system(13.5, QFont::DemiBold, d)};
}

qreal lineHeight(const QFont &font, const QPaintDevice *d)
{
    return QFontMetricsF(font, d).height();
}
}

QString addedLine(const CleanItem &item)
{
    // A missing date still yields a line, with a dash in its place.
    if (!item.added)
        return Tr::text(u"Ditambah -"_s);
    // The prefix is translated on its own; the date already follows the interface language.
    return Tr::text(u"Ditambah "_s) + shortDate(*item.added);
}

QString usedLine(const CleanItem &item)
{
    if (!item.lastUsed)
        return Tr::text(u"Digunakan -"_s);
    return Tr::text(u"Digunakan "_s) + Tr::text(ago(item.lastUsed));
}

Mark mark(const CleanItem &item)
{
    // Checked before the selected flag, so a locked item shows its lock even when it is selected.
    if (item.safety == Safety::Locked)
        return {u"lock.fill"_s, 15, 0.5};
    if (item.selected)
        return {u"checkmark.circle.fill"_s, 19, 1.0};
    return {u"circle"_s, 19, 0.55};
}

qreal backgroundOpacity(const CleanItem &item, bool hover)
{
    // A selected locked item gets the unselected opacities.
    if (item.selected && item.safety != Safety::Locked)
        return 0.15;
    return hover ? 0.10 : 0.07;
}

namespace {
// A relative time such as "baru sebentar tadi" is longer than the column's 150 in some fonts and
// languages: the column grows into the name's room, which elides in its middle anyway.
qreal datesWidth(const QString &added, const QString &used, Safety safety, qreal rowWidth, const QPaintDevice *device)
{
    const QFontMetricsF dm(fonts(device).dates, device);
    const qreal need = std::ceil(std::max(dm.horizontalAdvance(added), dm.horizontalAdvance(used)));
    // These are paint's subtractions: the two pads, the mark, the size column, the chip, and 5
    // kSpacing plus kMinGap. With a 70-wide chip, others = 272.
    const qreal others = 2 * kPadX + kMarkFrame + kSpacing + kSizeWidth + kSpacing
        + SafetyChip::size(safety, device).width() + kSpacing + kSpacing + kMinGap + kSpacing;
    const qreal room = rowWidth - others - kMinNameWidth;
    // At row width 600 with a 70 chip, room is 600 - 272 - 160 = 168: a need of 170 gives 168, a
    // need of 120 gives 150. The result never falls below 150, even when room is smaller.
    return std::max(kDatesWidth, std::min(need, room));
}
}

qreal datesWidth(const CleanItem &item, qreal rowWidth, const QPaintDevice *device)
{
    // Builds the same strings paint draws, so a caller measures exactly what will be shown.
    return datesWidth(addedLine(item), usedLine(item), item.safety, rowWidth, device);
}

qreal height(const QPaintDevice *device)
{
    const Fonts_ f = fonts(device);
    const qreal names = lineHeight(f.name, device) + kNameGap + lineHeight(f.detail, device);
    const qreal dates = 2 * lineHeight(f.dates, device) + kDatesGap;
    // A chip's height depends only on the font and the dot, never on its label, so any Safety
    // value gives the same height.
    const qreal chip = SafetyChip::size(Safety::Review, device).height();
    // The tallest of the four stacks sets the height, so no row's content depends on its item.
    return std::max({names, dates, chip, qreal(kMarkFrame)}) + 2 * kPadY;
}

void paint(QPainter &p, const QRectF &rect, const CleanItem &item, bool hover, bool focused)
{
    const QPaintDevice *d = p.device();
    const Fonts_ f = fonts(d);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A locked row is drawn whole at 0.7 opacity.
    p.setOpacity(item.safety == Safety::Locked ? 0.7 : 1.0);
    p.fillPath(RoundedShape::rect(rect, kRadius), Palette::white(backgroundOpacity(item, hover)));
    if (focused) {
        p.save();
        p.setOpacity(1.0);   // as clear on a locked row as on any other
        // Inset by half the 1.5 pen, so the stroke lies fully inside the row.
        p.strokePath(RoundedShape::rect(rect.adjusted(0.75, 0.75, -0.75, -0.75), kRadius), QPen(Palette::white(0.6), 1.5));
        p.restore();
    }

    const QRectF inner = rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const qreal midY = inner.center().y();

    // Selection mark.
    const Mark m = mark(item);
    Icons::paint(p, QRectF(inner.left(), midY - kMarkFrame / 2, kMarkFrame, kMarkFrame), m.icon, m.size,
                 Palette::white(m.opacity));

    // From the right: size, safety chip, dates.
    qreal right = inner.right();
    p.setFont(f.size);
    p.setPen(Palette::text);
    p.drawText(QRectF(right - kSizeWidth, inner.top(), kSizeWidth, inner.height()), Qt::AlignRight | Qt::AlignVCenter,
               formatBytes(item.size));
    right -= kSizeWidth + kSpacing;

    const QSizeF chip = SafetyChip::size(item.safety, d);
    SafetyChip::paint(p, QPointF(right - chip.width(), midY - chip.height() / 2), item.safety);
    right -= chip.width() + kSpacing;

    const qreal dateH = lineHeight(f.dates, d);
    const QString added = addedLine(item), used = usedLine(item);
    const qreal datesW = datesWidth(added, used, item.safety, rect.width(), d);
    // The two date lines and their gap form one block, centred on the row's middle.
    const QRectF dates(right - datesW, midY - (2 * dateH + kDatesGap) / 2, datesW, 2 * dateH + kDatesGap);
    const QFontMetricsF dm(f.dates, d);
    p.setFont(f.dates);
    p.setPen(Palette::white(0.6));
    p.drawText(QRectF(dates.left(), dates.top(), datesW, dateH), Qt::AlignRight | Qt::AlignVCenter,
               dm.elidedText(added, Qt::ElideRight, datesW));
    p.drawText(QRectF(dates.left(), dates.top() + dateH + kDatesGap, datesW, dateH), Qt::AlignRight | Qt::AlignVCenter,
               dm.elidedText(used, Qt::ElideRight, datesW));
    // kMinGap and two spacings keep the dates apart from the name, matching the sum in datesWidth.
    right -= datesW + kSpacing + kMinGap + kSpacing;

    // Name and detail take what is left, losing their middles when too long.
    const qreal left = inner.left() + kMarkFrame + kSpacing;
    // In very narrow rows, the name's room would go negative, so it is clamped to zero.
    const qreal width = std::max(qreal(0), right - left);
    const qreal nameH = lineHeight(f.name, d), detailH = lineHeight(f.detail, d);
    const qreal top = midY - (nameH + kNameGap + detailH) / 2;
    p.setFont(f.name);
    p.setPen(Palette::text);
    p.drawText(QRectF(left, top, width, nameH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f.name, d).elidedText(Tr::text(item.name), Qt::ElideMiddle, width));
    p.setFont(f.detail);
    p.setPen(Palette::white(0.65));
    p.drawText(QRectF(left, top + nameH + kNameGap, width, detailH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f.detail, d).elidedText(Tr::text(item.detail), Qt::ElideMiddle, width));
    // Balances the save at the top, so the delegate's painter leaves as it came.
    p.restore();
}

}
