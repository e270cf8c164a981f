/*
 * Plain text button that shows the translation of a stored Malay title. retranslate() runs at
 * construction, on setTitle() and on every language change; it sets text() and asks the layout to
 * measure again. sizeHint() and paintEvent() then measure and draw that text with the one font
 * from textFont().
 */
#include "ui/kit/TextButton.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {
QFont textFont(const QPaintDevice *d)
{
    return Fonts::system(12, QFont::Medium, d);
}
}

TextButton::TextButton(const QString &title, QWidget *parent)
    : DrawnButton(parent)
    , m_title(title)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&Lang::shared(), &Lang::codeChanged, this, &TextButton::retranslate);
    retranslate();
}

void TextButton::setTitle(const QString &title)
{
    m_title = title;
    retranslate();
}

void TextButton::retranslate()
{
    setText(Tr::text(m_title));
    // A translation can be longer or shorter than the text it replaces, so the layout must ask
    // sizeHint() again.
    updateGeometry();
}

QSize TextButton::sizeHint() const
{
    const QFontMetricsF fm(textFont(this), this);
    // The fractional advance is rounded up and given 2 px of slack, and the height is the font's
    // line height.
    return QSize(qCeil(fm.horizontalAdvance(text())) + 2, qCeil(fm.height()));
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Reached with the keyboard it is underlined and bright, as a link is.
    QFont font = textFont(p.device());
    font.setUnderline(showsFocusRing());
    p.setFont(font);
    p.setPen(Palette::white(isDown() || showsFocusRing() ? 1.0 : 0.8));
    p.drawText(rect(), Qt::AlignCenter, text());
}
