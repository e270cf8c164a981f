/*
 * Shows a category's CleanItems as a QListView over its own ItemListModel, with RowDelegate
 * painting each row through ItemRow::paint instead of building a widget per item. Mouse, key and
 * focus events keep three pieces of state: the hovered row, the row pressed with the left button,
 * and whether focus arrived from the keyboard. The delegate reads the hovered row and focusedRow()
 * on every paint to draw the hover and the focus ring. A left press and release on one row, or
 * Space on the current row, emits toggleRequested with the item's id. The context menu built by
 * menuFor emits excludeRequested or shows the path in the file manager.
 */
#include "ui/cleaner/ItemList.h"

#include "platform/Opener.h"
#include "ui/cleaner/ItemRow.h"
#include "ui/kit/Opening.h"
#include "ui/kit/ThinScrollBar.h"
#include "ui/kit/Tr.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace {
// The column of rows sits 32 in from the page's edges; rows are 8 apart.
constexpr int kSideInset = 32, kGap = 8;

// Holds a pointer to the list, which is also its QObject parent, and asks the list for the item,
// the hovered row and the focused row on each paint.
class RowDelegate final : public QStyledItemDelegate
{
public:
    explicit RowDelegate(ItemList *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CleanItem &item = m_list->itemModel()->item(index.row());
        // The same inset as rowRect, so painting and hit testing agree: a 800-wide option rect
        // becomes 736 wide from x 32, minus the 8-high gap below.
        const QRectF row = QRectF(option.rect).adjusted(kSideInset, 0, -kSideInset, -kGap);
        ItemRow::paint(*painter, row, item, m_list->hoveredRow() == index.row(), m_list->focusedRow() == index.row());
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Every row has the same height; the width follows the view.
        return QSize(1, qCeil(ItemRow::height(m_list->viewport())) + kGap);
    }

private:
    ItemList *m_list;
};
}

ItemList::ItemList(QWidget *parent)
    : QListView(parent)
    , m_model(new ItemListModel(this))
{
    setObjectName(u"itemList"_s);
    setModel(m_model);
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true);   // one row height for all: layout costs nothing per item
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // setVerticalScrollBar gives the list ownership of the scroll bar; 24 pixels per step matters
    // because scrolling is per pixel.
    setVerticalScrollBar(new ThinScrollBar(this));
    verticalScrollBar()->setSingleStep(24);
    // A reset or a removal can leave m_hover pointing past the end or at another item, so hover is
    // cleared.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { setHover(-1); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { setHover(-1); });
}

QRect ItemList::rowRect(int row) const
{
    const QRect r = visualRect(m_model->index(row));
    return r.adjusted(kSideInset, 0, -kSideInset, -kGap);
}

int ItemList::rowAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    // Points in the side insets or the gap under a row count as no row, so they neither hover nor
    // toggle.
    if (!index.isValid() || !rowRect(index.row()).contains(pos))
        return -1;
    return index.row();
}

void ItemList::setHover(int row)
{
    // Mouse moves inside the same row return here and repaint nothing.
    if (m_hover == row)
        return;
    const int old = m_hover;
    m_hover = row;
    // After rows are removed, the old row may no longer exist, so it is repainted only while it is
    // still in range.
    if (old >= 0 && old < m_model->rowCount())
        viewport()->update(visualRect(m_model->index(old)));
    if (row >= 0)
        viewport()->update(visualRect(m_model->index(row)));
}

int ItemList::focusedRow() const
{
    // The ring shows only when the list has focus, the focus came from the keys, and there is a
    // current row.
    return hasFocus() && m_keyboardFocus && currentIndex().isValid() ? currentIndex().row() : -1;
}

void ItemList::setKeyboardFocus(bool keyboard)
{
    if (m_keyboardFocus == keyboard)
        return;
    m_keyboardFocus = keyboard;
    // Repaints the whole viewport, because the ring's row is the current row, which this method
    // does not track.
    viewport()->update();
}

// Reached with Tab, the list rings the row that Space would toggle (the first, when none was);
// a click takes the ring away, as it does on the buttons.
void ItemList::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        // On Tab into an empty list, there is no row to ring, and focusedRow stays -1.
        if (!currentIndex().isValid() && m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(0));
        setKeyboardFocus(true);
    } else if (event->reason() == Qt::MouseFocusReason) {
        setKeyboardFocus(false);
    }
    // hasFocus changed even when m_keyboardFocus did not, and focusedRow depends on both.
    viewport()->update();
}

void ItemList::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

void ItemList::mousePressEvent(QMouseEvent *event)
{
    setKeyboardFocus(false);
    // Only a left press records a row; any other button stores -1, so its release can never count
    // as a click.
    m_pressed = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    QListView::mousePressEvent(event);
}

void ItemList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // A press on one row and a release on another toggles nothing, nor does a release outside the
    // rows.
    const bool click = event->button() == Qt::LeftButton && row >= 0 && row == m_pressed;
    m_pressed = -1;
    QListView::mouseReleaseEvent(event);
    // Emitted after the base handler and after m_pressed is cleared, so a handler that changes the
    // items sees the release fully handled.
    if (click)
        emit toggleRequested(m_model->item(row).id);
}

// A quick second click is a second toggle, not an "open".
void ItemList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The double-click event takes the place of the second press, so it records m_pressed and the
    // release that follows toggles again.
    mousePressEvent(event);
}

void ItemList::mouseMoveEvent(QMouseEvent *event)
{
    setHover(rowAt(event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void ItemList::keyPressEvent(QKeyEvent *event)
{
    // Any key, arrows included, brings the ring back; Space on a current row is consumed and never
    // reaches the base class.
    setKeyboardFocus(true);
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        emit toggleRequested(m_model->item(currentIndex().row()).id);
        return;
    }
    QListView::keyPressEvent(event);
}

bool ItemList::viewportEvent(QEvent *event)
{
    // No move event comes after the pointer leaves or the view hides, so the hover is cleared
    // here.
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
        setHover(-1);
    return QListView::viewportEvent(event);
}

QMenu *ItemList::menuFor(int row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // An out-of-range row yields an empty menu, which the caller still owns through `parent`.
    if (row < 0 || row >= m_model->rowCount())
        return menu;
    const QString path = m_model->item(row).path;
    QAction *reveal = menu->addAction(Tr::text(revealText(u"Tunjuk dalam Finder"_s)));
    reveal->setObjectName(u"reveal"_s);
    connect(reveal, &QAction::triggered, this, [this, path] { showInFileManager(this, path); });
    // The exclude action exists only while m_excludable is set.
    if (m_excludable) {
        QAction *exclude = menu->addAction(Tr::text(u"Jangan sentuh item ini lagi"_s));
        exclude->setObjectName(u"exclude"_s);
        connect(exclude, &QAction::triggered, this, [this, path] { emit excludeRequested(path); });
    }
    return menu;
}

void ItemList::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAt(event->pos());
    // No menu opens over the insets or the gaps.
    if (row < 0)
        return;
    QMenu *menu = menuFor(row, this);
    // popup does not block, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
