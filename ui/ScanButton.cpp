/*
 * Draws a 112-pixel round button: a translucent disc, a ring and a translated "Scan" title, with a
 * soft glow from a drop-shadow effect. Presses count only inside the disc. Hovering brightens the
 * disc, and focus reached by keyboard brightens the ring. A language change repaints it, because
 * the title is looked up on every paint.
 */
#include "ui/ScanButton.h"

#include "engine/Lang.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Tr.h"

#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kSide = 112;
constexpr qreal kRing = 2, kTitleSize = 19, kGlowRadius = 24;

QPainterPath disc(const QRectF &r)
{
    QPainterPath path;
    path.addEllipse(r);
    return path;
}
}

ScanButton::ScanButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(u"scanButton"_s);
    setFixedSize(kSide, kSide);
    setFocusPolicy(Qt::TabFocus);
    // The glow is the shadow of what the button draws, as the platform's shadow is, so it stays
    // faint under the translucent disc and brightest under the ring.
    auto *glow = new QGraphicsDropShadowEffect(this);
    glow->setColor(Palette::white(0.25));
    glow->setBlurRadius(kGlowRadius * 2);
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
    // The title passes through Tr::text in each paint, so a plain repaint is enough to show the
    // new language.
    connect(&Lang::shared(), &Lang::codeChanged, this, qOverload<>(&QWidget::update));
}

bool ScanButton::hitButton(const QPoint &pos) const
{
    // Adding 0.5 tests the pixel's centre against the circle, so presses in the square's corners
    // do nothing.
    return disc(rect()).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void ScanButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    p.fillPath(disc(r), Palette::white(m_hover ? 0.26 : 0.18));
    // The ring is inset by half its width, so the stroke stays inside the widget's square.
    p.strokePath(disc(r.adjusted(kRing / 2, kRing / 2, -kRing / 2, -kRing / 2)),
                 QPen(Palette::white(hasFocus() && m_keyboardFocus ? 0.7 : 0.35), kRing));
    p.setFont(Fonts::rounded(kTitleSize, QFont::DemiBold, p.device()));
    p.setPen(Palette::text);
    p.drawText(r, Qt::AlignCenter, Tr::text(u"Scan"_s));
}

void ScanButton::enterEvent(QEnterEvent *event)
{
    setHover(true);
    QAbstractButton::enterEvent(event);
}

void ScanButton::leaveEvent(QEvent *event)
{
    setHover(false);
    QAbstractButton::leaveEvent(event);
}

void ScanButton::hideEvent(QHideEvent *event)
{
    // Hover is cleared on hide, so the disc is not bright when it is shown again.
    setHover(false);
    QAbstractButton::hideEvent(event);
}

void ScanButton::focusInEvent(QFocusEvent *event)
{
    // Only Tab or Backtab focus sets the flag that brightens the ring to 0.7; focus from a click
    // leaves it at 0.35.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ScanButton::setHover(bool hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    update();
}
