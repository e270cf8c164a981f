/*
 * Draws the sidebar's update notice as a button: a green-tinted rounded rectangle, a download icon
 * and the translated line "Versi X tersedia", cut short with an ellipsis when it does not fit. The
 * size hints measure with the same icon side and text font that paintEvent uses. Both setVersion
 * and a language change call updateGeometry and update, so the layout and the drawing follow the
 * new text.
 */
#include "ui/window/UpdateNotice.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qreal kPad = 10, kSpacing = 8, kRadius = 10, kIconSize = 13, kTextSize = 12.5;

QFont textFont(const QPaintDevice *d) { return Fonts::system(kTextSize, QFont::DemiBold, d); }
// The icon's square side is the icon font's line height on that device, so it scales with the font
// rather than staying at kIconSize pixels.
qreal iconSide(const QPaintDevice *d) { return QFontMetricsF(Icons::font(kIconSize, d), d).height(); }
}

UpdateNotice::UpdateNotice(QWidget *parent)
    : DrawnButton(parent)
{
    setObjectName(u"updateNotice"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { updateGeometry(); update(); });
}

void UpdateNotice::setVersion(const QString &version)
{
    if (m_version == version)
        return;
    m_version = version;
    updateGeometry();
    update();
}

QString UpdateNotice::line() const
{
    return u"Versi "_s + m_version + u" tersedia"_s;
}

QSize UpdateNotice::sizeHint() const
{
    const QFontMetricsF fm(textFont(this), this);
    const qreal side = iconSide(this);
    // The width holds padding, icon, gap, the whole translated text and padding. The height is the
    // taller of icon and text plus padding above and below.
    return QSize(qCeil(kPad + side + kSpacing + fm.horizontalAdvance(Tr::text(line())) + kPad),
                 qCeil(std::max(side, fm.height()) + 2 * kPad));
}

QSize UpdateNotice::minimumSizeHint() const
{
    // The minimum width keeps only the icon and its padding, so the text may shrink to nothing and
    // be elided in paintEvent.
    return QSize(qCeil(2 * kPad + iconSide(this)), sizeHint().height());
}

void UpdateNotice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPaintDevice *d = p.device();
    p.fillPath(RoundedShape::rect(rect(), kRadius), Palette::withOpacity(Palette::okColor, 0.22));
    if (showsFocusRing())
        p.strokePath(RoundedShape::rect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kRadius),
                     QPen(Palette::white(0.5), 1.5));
    const qreal side = iconSide(d);
    const QRectF icon(kPad, (height() - side) / 2, side, side);
    Icons::paint(p, icon, u"arrow.down.circle.fill"_s, kIconSize, Palette::text);
    const QFont font = textFont(d);
    // Clamping at zero keeps elidedText from getting a negative width when the widget is narrower
    // than the icon.
    const qreal left = icon.right() + kSpacing, avail = std::max(qreal(0), width() - kPad - left);
    p.setFont(font);
    p.setPen(Palette::text);
    p.drawText(QRectF(left, 0, avail, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font, d).elidedText(Tr::text(line()), Qt::ElideRight, avail));
}
