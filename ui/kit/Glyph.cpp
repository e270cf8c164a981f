/*
 * Paints a named icon through Icons::paint, centred in a fixed square whose side is the size times
 * 1.25 rounded up: 16 points gives 20.
 */
#include "ui/kit/Glyph.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

#include <QPainter>
#include <QtMath>

Glyph::Glyph(const QString &icon, qreal size, qreal opacity, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_size(size)
    , m_opacity(opacity)
{
    const int side = qCeil(size * 1.25);
    setFixedSize(side, side);
}

void Glyph::setIcon(const QString &icon)
{
    // The same icon needs no repaint.
    if (m_icon == icon)
        return;
    m_icon = icon;
    update();
}

void Glyph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    Icons::paint(p, rect(), m_icon, m_size, Palette::white(m_opacity));
}
