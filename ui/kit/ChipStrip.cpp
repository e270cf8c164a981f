#include "ui/kit/ChipStrip.h"

#include "ui/kit/EdgeFade.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kFade = 24;
}

ChipStrip::ChipStrip(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The chips are the stops; the strip itself would be one that shows nothing.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    setWidget(content);
    content->setAutoFillBackground(false);   // setWidget() turned it on
    content->installEventFilter(this);
    m_fade = new EdgeFade(this, Qt::Horizontal, kFade);
    // A chip reached with the keyboard past an edge is brought into view, clear of the fade.
    // Its right edge first, then its left: a chip wider than the room keeps its start in view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || !widget()->isAncestorOf(now))
            return;
        const QPoint at = now->mapTo(widget(), QPoint(0, 0));
        ensureVisible(at.x() + now->width(), at.y(), kFade, 0);
        ensureVisible(at.x(), at.y(), kFade, 0);
    });
}

Qt::Edges ChipStrip::fadedEdges() const
{
    return m_fade->edges();
}

// Chips added to a row on show are shown only on a later turn, and a layout leaves out what is
// not shown yet: the height is taken from every chip in the row, shown or about to be.
int ChipStrip::rowHeight() const
{
    int h = 0;
    for (int i = 0; i < m_row->count(); ++i) {
        const QWidget *w = m_row->itemAt(i)->widget();
        const bool hiddenOnPurpose = w && w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (w && !hiddenOnPurpose)
            h = std::max(h, w->sizeHint().height());
    }
    const QMargins m = m_row->contentsMargins();
    return h + m.top() + m.bottom();
}

QSize ChipStrip::sizeHint() const
{
    return {widget()->sizeHint().width(), rowHeight()};
}

QSize ChipStrip::minimumSizeHint() const
{
    return {0, rowHeight()};
}

bool ChipStrip::eventFilter(QObject *watched, QEvent *event)
{
    // Chips added, removed or resized: the strip's own height may follow.
    if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded
                                || event->type() == QEvent::ChildRemoved))
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void ChipStrip::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = horizontalScrollBar();
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const QPoint delta = pixels.isNull() ? angle : pixels;
    // Sideways wheels and swipes scroll as they always do; a vertical turn moves the row sideways.
    if (bar->maximum() <= bar->minimum() || std::abs(delta.x()) >= std::abs(delta.y())) {
        QScrollArea::wheelEvent(event);
        return;
    }
    const int step = pixels.isNull() ? angle.y() * bar->singleStep() * QApplication::wheelScrollLines() / 120 : pixels.y();
    const int before = bar->value();
    bar->setValue(before - step);
    // At either end the turn is left to the page around the row.
    event->setAccepted(bar->value() != before);
}
