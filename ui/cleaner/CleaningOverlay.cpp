/*
 * Dims its parent while a clean-up runs and keeps input away from the parent's other children. It
 * repaints through m_refresh on progress and language changes, and paintEvent() draws a centered
 * card whose geometry card() derives from the title and label fonts. When shown, it closes an
 * active popup opened beneath it, takes the focus (remembering the previous holder if it was
 * beneath), installs an application-wide event filter that swallows input aimed beneath, and
 * guards the focus from moving back there. Hiding removes the filter and the guard and hands the
 * focus back.
 */
#include "ui/cleaner/CleaningOverlay.h"

#include "app/AppState.h"
#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace {
// Card padding and spacing, the fixed width of the bar and label line, the bar's thickness and the
// card's corner radius.
constexpr qreal kPadding = 28, kSpacing = 14, kWidth = 300, kBarHeight = 6, kRadius = 20;

QFont titleFont() { return Fonts::rounded(20, QFont::Bold); }
QFont labelFont() { return Fonts::system(12); }
QString title() { return Tr::text(u"Sedang cleaning"_s); }
}

CleaningOverlay::CleaningOverlay(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"cleaningOverlay"_s);
    // Strong focus so the overlay itself can hold the keyboard focus while it shows.
    setFocusPolicy(Qt::StrongFocus);
    // Progress and language changes only repaint, through m_refresh.
    connect(&m_state, &AppState::cleanProgressChanged, this, [this] { m_refresh.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });
}

bool CleaningOverlay::isBeneath(const QObject *object) const
{
    const QWidget *covered = parentWidget();
    // Walks up the parents: reaching the overlay first means the object is the overlay or inside
    // it, and reaching the covered parent means it is beneath; anything else, null included, is
    // not.
    for (; object; object = object->parent()) {
        if (object == this)
            return false;
        if (object == covered)
            return true;
    }
    return false;
}

void CleaningOverlay::takeFocus()
{
    QWidget *now = QApplication::focusWidget();
    // Only focus held beneath is remembered; focus elsewhere is not restored on hide.
    if (now != this && isBeneath(now))
        m_focusBefore = now;
    setFocus(Qt::OtherFocusReason);
}

void CleaningOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A menu opened beneath just before (an item's "never touch") goes with the rest.
    if (QWidget *popup = QApplication::activePopupWidget(); popup && isBeneath(popup->parent()))
        popup->close();
    // The focus, event filter and guard are set up on every show and undone in hideEvent().
    takeFocus();
    qApp->installEventFilter(this);
    // Whatever else moves the focus beneath (a page rebuilt, a click that slipped through), it
    // comes back here. (A window shown again shows the overlay again: one guard is enough.)
    disconnect(m_focusGuard);
    // The focus is taken back through a queued call after the focus change has finished, and only
    // if the overlay is still visible by then.
    m_focusGuard = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (isVisible() && now != this && isBeneath(now))
            QMetaObject::invokeMethod(this, [this] { if (isVisible()) takeFocus(); }, Qt::QueuedConnection);
    });
}

void CleaningOverlay::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
    disconnect(m_focusGuard);
    // The focus is handed back only if the overlay still holds it, and only to a remembered widget
    // that still exists, shows and is enabled.
    if (hasFocus()) {
        if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
            m_focusBefore->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
    }
    m_focusBefore = nullptr;
}

// Tab and Backtab stop here: the next widget in the chain is beneath.
bool CleaningOverlay::focusNextPrevChild(bool)
{
    return true;
}

bool CleaningOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Input to widgets beneath is swallowed; the overlay, its children and widgets outside the
        // covered parent still receive theirs.
        if (isVisible() && isBeneath(watched))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CleaningOverlay::refresh()
{
    update();
}

QString CleaningOverlay::elided(const QString &label)
{
    return QFontMetricsF(labelFont()).elidedText(label, Qt::ElideMiddle, kWidth);
}

QString CleaningOverlay::labelShown() const
{
    return elided(Tr::text(m_state.cleanLabel()));
}

QRectF CleaningOverlay::card() const
{
    const QFontMetricsF titleMetrics(titleFont()), labelMetrics(labelFont());
    // The inner width is the bar width, widened only for a longer title: a 180 px title gives 300,
    // so the card is 356 px wide.
    const qreal inner = qMax(kWidth, titleMetrics.horizontalAdvance(title()));
    // Heights of the title, bar and label lines with the spacing between them.
    const qreal column = titleMetrics.height() + kSpacing + kBarHeight + kSpacing + labelMetrics.height();
    const QSizeF size(inner + 2 * kPadding, column + 2 * kPadding);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void CleaningOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The whole overlay is dimmed before the card is drawn on top.
    p.fillRect(rect(), Palette::black(0.55));

    const QRectF box = card();
    p.fillPath(RoundedShape::rect(box, kRadius), Palette::black(0.5));

    const QFont tf = titleFont(), lf = labelFont();
    const QFontMetricsF tm(tf), lm(lf);
    qreal y = box.top() + kPadding;
    p.setFont(tf);
    p.setPen(Palette::text);
    p.drawText(QRectF(box.left(), y, box.width(), tm.height()), Qt::AlignHCenter | Qt::AlignVCenter, title());
    y += tm.height() + kSpacing;

    const QRectF track(box.center().x() - kWidth / 2, y, kWidth, kBarHeight);
    p.fillPath(RoundedShape::capsule(track), Palette::white(0.18));
    // Progress outside 0..1 is clamped, and at zero no fill is drawn.
    const qreal done = qBound(0.0, m_state.cleanProgress(), 1.0);
    // The fill is at least as wide as the bar is tall, so 1% (3 px) shows as a 6 px round dot,
    // while half done fills 150 px.
    if (done > 0)
        p.fillPath(RoundedShape::capsule(QRectF(track.topLeft(), QSizeF(qMax(kBarHeight, kWidth * done), kBarHeight))),
                   Palette::white(0.95));
    y += kBarHeight + kSpacing;

    p.setFont(lf);
    p.setPen(Palette::white(0.7));
    p.drawText(QRectF(track.left(), y, kWidth, lm.height()), Qt::AlignHCenter | Qt::AlignVCenter, labelShown());
}
