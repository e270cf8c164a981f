#include "ui/kit/SelectionText.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {
QFont textFont(const QPaintDevice *d)
{
    return Fonts::system(13, QFont::Normal, d);
}
}

SelectionText::SelectionText(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&Lang::shared(), &Lang::codeChanged, this, &SelectionText::retranslate);
}

void SelectionText::set(const QString &first, const QString &second, const QColor &color)
{
    if (m_first == first && m_second == second && m_color == color)
        return;
    m_first = first;
    m_second = second;
    m_color = color;
    retranslate();
    update();
}

void SelectionText::retranslate()
{
    m_shownFirst = Tr::text(m_first);
    m_shownSecond = m_second.isEmpty() ? QString() : Tr::text(m_second);
    setAccessibleName(text());
    setToolTip(m_shownSecond.isEmpty() ? QString() : text());
    updateGeometry();
    update();
}

QSize SelectionText::sizeHint() const
{
    const QFontMetricsF fm(textFont(this), this);
    return QSize(qCeil(fm.horizontalAdvance(text())) + 1, qCeil(2 * fm.height()));
}

// Narrower than this, a line would lose its end: the widest of the two lines it wraps into.
QSize SelectionText::minimumSizeHint() const
{
    const QFontMetricsF fm(textFont(this), this);
    const qreal widest = std::max(fm.horizontalAdvance(m_shownFirst), fm.horizontalAdvance(m_shownSecond.trimmed()));
    return QSize(qCeil(widest) + 1, qCeil(2 * fm.height()));
}

void SelectionText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = textFont(p.device());
    const QFontMetricsF fm(font, p.device());
    p.setFont(font);
    p.setPen(m_color);
    const QStringList shown = lines();
    const qreal h = fm.height();
    const qreal top = (height() - shown.size() * h) / 2;
    for (qsizetype i = 0; i < shown.size(); ++i)
        p.drawText(QRectF(0, top + i * h, width(), h), Qt::AlignRight | Qt::AlignVCenter, shown.at(i));
}

QStringList SelectionText::lines() const
{
    const QFontMetricsF fm(textFont(this), this);
    const QString whole = text();
    if (m_shownSecond.isEmpty() || fm.horizontalAdvance(whole) <= width())
        return {fm.elidedText(whole, Qt::ElideRight, width())};
    return {fm.elidedText(m_shownFirst, Qt::ElideRight, width()), fm.elidedText(m_shownSecond.trimmed(), Qt::ElideRight, width())};
}
