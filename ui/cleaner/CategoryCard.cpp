/*
 * Paints one category as a custom-drawn button: a rounded card, an icon tile, a count or a
 * chevron, an elided title and a status row. setCategory stores the category and the scan flag,
 * shows the child spinner only while spinning() is true, and asks for new geometry and a repaint.
 * sizeHint measures the same texts and fonts that paintEvent draws, so the card is as wide as its
 * widest line. statusRect gives one status row to both resizeEvent, which places the spinner
 * there, and paintEvent, which draws the status text beside it.
 */
#include "ui/cleaner/CategoryCard.h"

#include "engine/ByteFormat.h"
#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Pixel measures; the card stacks pad, tile, gap, title, gap, status row and pad from top to
// bottom.
constexpr qreal kPad = 14, kGap = 10, kRadius = 16;
constexpr qreal kTile = 34, kTileRadius = 10, kIconSize = 15;
constexpr qreal kCornerSize = 11, kTitleSize = 14, kTotalSize = 20, kNoteSize = 12;
constexpr qreal kStatusHeight = 24, kStatusGap = 6, kSpinner = 14;

// sizeHint and statusRect both use this, so the status row sits where the card's height allows for
// it.
qreal titleHeight(const QPaintDevice *d)
{
    return QFontMetricsF(Fonts::system(kTitleSize, QFont::DemiBold, d), d).height();
}
}

CategoryCard::CategoryCard(QWidget *parent)
    : DrawnButton(parent)
    , m_spinner(new Spinner(Spinner::Small, kSpinner, this))
{
    // Width follows the layout while height stays at sizeHint's value.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    // Presses over the spinner fall through to the card itself.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    // Every text passes through Tr::text, so a language change can change widths as well as the
    // texts.
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { updateGeometry(); update(); });
}

void CategoryCard::setCategory(const CleanCategory &category, bool scanning)
{
    m_cat = category;
    m_scanning = scanning;
    setObjectName(u"card-"_s + category.id);
    // The spinner is visible only for an unscanned category while a scan runs.
    m_spinner->setVisible(spinning());
    updateGeometry();
    update();
}

QString CategoryCard::countText() const
{
    // An empty result makes sizeHint and paintEvent use the chevron instead of the count.
    if (!m_cat.scanned || m_cat.items.isEmpty())
        return {};
    return Tr::text(QString::number(m_cat.items.size()) + u" item"_s);
}

QString CategoryCard::statusText() const
{
    if (m_cat.scanned) {
        const qint64 total = m_cat.total();
        // A scanned total of 0 shows "Bersih" rather than a formatted zero.
        return Tr::text(total >= 1 ? formatBytes(total) : u"Bersih"_s);
    }
    return Tr::text(m_scanning ? u"Scanning"_s : u"Belum di-scan"_s);
}

// As wide as its texts: the tile and the count (or the chevron), the title, the status line.
QSize CategoryCard::sizeHint() const
{
    const QFontMetricsF corner(Fonts::system(kCornerSize, QFont::Normal, this), this);
    const QString count = countText();
    // Top row width is the tile, an 8 px gap, and either the count's width or the chevron's square
    // side, taken as the icon font's height.
    const qreal top = kTile + 8 + (count.isEmpty() ? QFontMetricsF(Icons::font(kCornerSize, this), this).height()
                                                   : corner.horizontalAdvance(count));
    const qreal title = QFontMetricsF(Fonts::system(kTitleSize, QFont::DemiBold, this), this).horizontalAdvance(Tr::text(m_cat.title));
    // Unscanned status always counts the spinner slot and its gap before the note text.
    const qreal status = m_cat.scanned
        ? QFontMetricsF(Fonts::rounded(kTotalSize, QFont::Bold, this), this).horizontalAdvance(statusText())
        : kSpinner + kStatusGap + QFontMetricsF(Fonts::system(kNoteSize, QFont::Normal, this), this).horizontalAdvance(statusText());
    // With a title height of 18 this gives 14 + 34 + 10 + 18 + 10 + 24 + 14 = 124.
    const qreal h = kPad + kTile + kGap + titleHeight(this) + kGap + kStatusHeight + kPad;
    return QSize(qCeil(2 * kPad + std::max({top, title, status})), qCeil(h));
}

