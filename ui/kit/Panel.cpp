#include "ui/kit/Panel.h"

#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 14;
constexpr qreal kRadius = 14;
}

Panel::Panel(QWidget *parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout(this))
{
    m_content->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Panel::addWidget(QWidget *widget, int stretch)
{
    // A box layout centres a widget narrower than its column unless told otherwise.
    const bool grows = widget->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag;
    m_content->addWidget(widget, stretch, grows ? Qt::Alignment() : Qt::AlignLeft);
}

void Panel::addLayout(QLayout *layout, int stretch)
{
    m_content->addLayout(layout, stretch);
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Stroke centred on a half-pixel inset so the 1-wide outline stays inside the card.
    const QPainterPath shape = RoundedShape::rect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius);
    p.fillPath(shape, Palette::white(0.08));
    p.strokePath(shape, QPen(Palette::white(0.08), 1));
}
