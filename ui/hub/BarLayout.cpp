/*
 * Lays out a bar's single leading status item and its trailing buttons. Everything shares one row
 * when the buttons leave the status at least the smaller of its preferred width and 260 px.
 * Otherwise the status takes a full-width row and the buttons wrap into right-aligned rows below
 * it. arrange() does both the measuring for heightForWidth() and the placing for setGeometry(), so
 * the reported height and the applied positions come from one computation. Empty (hidden) items
 * are skipped throughout, and the layout deletes the QLayoutItems it holds when destroyed.
 */
#include "ui/hub/BarLayout.h"

#include <QWidget>

#include <algorithm>

namespace {
// Vertical gap between stacked rows; spacing() stays the horizontal gap between buttons.
constexpr int kRowGap = 10;
// Below this width a status that needs more than one line wraps too much: it moves above.
constexpr int kShortestWrap = 260;

// A wrapping label reports the height its text needs at `width`; an item without height-for-width
// keeps its hinted height at any width.
int heightAt(const QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}
}

BarLayout::BarLayout(QWidget *parent)
    : QLayout(parent)
{
}

BarLayout::~BarLayout()
{
    delete m_leading;
    qDeleteAll(m_trailing);
}

void BarLayout::setLeading(QWidget *widget)
{
    addChildWidget(widget);
    // Setting a second status deletes only the previous item wrapper; its widget stays a child of
    // the parent widget.
    delete m_leading;
    m_leading = new QWidgetItem(widget);
    invalidate();
}

void BarLayout::addTrailing(QWidget *widget)
{
    // addWidget() adopts the widget and then calls addItem(), so every button lands in m_trailing.
    addWidget(widget);
}

void BarLayout::addItem(QLayoutItem *item)
{
    // Only setLeading() fills the leading slot; any item Qt adds this way becomes a trailing
    // button.
    m_trailing.append(item);
    invalidate();
}

int BarLayout::count() const
{
    return int(m_trailing.size()) + (m_leading ? 1 : 0);
}

QLayoutItem *BarLayout::itemAt(int index) const
{
    // When a status is set it is index 0, and the buttons' indices shift up by one.
    if (m_leading) {
        if (index == 0)
            return m_leading;
        --index;
    }
    return index >= 0 && index < m_trailing.size() ? m_trailing.at(index) : nullptr;
}

QLayoutItem *BarLayout::takeAt(int index)
{
    if (m_leading) {
        if (index == 0) {
            QLayoutItem *item = m_leading;
            m_leading = nullptr;
            invalidate();
            return item;
        }
        --index;
    }
    if (index < 0 || index >= m_trailing.size())
        return nullptr;
    invalidate();
    return m_trailing.takeAt(index);
}

Qt::Orientations BarLayout::expandingDirections() const
{
    // The bar takes whatever width it is given, while its height always comes from
    // heightForWidth().
    return Qt::Horizontal;
}

bool BarLayout::hasHeightForWidth() const
{
    return true;
}

