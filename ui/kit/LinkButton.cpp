/*
 * A one-line link button. The constructor stores the address and font and routes each click to
 * openAddress; sizeHint and paintEvent both measure and draw with that same stored font, so the
 * hinted size fits the drawn text. The underline is chosen again at each paint from hovered() and
 * showsFocusRing().
 */
#include "ui/kit/LinkButton.h"

#include "ui/kit/Opening.h"
#include "ui/kit/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

LinkButton::LinkButton(const QString &text, const QString &address, const QFont &font, QWidget *parent)
    : DrawnButton(parent)
    , m_address(address)
    , m_font(font)
{
    setText(text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Passing this lets a failed open raise its alert over this button's window.
    connect(this, &QAbstractButton::clicked, this, [this] { openAddress(this, m_address); });
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF fm(m_font, this);
    // qCeil rounds the fractional text advance and height up, so the widget is never narrower than
    // the text it paints.
    return QSize(qCeil(fm.horizontalAdvance(text())) + 2, qCeil(fm.height()));
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = m_font;
    font.setUnderline(hovered() || showsFocusRing());
    p.setFont(font);
    p.setPen(palette().color(QPalette::Link));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
