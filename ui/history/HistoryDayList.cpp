/*
 * Paints a list of day panels. Each panel has a clickable header and, when the day is open, one
 * card per history entry holding the entry line, its item lines and an optional closing line.
 * setDays copies the summaries and loads entries and items only for open days; layoutLines then
 * flattens everything into vertically sorted boxes: m_lines for rows, m_cards and m_panels for
 * backgrounds, plus the total height. paintEvent and dayAt search these boxes by y instead of
 * walking every day. A press and release on the same header emit dayToggled with that day's date,
 * and the widget does not change any open flag itself.
 */
#include "ui/history/HistoryDayList.h"

#include "engine/ByteFormat.h"
#include "engine/DateText.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qreal kPanelPad = 14, kPanelRadius = 14, kPanelGap = 14, kPanelSpacing = 10;
constexpr qreal kCardPad = 10, kCardRadius = 10, kCardSpacing = 6;
// kItemIndent equals kTimeBox + kRowGap (42 + 10), so item names and closing lines start under the
// entry note.
constexpr qreal kChevronBox = 14, kTimeBox = 42, kValueBox = 90, kItemIndent = 52, kRowGap = 10, kItemGap = 8;
constexpr qreal kMinSpacer = 6, kChipPadX = 8, kChipPadY = 3;

qreal lineHeight(const QFont &font, const QPaintDevice *d)
{
    return QFontMetricsF(font, d).height();
}

qreal advance(const QFont &font, const QString &text, const QPaintDevice *d)
{
    return QFontMetricsF(font, d).horizontalAdvance(text);
}

