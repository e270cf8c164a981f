/*
 * Paints a round button as a translucent disc, a ring and a centred translated title, with a
 * drop-shadow effect that supplies the white glow. The hit shape is the same disc used for
 * painting. A language change only triggers a repaint, because the title is looked up on every
 * paint.
 */
#include "ui/cleaner/ScanButton.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Tr.h"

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
    : DrawnButton(parent)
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
    connect(&Lang::shared(), &Lang::codeChanged, this, qOverload<>(&QWidget::update));
}

QPainterPath ScanButton::shape() const
{
    return disc(rect());
}

void ScanButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    // Hover raises the fill from 0.18 to 0.26.
    p.fillPath(disc(r), Palette::white(hovered() ? 0.26 : 0.18));
    // The ring is inset by half its width so the 2-pixel stroke, centred on the path, stays inside
    // the 112-pixel square: the path runs from 1 to 111.
    p.strokePath(disc(r.adjusted(kRing / 2, kRing / 2, -kRing / 2, -kRing / 2)),
                 QPen(Palette::white(showsFocusRing() ? 0.7 : 0.35), kRing));
    p.setFont(Fonts::rounded(kTitleSize, QFont::DemiBold, p.device()));
    p.setPen(Palette::text);
    p.drawText(r, Qt::AlignCenter, Tr::text(u"Scan"_s));
}
