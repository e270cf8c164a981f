#include "ui/kit/BarLayout.h"

#include <QHash>
#include <QWidget>

#include <algorithm>

namespace {

// A text that may wrap is not squeezed narrower than this beside other controls: below it, it
// takes a line of its own.
constexpr int kShortestWrap = 260;

bool expands(const QLayoutItem *item)
{
    return item->expandingDirections() & Qt::Horizontal;
}

// The width an item is packed with: its hint, or, when it may grow into the rest, its minimum
// and no less than a readable width (or its hint, when that is narrower).
int packedWidth(const QLayoutItem *item)
{
    if (!expands(item))
        return item->sizeHint().width();
    return std::max(item->minimumSize().width(), std::min(item->sizeHint().width(), kShortestWrap));
}

int itemHeight(const QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

struct Line {
    QList<QLayoutItem *> items;
    int used = 0;   // packed widths and the gaps between them
    bool alignRight = false;
};

// Packs `items` into lines no wider than `width` (an item wider than a line gets one of its own),
// each item counting `counted(item)` wide.
template <typename Counted>
void wrap(const QList<QLayoutItem *> &items, int width, int gap, bool alignRight, Counted counted, QList<Line> &lines)
{
    Line line;
    line.alignRight = alignRight;
    for (QLayoutItem *item : items) {
        const int w = counted(item);
        if (!line.items.isEmpty() && line.used + gap + w > width) {
            lines.append(line);
            line = Line();
            line.alignRight = alignRight;
        }
        line.used += (line.items.isEmpty() ? 0 : gap) + w;
        line.items.append(item);
    }
    if (!line.items.isEmpty())
        lines.append(line);
}

template <typename Counted>
int packedSum(const QList<QLayoutItem *> &items, int gap, Counted counted)
{
    int sum = 0;
    for (const QLayoutItem *item : items)
        sum += counted(item);
    return sum + gap * std::max<int>(0, int(items.size()) - 1);
}

int usedWidth(const QList<QLayoutItem *> &items, int gap)
{
    return packedSum(items, gap, packedWidth);
}

}

BarLayout::BarLayout(QWidget *parent)
    : QLayout(parent)
{
}

BarLayout::~BarLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void BarLayout::addLeading(QWidget *widget)
{
    addChildWidget(widget);
    m_entries.append({new QWidgetItem(widget), false});
    invalidate();
}

void BarLayout::addTrailing(QWidget *widget)
{
    addChildWidget(widget);
    m_entries.append({new QWidgetItem(widget), true});
    invalidate();
}

void BarLayout::setReserve(QWidget *widget, int width)
{
    for (Entry &e : m_entries) {
        if (e.item->widget() == widget && e.reserve != width) {
            e.reserve = width;
            invalidate();
        }
    }
}

void BarLayout::setLineSpacing(int spacing)
{
    m_lineSpacing = spacing;
    invalidate();
}

void BarLayout::addItem(QLayoutItem *item)
{
    m_entries.append({item, false});
    invalidate();
}

int BarLayout::count() const
{
    return int(m_entries.size());
}

QLayoutItem *BarLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *BarLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries.takeAt(index).item;
    invalidate();
    return item;
}

Qt::Orientations BarLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool BarLayout::hasHeightForWidth() const
{
    return true;
}

int BarLayout::heightForWidth(int width) const
{
    if (m_heightCache.first != width)
        m_heightCache = {width, arrange(QRect(0, 0, width, 0), false)};
    return m_heightCache.second;
}

QSize BarLayout::sizeHint() const
{
    int width = 0, height = 0, shown = 0;
    for (const Entry &e : m_entries) {
        if (e.item->isEmpty())
            continue;
        const QSize hint = e.item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    return QSize(width + gap() * std::max(0, shown - 1) + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize BarLayout::minimumSize() const
{
    // As narrow as the widest item: anything wider wraps.
    int width = 0;
    for (const Entry &e : m_entries)
        if (!e.item->isEmpty())
            width = std::max(width, packedWidth(e.item));
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

void BarLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true, &m_lines);
}

void BarLayout::invalidate()
{
    m_heightCache = {-1, -1};
    QLayout::invalidate();
}

int BarLayout::gap() const
{
    const int s = spacing();
    return s >= 0 ? s : 10;
}

int BarLayout::lineGap() const
{
    return m_lineSpacing >= 0 ? m_lineSpacing : gap();
}

int BarLayout::arrange(const QRect &rect, bool apply, int *lineCount) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int width = std::max(0, area.width());
    const int gap = this->gap();
    QList<QLayoutItem *> leading, trailing;
    QHash<const QLayoutItem *, int> reserves;
    for (const Entry &e : m_entries) {
        if (e.item->isEmpty())
            continue;
        (e.trailing ? trailing : leading).append(e.item);
        reserves.insert(e.item, e.reserve);
    }
    // Lines are decided with each item at least as wide as its reserve, and then laid out at the
    // items' own widths.
    const auto counted = [&reserves](const QLayoutItem *item) { return std::max(packedWidth(item), reserves.value(item)); };

    QList<Line> lines;
    const int together = packedSum(leading, gap, counted) + packedSum(trailing, gap, counted)
        + (leading.isEmpty() || trailing.isEmpty() ? 0 : gap);
    const bool oneLine = together <= width;
    if (oneLine) {
        // One line: the leading group from the left, the trailing one against the right edge.
        Line line;
        line.items = leading + trailing;
        lines.append(line);
    } else {
        wrap(leading, width, gap, false, counted, lines);
        wrap(trailing, width, gap, true, counted, lines);
    }
    for (Line &line : lines)
        line.used = usedWidth(line.items, gap);

    int y = area.top();
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const Line &line = lines.at(l);
        // What the line leaves goes to the items that expand, each up to its maximum; what is
        // left then is the gap between the groups (one line) or the room before a right-aligned line.
        int spare = std::max(0, width - line.used);
        QList<int> widths;
        for (const QLayoutItem *item : line.items)
            widths.append(packedWidth(item));
        while (spare > 0) {
            QList<qsizetype> growers;
            for (qsizetype i = 0; i < line.items.size(); ++i)
                if (expands(line.items.at(i)) && widths.at(i) < line.items.at(i)->maximumSize().width())
                    growers.append(i);
            if (growers.isEmpty())
                break;
            const int share = std::max<int>(1, spare / int(growers.size()));
            for (qsizetype i : growers) {
                const int extra = std::min({share, spare, line.items.at(i)->maximumSize().width() - widths.at(i)});
                widths[i] += extra;
                spare -= extra;
            }
        }
        int height = 0;
        for (qsizetype i = 0; i < line.items.size(); ++i) {
            widths[i] = std::min(widths.at(i), width);
            height = std::max(height, itemHeight(line.items.at(i), widths.at(i)));
        }

        if (apply) {
            int x = area.left() + (line.alignRight ? spare : 0);
            for (qsizetype i = 0; i < line.items.size(); ++i) {
                QLayoutItem *item = line.items.at(i);
                if (oneLine && i == leading.size())
                    x += spare;   // one line: the trailing group sits against the right edge
                const int h = std::min(itemHeight(item, widths.at(i)), height);
                item->setGeometry(QRect(x, y + (height - h) / 2, widths.at(i), h));
                x += widths.at(i) + gap;
            }
        }
        y += height + (l + 1 < lines.size() ? lineGap() : 0);
    }
    if (lineCount)
        *lineCount = int(std::max<qsizetype>(1, lines.size()));
    const QMargins m = contentsMargins();
    return y - area.top() + m.top() + m.bottom();
}