QSize CategoryCard::minimumSizeHint() const
{
    // A 10 px minimum lets layouts shrink the card below its texts; paintEvent elides the title
    // and the total to fit.
    return QSize(10, sizeHint().height());
}

QRectF CategoryCard::statusRect() const
{
    // Same stack as sizeHint's height, so the row ends kPad above the bottom edge.
    const qreal top = kPad + kTile + kGap + titleHeight(this) + kGap;
    return QRectF(kPad, top, width() - 2 * kPad, kStatusHeight);
}

void CategoryCard::resizeEvent(QResizeEvent *event)
{
    DrawnButton::resizeEvent(event);
    const QRectF status = statusRect();
    // Spinner at the row's left edge, centred vertically on the row.
    m_spinner->move(qRound(status.left()), qRound(status.center().y() - m_spinner->height() / 2.0));
}

QPainterPath CategoryCard::shape() const
{
    return RoundedShape::rect(rect(), kRadius);
}

void CategoryCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPaintDevice *d = p.device();

    // The half-pixel inset keeps the 1 px stroke inside the widget and on pixel centres.
    const QPainterPath card = RoundedShape::rect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius);
    p.fillPath(card, Palette::white(hovered() ? 0.14 : 0.09));
    // A brighter stroke serves as the focus ring.
    p.strokePath(card, QPen(Palette::white(showsFocusRing() ? 0.5 : 0.12), 1));

    const qreal right = width() - kPad;
    const QRectF tile(kPad, kPad, kTile, kTile);
    p.fillPath(RoundedShape::rect(tile, kTileRadius), Palette::withOpacity(Palette::themeGlow(m_cat.theme), 0.85));
    Icons::paint(p, tile, m_cat.icon, kIconSize, Palette::text);

    if (const QString count = countText(); !count.isEmpty()) {
        p.setFont(Fonts::system(kCornerSize, QFont::Normal, d));
        p.setPen(Palette::white(0.6));
        // Count is right-aligned in the space between the tile and the right padding.
        p.drawText(QRectF(tile.right() + 8, tile.top(), right - tile.right() - 8, kTile), Qt::AlignRight | Qt::AlignVCenter,
                   count);
    } else {
        const qreal side = QFontMetricsF(Icons::font(kCornerSize, d), d).height();
        // Chevron square of the icon font's height, centred on the tile's middle.
        Icons::paint(p, QRectF(right - side, tile.center().y() - side / 2, side, side), u"chevron.right"_s, kCornerSize,
                     Palette::white(0.4));
    }

    qreal y = tile.bottom() + kGap;
    const QFont titleFont = Fonts::system(kTitleSize, QFont::DemiBold, d);
    const qreal th = QFontMetricsF(titleFont, d).height();
    p.setFont(titleFont);
    p.setPen(Palette::text);
    // The title is elided to the content width, right - kPad.
    p.drawText(QRectF(kPad, y, right - kPad, th), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont, d).elidedText(Tr::text(m_cat.title), Qt::ElideRight, right - kPad));

    const QRectF status = statusRect();
    // Scanned cards show only the large total, elided to the row, and skip the note below.
    if (m_cat.scanned) {
        const QFont font = Fonts::rounded(kTotalSize, QFont::Bold, d);
        p.setFont(font);
        p.setPen(Palette::text);
        p.drawText(status, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font, d).elidedText(statusText(), Qt::ElideRight, status.width()));
        return;
    }
    QRectF text = status;
    // Without the spinner the note starts at the row's left edge.
    if (spinning())
        text.setLeft(status.left() + kSpinner + kStatusGap);   // beside the spinner
    p.setFont(Fonts::system(kNoteSize, QFont::Normal, d));
    p.setPen(Palette::white(spinning() ? 0.6 : 0.5));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, statusText());
}
