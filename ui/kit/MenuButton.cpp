/*
 * A tile button that shows an icon and a translated label and pops up its menu just under itself
 * when clicked. setLabel stores Malay pieces, and retranslate builds the shown text from them; it
 * also runs whenever the language code changes. sizeHint and paintEvent lay out icon and text with
 * the same padding constants, so the hint matches the painting. The menu is held through a
 * QPointer, so a menu deleted elsewhere becomes null and a click then opens nothing.
 */
#include "ui/kit/MenuButton.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {
// Horizontal and vertical padding, the gap between icon and text, the icon's point size, the
// corner radius and the gap between button and popup menu.
constexpr qreal kPadX = 10, kPadY = 7, kSpacing = 6, kIconSize = 11, kRadius = 9, kMenuGap = 4;

QFont textFont(const QPaintDevice *d)
{
    return Fonts::system(12.5, QFont::Medium, d);
}
}

MenuButton::MenuButton(const QString &icon, QMenu *menu, QWidget *parent)
    : DrawnButton(parent)
    , m_icon(icon)
    , m_menu(menu)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The popup point is the button's bottom-left corner moved down by kMenuGap and mapped to
        // the screen; a 30-high button opens its menu 34 below its top-left corner.
        if (m_menu)
            m_menu->popup(mapToGlobal(QPoint(0, height() + int(kMenuGap))));
    });
    connect(&Lang::shared(), &Lang::codeChanged, this, &MenuButton::retranslate);
}

QMenu *MenuButton::menu() const
{
    return m_menu;
}

void MenuButton::setMenu(QMenu *menu)
{
    m_menu = menu;
}

void MenuButton::setLabel(const QString &malay)
{
    setLabel(QStringList{malay});
}

void MenuButton::setLabel(const QStringList &pieces)
{
    // An equal list returns early, so setting the same label again costs no relayout.
    if (m_pieces == pieces)
        return;
    m_pieces = pieces;
    retranslate();
}

void MenuButton::retranslate()
{
    QString shown;
    for (const QString &piece : std::as_const(m_pieces))
        shown += Tr::text(piece);
    // A language change that leaves this label's text the same skips the relayout and repaint.
    if (m_shown == shown)
        return;
    m_shown = shown;
    setAccessibleName(shown);
    // The text width feeds sizeHint, so the layout must be told the hint changed.
    updateGeometry();
    update();
}

QSize MenuButton::sizeHint() const
{
    const QFontMetricsF tm(textFont(this), this);
    // The icon cell is a square as tall as the icon font's line height.
    const qreal iconSide = QFontMetricsF(Icons::font(kIconSize, this), this).height();
    // Width example: icon side 13 and text advance 50 give 10 + 13 + 6 + 50 + 10 = 89.
    return QSize(qCeil(kPadX + iconSide + kSpacing + tm.horizontalAdvance(m_shown) + kPadX),
                 qCeil(std::max(tm.height(), iconSide) + 2 * kPadY));
}

void MenuButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Pressing brightens the fill from 10% to 16% white.
    p.fillPath(RoundedShape::rect(rect(), kRadius), Palette::white(isDown() ? 0.16 : 0.1));
    // The ring follows a path inset by 0.75, half the 1.5 pen width, so the whole stroke stays
    // inside the widget.
    if (showsFocusRing())
        p.strokePath(RoundedShape::rect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kRadius),
                     QPen(Palette::white(0.5), 1.5));
    const qreal iconSide = QFontMetricsF(Icons::font(kIconSize, p.device()), p.device()).height();
    Icons::paint(p, QRectF(kPadX, (height() - iconSide) / 2, iconSide, iconSide), m_icon, kIconSize, Palette::text);
    p.setFont(textFont(p.device()));
    p.setPen(Palette::text);
    p.drawText(QRectF(kPadX + iconSide + kSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_shown);
}