int BarLayout::heightForWidth(int width) const
{
    // Measures with apply false, so no widget moves and m_oneRow keeps the mode of the last real
    // layout.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize BarLayout::sizeHint() const
{
    // The preferred size is everything on one row. For example, a status of 200 px and buttons of
    // 80 and 100 px with spacing 8 give 200+8+80+8+100 = 396 px plus the margins.
    const QMargins m = contentsMargins();
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem *item : m_trailing) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    width += std::max(0, shown - 1) * spacing();
    if (m_leading && !m_leading->isEmpty()) {
        width += m_leading->sizeHint().width() + (shown ? spacing() : 0);
        height = std::max(height, m_leading->sizeHint().height());
    }
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize BarLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    // At this width each button ends up on its own row, and the height is measured for exactly
    // that case.
    int width = 0;
    for (const QLayoutItem *item : m_trailing)
        if (!item->isEmpty())
            width = std::max(width, item->sizeHint().width());
    if (m_leading && !m_leading->isEmpty())
        width = std::max(width, m_leading->minimumSize().width());
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

void BarLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int BarLayout::arrange(const QRect &outer, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect r = outer.marginsRemoved(m);
    const int gap = spacing();
    QList<QLayoutItem *> buttons;
    for (QLayoutItem *item : m_trailing)
        if (!item->isEmpty())
            buttons.append(item);
    const bool hasLeading = m_leading && !m_leading->isEmpty();

    int buttonsWidth = 0, buttonsHeight = 0;
    for (const QLayoutItem *b : std::as_const(buttons)) {
        buttonsWidth += b->sizeHint().width();
        buttonsHeight = std::max(buttonsHeight, b->sizeHint().height());
    }
    buttonsWidth += std::max<int>(0, int(buttons.size()) - 1) * gap;

    // One row: the status takes what the buttons leave.
    const int left = r.width() - buttonsWidth - (buttons.isEmpty() ? 0 : gap);
    // With r.width() 500, buttons totalling 300 and gap 8, left is 192. A status hinting 400 px
    // needs min(400, 260) = 260 px, so the bar stacks; a status hinting 150 px fits on the row.
    const bool fits = left >= 0 && (!hasLeading || left >= std::min(m_leading->sizeHint().width(), kShortestWrap));
    if (apply)
        m_oneRow = fits;
    if (fits) {
        // The status gets exactly the leftover width, and it is vertically centred against the
        // tallest button.
        const int leadingHeight = hasLeading ? heightAt(m_leading, left) : 0;
        const int row = std::max(leadingHeight, buttonsHeight);
        if (apply) {
            if (hasLeading)
                m_leading->setGeometry(QRect(r.left(), r.top() + (row - leadingHeight) / 2, left, leadingHeight));
            // QRect::right() is left + width − 1, so the +1 puts the last button flush with the
            // trailing edge.
            int x = r.right() + 1 - buttonsWidth;
            for (QLayoutItem *b : std::as_const(buttons)) {
                const QSize s = b->sizeHint();
                b->setGeometry(QRect(x, r.top() + (row - s.height()) / 2, s.width(), s.height()));
                x += s.width() + gap;
            }
        }
        return row + m.top() + m.bottom();
    }

    // The status above, then the buttons in as many rows as they need, each at the trailing edge.
    int y = r.top();
    if (hasLeading) {
        const int h = heightAt(m_leading, r.width());
        if (apply)
            m_leading->setGeometry(QRect(r.left(), y, r.width(), h));
        // The row gap is added only when buttons follow the status.
        y += h + (buttons.isEmpty() ? 0 : kRowGap);
    }
    qsizetype first = 0;
    // Greedy fill: each row takes at least one button, even one wider than r.width(). With width
    // 200, gap 8 and three 90 px buttons, 90+8+90 = 188 fits but adding the third gives 286, so
    // the rows are [90, 90] and [90].
    while (first < buttons.size()) {
        qsizetype last = first;
        int width = buttons.at(first)->sizeHint().width();
        int height = buttons.at(first)->sizeHint().height();
        while (last + 1 < buttons.size() && width + gap + buttons.at(last + 1)->sizeHint().width() <= r.width()) {
            ++last;
            width += gap + buttons.at(last)->sizeHint().width();
            height = std::max(height, buttons.at(last)->sizeHint().height());
        }
        if (apply) {
            int x = r.right() + 1 - width;
            for (qsizetype i = first; i <= last; ++i) {
                const QSize s = buttons.at(i)->sizeHint();
                buttons.at(i)->setGeometry(QRect(x, y + (height - s.height()) / 2, s.width(), s.height()));
                x += s.width() + gap;
            }
        }
        y += height + (last + 1 < buttons.size() ? kRowGap : 0);
        first = last + 1;
    }
    // Subtracting r.top() makes the height independent of where the rect sits; the margins are
    // added back.
    return y - r.top() + m.top() + m.bottom();
}
