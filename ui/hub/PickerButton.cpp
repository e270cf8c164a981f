/*
 * A fixed-width drawn button that pops up a menu holding one checkable action per entry, all in
 * one exclusive group. Each action's data keeps the untranslated entry, and a pick emits that
 * entry unchanged. A call to setCurrent and a pick from the menu both run markCurrent, which
 * checks the action whose data matches. A language change retranslates the action texts and
 * repaints, because the drawn text and the menu both show Tr::text of the stored entries.
 */
#include "ui/hub/PickerButton.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace {
// Paddings, spacing and corner radius are in points; kMenuGap is the room between the button's
// bottom edge and the opened menu.
constexpr qreal kPadX = 10, kPadY = 7, kSpacing = 6, kChevronSize = 12, kRadius = 9, kMenuGap = 4;

QFont textFont(const QPaintDevice *d)
{
    return Fonts::system(12.5, QFont::Medium, d);
}

// A menu item's text takes "&" as a shortcut mark; names are shown as they are.
QString menuText(const QString &entry)
{
    return QString(Tr::text(entry)).replace(u'&', u"&&"_s);
}
}

PickerButton::PickerButton(int width, QWidget *parent)
    : DrawnButton(parent)
    , m_menu(new QMenu(this))
    , m_group(new QActionGroup(this))
{
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    m_group->setExclusive(true);
    connect(this, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(mapToGlobal(QPoint(0, height() + int(kMenuGap)))); });
    connect(m_group, &QActionGroup::triggered, this, [this](QAction *action) {
        const QString value = action->data().toString();
        // setCurrent runs before picked, so a slot that reads current() already sees the choice;
        // picking the entry that is already current still emits picked.
        setCurrent(value);
        emit picked(value);
    });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] {
        for (QAction *action : m_group->actions())
            action->setText(menuText(action->data().toString()));
        setAccessibleName(shownText());
        update();
    });
}

void PickerButton::setEntries(const QStringList &entries)
{
    // An equal list keeps the existing actions and their checks.
    if (m_entries == entries)
        return;
    m_entries = entries;
    rebuildMenu();
}

void PickerButton::setCurrent(const QString &value)
{
    if (m_current == value)
        return;
    m_current = value;
    markCurrent();
    setAccessibleName(shownText());
    update();
}

QString PickerButton::shownText() const
{
    return Tr::text(m_current);
}

void PickerButton::rebuildMenu()
{
    // Old actions leave the group and the menu at once but are freed with deleteLater, so an
    // action still delivering its triggered signal is not deleted under it.
    for (QAction *action : m_group->actions()) {
        m_group->removeAction(action);
        m_menu->removeAction(action);
        action->deleteLater();
    }
    for (const QString &entry : std::as_const(m_entries)) {
        QAction *action = m_menu->addAction(menuText(entry));
        action->setCheckable(true);
        action->setData(entry);
        action->setObjectName(u"pick:"_s + entry);
        m_group->addAction(action);
    }
    // New actions start unchecked; this checks the one that matches the current value, if there is
    // one.
    markCurrent();
}

void PickerButton::markCurrent()
{
    for (QAction *action : m_group->actions())
        action->setChecked(action->data().toString() == m_current);
}

QSize PickerButton::sizeHint() const
{
    const QFontMetricsF tm(textFont(this), this);
    // Only the height is computed: a 15.2-point text line gives 15.2 + 14 = 29.2, rounded up to
    // 30.
    return QSize(width(), qCeil(tm.height() + 2 * kPadY));
}

void PickerButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Fill opacity rises from 0.1 at rest to 0.14 on hover and 0.16 while pressed.
    p.fillPath(RoundedShape::rect(rect(), kRadius), Palette::white(isDown() ? 0.16 : (hovered() ? 0.14 : 0.1)));
    if (showsFocusRing())
        p.strokePath(RoundedShape::rect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kRadius),
                     QPen(Palette::white(0.5), 1.5));
    const qreal chevron = QFontMetricsF(Icons::font(kChevronSize, p.device()), p.device()).height();
    const QRectF chevronRect(width() - kPadX - chevron, (height() - chevron) / 2, chevron, chevron);
    Icons::paint(p, chevronRect, u"chevron.down"_s, kChevronSize, Palette::white(0.75));
    const QFont font = textFont(p.device());
    p.setFont(font);
    p.setPen(Palette::text);
    // The text gets what the chevron leaves: on a 200-wide button with a 14-point chevron, the
    // chevron starts at 176, leaving 176 - 6 - 10 = 160 for the text.
    const QRectF textRect(kPadX, 0, chevronRect.left() - kSpacing - kPadX, height());
    // Eliding in the middle keeps both ends of a long entry visible.
    const QString text = QFontMetricsF(font, p.device()).elidedText(shownText(), Qt::ElideMiddle, textRect.width());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
}
