/*
 * Paints an icon as a button in a fixed square of the size times 1.25, rounded up; while it is
 * down, the white's opacity rises by 0.2.
 */
#include "ui/kit/GlyphButton.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

#include <QPainter>
#include <QtMath>

GlyphButton::GlyphButton(const QString &icon, qreal size, qreal opacity, QWidget *parent)
    : DrawnButton(parent)
    , m_icon(icon)
    , m_size(size)
    , m_opacity(opacity)
{
    const int side = qCeil(size * 1.25);
    setFixedSize(side, side);
    setCursor(Qt::ArrowCursor);   // over a text field, not its I-beam
    // With no focus policy, pressing it leaves the focus where it was, in the text field for
    // instance.
    setFocusPolicy(Qt::NoFocus);
}

void GlyphButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    Icons::paint(p, rect(), m_icon, m_size, Palette::white(isDown() ? m_opacity + 0.2 : m_opacity));
}