// Text in `rect`, vertically centred, cut to fit with "…" where `mode` says.
void drawText(QPainter &p, const QRectF &rect, const QFont &font, const QColor &color, const QString &text,
              Qt::Alignment align = Qt::AlignLeft, Qt::TextElideMode mode = Qt::ElideRight)
{
    // Columns squeezed out by wider neighbours get a zero or negative width; they are skipped
    // rather than drawn.
    if (rect.width() <= 0)
        return;
    p.setFont(font);
    p.setPen(color);
    const QString shown = QFontMetricsF(font, p.device()).elidedText(text, mode, rect.width());
    p.drawText(rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

// The first index whose box reaches below `y` (boxes are sorted and do not overlap).
template <typename T>
qsizetype firstReaching(const QList<T> &boxes, qreal y)
{
    // The predicate keeps boxes whose bottom is above y, so the result is the first box with
    // bottom ≥ y. For boxes covering 0–50 and 64–120, y = 50 gives index 0 and y = 55 gives index
    // 1. A y below every box gives size().
    const auto it = std::lower_bound(boxes.cbegin(), boxes.cend(), y,
                                     [](const T &b, qreal v) { return b.top + b.height < v; });
    return it - boxes.cbegin();
}
}

// Every font of the list, made for the device it is measured or painted on.
struct HistoryDayList::LineFonts {
    explicit LineFonts(const QPaintDevice *d)
        : title(Fonts::system(14.5, QFont::DemiBold, d))
        , headerCounts(Fonts::system(12, QFont::Normal, d))
        , headerValue(Fonts::rounded(15, QFont::Bold, d))
        , time(Fonts::system(12, QFont::Medium, d))
        , note(Fonts::system(13, QFont::DemiBold, d))
        , entryCount(Fonts::system(12, QFont::Normal, d))
        , entryValue(Fonts::system(13, QFont::DemiBold, d))
        , name(Fonts::system(12, QFont::Normal, d))
        , chip(Fonts::system(11, QFont::Medium, d))
        , how(Fonts::system(11.5, QFont::Normal, d))
        , itemValue(Fonts::system(12, QFont::Normal, d))
        , closing(Fonts::system(11.5, QFont::Normal, d))
    {
    }
    QFont title, headerCounts, headerValue, time, note, entryCount, entryValue, name, chip, how, itemValue, closing;
};

HistoryDayList::HistoryDayList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"historyDays"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

void HistoryDayList::setDays(const QList<DaySummary> &days, const QList<bool> &open)
{
    m_days.clear();
    m_days.reserve(days.size());
    for (qsizetype i = 0; i < days.size(); ++i) {
        // A missing flag counts as closed, so the open list may be shorter than the day list.
        Day d{days.at(i), open.value(i, false), {}, {}};
        // Closed days load nothing; their entries and items stay empty and layoutLines gives them
        // only a header line.
        if (d.open) {
            d.entries = HistoryModel::panelEntries(d.summary);
            // items is filled in step with entries, so items.at(e) belongs to entries.at(e), which
            // the paint and layout code rely on.
            d.items.reserve(d.entries.size());
            for (const HistoryEntry &e : std::as_const(d.entries))
                d.items.append(HistoryModel::entryItems(e));
        }
        m_days.append(std::move(d));
    }
    // The layout must run first, because the fixed height below is read from m_height.
    layoutLines();
    // Indices may now point at different days, so a press made before new data arrives cannot
    // toggle anything on its release.
    m_pressed = -1;
    // Rounded up so the last pixel row is not lost: 412.3 becomes 413.
    setFixedHeight(qCeil(m_height));
    updateGeometry();
    update();
}

void HistoryDayList::layoutLines()
{
    m_lines.clear();
    m_panels.clear();
    m_cards.clear();
    const LineFonts f(this);
    // Each row kind is as tall as the tallest font drawn on it; the item row also counts the chip
    // with its vertical padding.
    const qreal header = std::max({lineHeight(f.title, this), lineHeight(f.headerValue, this), lineHeight(f.headerCounts, this)});
    const qreal entry = std::max({lineHeight(f.note, this), lineHeight(f.time, this), lineHeight(f.entryValue, this)});
    const qreal item = std::max({lineHeight(f.name, this), lineHeight(f.chip, this) + 2 * kChipPadY, lineHeight(f.how, this)});
    const qreal closing = lineHeight(f.closing, this);

    qreal y = 0;
    // Lays boxes out top to bottom with y only growing, which keeps all three lists sorted for
    // firstReaching. With a 20-pixel header, a closed first day spans 0–48 (14 + 20 + 14), and the
    // next panel starts at 62.
    for (int d = 0; d < m_days.size(); ++d) {
        if (d > 0)
            y += kPanelGap;
        const qreal panelTop = y;
        y += kPanelPad;
        m_lines.append({y, header, Kind::Header, d});
        y += header;
        const qreal headerBottom = y;
        const Day &day = m_days.at(d);
        for (int e = 0; e < day.entries.size(); ++e) {
            y += kPanelSpacing;
            const qreal cardTop = y;
            y += kCardPad;
            m_lines.append({y, entry, Kind::Entry, d, e});
            y += entry;
            const EntryItems &items = day.items.at(e);
            for (int i = 0; i < items.shown.size(); ++i) {
                y += kCardSpacing;
                m_lines.append({y, item, Kind::Item, d, e, i});
                y += item;
            }
            // A closing line is added only when the entry has closing text.
            if (!items.closing.isEmpty()) {
                y += kCardSpacing;
                m_lines.append({y, closing, Kind::Closing, d, e});
                y += closing;
            }
            y += kCardPad;
            m_cards.append({cardTop, y - cardTop});
        }
        y += kPanelPad;
        // headerBottom is kept so headerRect can stop an open day's clickable area above its
        // cards.
        m_panels.append({panelTop, y - panelTop, headerBottom});
    }
    m_height = y;
}

QSize HistoryDayList::sizeHint() const
{
    return QSize(400, qCeil(m_height));
}

QRectF HistoryDayList::headerRect(qsizetype index) const
{
    if (index < 0 || index >= m_panels.size())
        return {};
    const Box &panel = m_panels.at(index);
    // A closed day is clickable over its whole panel. An open day is clickable only down to
    // headerBottom + 5, half the gap before the first card, so clicks on the cards do not toggle
    // it.
    if (!m_days.at(index).open)
        return QRectF(0, panel.top, width(), panel.height);
    // The header row with the padding round it, up to halfway to the first entry card.
    return QRectF(0, panel.top, width(), panel.headerBottom + kPanelSpacing / 2 - panel.top);
}

int HistoryDayList::itemRowCount() const
{
    // Counts the item rows laid out, which covers only open days.
    return int(std::count_if(m_lines.cbegin(), m_lines.cend(), [](const Line &l) { return l.kind == Kind::Item; }));
}

QStringList HistoryDayList::closingLines() const
{
    QStringList out;
    for (const Line &l : m_lines)
        if (l.kind == Kind::Closing)
            out << m_days.at(l.day).items.at(l.entry).closing;
    return out;
}

int HistoryDayList::dayAt(const QPointF &pos) const
{
    // Finds the panel whose bottom reaches the point. A point in the gap between panels returns
    // the next panel, whose header starts lower, so the contains check rejects it; points inside
    // cards are rejected the same way.
    const qsizetype i = firstReaching(m_panels, pos.y());
    if (i < m_panels.size() && headerRect(i).contains(pos))
        return int(i);
    return -1;
}

void HistoryDayList::mouseMoveEvent(QMouseEvent *event)
{
    if (dayAt(event->position()) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void HistoryDayList::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a header is remembered; any other press, and a left press elsewhere,
    // goes to the base class.
    m_pressed = event->button() == Qt::LeftButton ? dayAt(event->position()) : -1;
    if (m_pressed < 0)
        QWidget::mousePressEvent(event);
}

void HistoryDayList::mouseReleaseEvent(QMouseEvent *event)
{
    // The press is cleared before the checks, so every release ends it, including one handed to
    // the base class.
    const int pressed = m_pressed;
    m_pressed = -1;
    // The release must land on the header that was pressed; dragging off it cancels the toggle.
    if (event->button() == Qt::LeftButton && pressed >= 0 && dayAt(event->position()) == pressed) {
        // Emits the day's date rather than its index.
        emit dayToggled(m_days.at(pressed).summary.day);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void HistoryDayList::leaveEvent(QEvent *event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

void HistoryDayList::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF exposed = event->rect();
    const LineFonts f(p.device());

    // Each loop starts at the first box reaching the exposed top and stops at the first box
    // starting below the exposed bottom. Panels, then cards, then rows are painted in that order,
    // so text lies on top.
    for (qsizetype i = firstReaching(m_panels, exposed.top()); i < m_panels.size() && m_panels.at(i).top <= exposed.bottom(); ++i) {
        // The half-pixel inset puts the 1-pixel outline on whole pixels.
        const QRectF r = QRectF(0, m_panels.at(i).top, width(), m_panels.at(i).height).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = RoundedShape::rect(r, kPanelRadius);
        p.fillPath(shape, Palette::white(0.08));
        p.strokePath(shape, QPen(Palette::white(0.08), 1));
    }
    // Content is inset by the panel padding; card rows are inset a further kCardPad on each side.
    const qreal contentLeft = kPanelPad, contentRight = width() - kPanelPad;
    for (qsizetype i = firstReaching(m_cards, exposed.top()); i < m_cards.size() && m_cards.at(i).top <= exposed.bottom(); ++i) {
        const QRectF r(contentLeft, m_cards.at(i).top, contentRight - contentLeft, m_cards.at(i).height);
        p.fillPath(RoundedShape::rect(r, kCardRadius), Palette::white(0.06));
    }
    for (qsizetype i = firstReaching(m_lines, exposed.top()); i < m_lines.size() && m_lines.at(i).top <= exposed.bottom(); ++i) {
        const Line &line = m_lines.at(i);
        switch (line.kind) {
        case Kind::Header:
            paintHeader(p, f, line, QRectF(contentLeft, line.top, contentRight - contentLeft, line.height));
            break;
        case Kind::Entry:
            paintEntry(p, f, line, QRectF(contentLeft + kCardPad, line.top, contentRight - contentLeft - 2 * kCardPad, line.height));
            break;
        case Kind::Item:
            paintItem(p, f, line, QRectF(contentLeft + kCardPad, line.top, contentRight - contentLeft - 2 * kCardPad, line.height));
            break;
        case Kind::Closing:
            paintClosing(p, f, line, QRectF(contentLeft + kCardPad, line.top, contentRight - contentLeft - 2 * kCardPad, line.height));
            break;
        }
    }
}

void HistoryDayList::paintHeader(QPainter &p, const LineFonts &f, const Line &line, const QRectF &row)
{
    const Day &day = m_days.at(line.day);
    Icons::paint(p, QRectF(row.left(), row.top(), kChevronBox, row.height()), day.open ? u"chevron.down"_s : u"chevron.right"_s,
                 11, Palette::white(0.6));
    const QRectF value(row.right() - kValueBox, row.top(), kValueBox, row.height());
    drawText(p, value, f.headerValue, Palette::text, Tr::text(formatBytes(day.summary.freed())), Qt::AlignRight);
    const QString counts = Tr::text(HistoryModel::dayCounts(day.summary));
    const qreal countsW = advance(f.headerCounts, counts, p.device());
    // The row is filled from the right: the value box, a gap, then the counts at their natural
    // width, and the title gets what remains and is elided. On a 500-pixel row starting at 14, the
    // value starts at 424; 80-pixel counts start at 334, and the title runs from 38 to 324.
    const qreal countsLeft = value.left() - kRowGap - countsW;
    // One spare pixel keeps eliding at the exact measured width from dropping the last character.
    drawText(p, QRectF(countsLeft, row.top(), countsW + 1, row.height()), f.headerCounts, Palette::white(0.6), counts);
    // The title is already in the interface language.
    const qreal titleLeft = row.left() + kChevronBox + kRowGap;
    drawText(p, QRectF(titleLeft, row.top(), countsLeft - kRowGap - titleLeft, row.height()), f.title, Palette::text,
             dayTitle(day.summary.day.startOfDay()));
}

void HistoryDayList::paintEntry(QPainter &p, const LineFonts &f, const Line &line, const QRectF &row)
{
    const HistoryEntry &e = m_days.at(line.day).entries.at(line.entry);
    // The time sits in a fixed 42-pixel column at the row's left.
    drawText(p, QRectF(row.left(), row.top(), kTimeBox, row.height()), f.time, Palette::white(0.6),
             Tr::text(HistoryModel::entryTime(e)));
    const QRectF value(row.right() - kValueBox, row.top(), kValueBox, row.height());
    drawText(p, value, f.entryValue, Palette::text, Tr::text(formatBytes(e.freed)), Qt::AlignRight);
    const QString count = Tr::text(HistoryModel::entryCount(e));
    const qreal countW = advance(f.entryCount, count, p.device());
    const qreal countLeft = value.left() - kRowGap - countW;
    drawText(p, QRectF(countLeft, row.top(), countW + 1, row.height()), f.entryCount, Palette::white(0.6), count);
    const qreal noteLeft = row.left() + kTimeBox + kRowGap;
    // The note gets the space between the time column and the count, elided when short.
    drawText(p, QRectF(noteLeft, row.top(), countLeft - kRowGap - noteLeft, row.height()), f.note, Palette::text, Tr::text(e.note));
}

void HistoryDayList::paintItem(QPainter &p, const LineFonts &f, const Line &line, const QRectF &row)
{
    const HistoryItem &item = m_days.at(line.day).items.at(line.entry).shown.at(line.item);
    const QRectF value(row.right() - kValueBox, row.top(), kValueBox, row.height());
    drawText(p, value, f.itemValue, Palette::white(0.85), Tr::text(formatBytes(item.size)), Qt::AlignRight);

    const QString name = Tr::text(item.name), how = Tr::text(item.how), category = Tr::text(item.category);
    const qreal left = row.left() + kItemIndent;
    // Without a category the chip takes no width, but both item gaps are still reserved in free.
    const qreal chipW = category.isEmpty() ? 0 : advance(f.chip, category, p.device()) + 2 * kChipPadX;
    // free is the width from the indent to the value box, less the spacer, the chip and two gaps.
    const qreal free = value.left() - kMinSpacer - left - chipW - 2 * kItemGap;
    qreal nameW = advance(f.name, name, p.device()), howW = advance(f.how, how, p.device());
    // With free = 200, a 180-pixel name and a 60-pixel how, how keeps 60 and the name drops to
    // 140; with a 120-pixel how, how is cut to 70 and the name gets 130.
    if (nameW + howW > free) {
        // The name gives way first, down to what is left beside a third of the row for how.
        howW = std::min(howW, std::max(0.0, free * 0.35));
        nameW = std::max(0.0, free - howW);
    }
    qreal x = left;
    // The chip follows the name as drawn, shortened or not.
    const QString shownName = QFontMetricsF(f.name, p.device()).elidedText(name, Qt::ElideMiddle, nameW + 1);
    drawText(p, QRectF(x, row.top(), nameW + 1, row.height()), f.name, Palette::text, shownName);
    // Advancing by the text actually drawn puts the chip right after the visible name, not at the
    // end of its allotted width.
    x += advance(f.name, shownName, p.device()) + kItemGap;
    if (chipW > 0) {
        const qreal h = lineHeight(f.chip, p.device()) + 2 * kChipPadY;
        // The chip is centred vertically on the row.
        const QRectF chip(x, row.center().y() - h / 2, chipW, h);
        // A quarter-pixel inset with the half-pixel stroke keeps the outline inside the chip's
        // rectangle.
        const QPainterPath capsule = RoundedShape::capsule(chip.adjusted(0.25, 0.25, -0.25, -0.25));
        p.fillPath(capsule, Palette::white(0.18));
        p.strokePath(capsule, QPen(Palette::white(0.35), 0.5));
        p.setFont(f.chip);
        p.setPen(Palette::text);
        p.drawText(chip, Qt::AlignCenter, category);
        x += chipW + kItemGap;
    }
    // how comes last, after the chip when there is one, and is elided to the width left for it.
    drawText(p, QRectF(x, row.top(), howW + 1, row.height()), f.how, Palette::white(0.55), how);
}

void HistoryDayList::paintClosing(QPainter &p, const LineFonts &f, const Line &line, const QRectF &row)
{
    const QString text = Tr::text(m_days.at(line.day).items.at(line.entry).closing);
    // The closing text starts at the item indent, so it lines up with the item names above it.
    drawText(p, QRectF(row.left() + kItemIndent, row.top(), row.width() - kItemIndent, row.height()), f.closing,
             Palette::white(0.5), text);
}
