/*
 * Draws a page header: a rounded tile with an icon, a title over a subtitle and, optionally, a
 * right-aligned figure with a note under it. The helpers in the anonymous namespace gather the
 * translated texts and their fonts into Texts and measure every width and height from it. As a
 * result, sizeHint, minimumSizeHint, heightForWidth, showsWhole and paintEvent all follow the same
 * layout rules. The subtitle may wrap onto a second line when the text column is too narrow;
 * heightForWidth reports the taller row, and paintEvent wraps the same way at the real width. Text
 * setters and a language change go through changed() so the layout asks for a new size, while icon
 * and glow changes only repaint.
 */
#include "ui/kit/SectionHeader.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {
// The row of tile, texts and figure sits kPadTop below the top edge and kPadBottom above the
// bottom edge, inset kPadSide on each side.
constexpr qreal kPadSide = 32, kPadTop = 52, kPadBottom = 16;
constexpr qreal kTile = 58, kTileRadius = 16, kIconSize = 24;
constexpr qreal kSpacing = 16, kTitleGap = 4, kTrailingGap = 2;
// The subtitle never takes more than this many lines; the last one carries whatever text is left,
// elided.
constexpr qsizetype kSubtitleLines = 2;

// The translated strings and their fonts, measured together so every size computation and the
// painter agree.
struct Texts {
    QFont titleFont, subtitleFont, trailingFont, noteFont;
    QString title, subtitle, trailing, note;
    bool hasTrailing = false, hasNote = false;
};

Texts texts(const SectionHeader &h, const QPaintDevice *device)
{
    Texts t;
    t.titleFont = Fonts::rounded(28, QFont::Bold, device);
    t.subtitleFont = Fonts::system(13.5, QFont::Normal, device);
    t.trailingFont = Fonts::rounded(26, QFont::Bold, device);
    t.noteFont = Fonts::system(12, QFont::Normal, device);
    t.title = Tr::text(h.title());
    t.subtitle = Tr::text(h.subtitle());
    t.hasTrailing = h.trailing().has_value();
    // A note counts only when a figure is there too, because paintEvent draws it under the figure.
    t.hasNote = t.hasTrailing && h.trailingNote().has_value();
    if (t.hasTrailing)
        t.trailing = Tr::text(*h.trailing());
    if (t.hasNote)
        t.note = Tr::text(*h.trailingNote());
    return t;
}

qreal lineHeight(const QFont &font, const QPaintDevice *device)
{
    return QFontMetricsF(font, device).height();
}

qreal textWidth(const QFont &font, const QString &text, const QPaintDevice *device)
{
    return QFontMetricsF(font, device).horizontalAdvance(text);
}

// The first subtitle line counts its full height and each further line adds lineSpacing, so two
// lines give titleHeight + 4 + subtitleHeight + one lineSpacing.
qreal leftColumnHeight(const Texts &t, const QPaintDevice *d, qsizetype subtitleLines = 1)
{
    const QFontMetricsF fm(t.subtitleFont, d);
    return lineHeight(t.titleFont, d) + kTitleGap + fm.height() + (subtitleLines - 1) * fm.lineSpacing();
}

// Zero without a figure, so rowHeight then ignores the right column.
qreal trailingColumnHeight(const Texts &t, const QPaintDevice *d)
{
    if (!t.hasTrailing)
        return 0;
    return lineHeight(t.trailingFont, d) + (t.hasNote ? kTrailingGap + lineHeight(t.noteFont, d) : 0);
}

qreal trailingColumnWidth(const Texts &t, const QPaintDevice *d)
{
    if (!t.hasTrailing)
        return 0;
    return std::max(textWidth(t.trailingFont, t.trailing, d), t.hasNote ? textWidth(t.noteFont, t.note, d) : 0.0);
}

// The row is never lower than the 58-point tile; otherwise it is as tall as the taller column.
qreal rowHeight(const Texts &t, const QPaintDevice *d, qsizetype subtitleLines = 1)
{
    return std::max({kTile, leftColumnHeight(t, d, subtitleLines), trailingColumnHeight(t, d)});
}

// The width of the title and subtitle column in a header `width` wide.
qreal textColumnWidth(const Texts &t, qreal width, const QPaintDevice *d)
{
    // The text column gets what is left after both side pads, the tile, its spacing and the figure
    // column with its own spacing; 600 wide with no figure gives 600 - 64 - 58 - 16 = 462, and the
    // result is clamped at 0.
    const qreal trailing = t.hasTrailing ? trailingColumnWidth(t, d) + kSpacing : 0;
    return std::max(qreal(0), width - 2 * kPadSide - kTile - kSpacing - trailing);
}

// The subtitle on one line while it fits; a longer one (English on a narrow window) wraps at
// words onto a second line, which ends elided only when two lines are not enough.
QStringList subtitleLines(const Texts &t, qreal columnWidth, const QPaintDevice *d)
{
    const QFontMetricsF fm(t.subtitleFont, d);
    // When the whole subtitle fits, no layout is needed.
    if (fm.horizontalAdvance(t.subtitle) <= columnWidth)
        return {t.subtitle};
    QTextLayout layout(t.subtitle, t.subtitleFont, const_cast<QPaintDevice *>(d));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(columnWidth);
        // Once the first line is taken, the second line takes all the remaining text from its
        // start and is elided, so the layout never produces a third line.
        if (lines.size() == kSubtitleLines - 1) {
            lines.append(fm.elidedText(t.subtitle.mid(line.textStart()).trimmed(), Qt::ElideRight, columnWidth));
            break;
        }
        // Trimming drops the space left at the wrap point.
        lines.append(t.subtitle.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}
}

SectionHeader::SectionHeader(const QString &icon, const QString &title, const QString &subtitle, const QColor &glow,
                             const std::optional<QString> &trailing, const std::optional<QString> &trailingNote,
                             QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_glow(glow)
    , m_trailing(trailing)
    , m_trailingNote(trailingNote)
{
    // With height-for-width set, the parent layout asks heightForWidth, which grows the row when
    // the subtitle wraps.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Translations change the text widths, so a language change relayouts as well as repaints.
    connect(&Lang::shared(), &Lang::codeChanged, this, &SectionHeader::changed);
}

// Empty texts, no figure and white at 0.2 as the glow.
SectionHeader::SectionHeader(QWidget *parent)
    : SectionHeader({}, {}, {}, Palette::white(0.2), std::nullopt, std::nullopt, parent)
{
}

// The icon and the glow do not affect the size, so these setters only repaint.
void SectionHeader::setIcon(const QString &icon) { m_icon = icon; update(); }
void SectionHeader::setTitle(const QString &title) { m_title = title; changed(); }
void SectionHeader::setSubtitle(const QString &subtitle) { m_subtitle = subtitle; changed(); }
void SectionHeader::setGlow(const QColor &glow) { m_glow = glow; update(); }

void SectionHeader::setTrailing(const std::optional<QString> &trailing, const std::optional<QString> &note)
{
    m_trailing = trailing;
    m_trailingNote = note;
    changed();
}

// updateGeometry makes the parent layout ask for sizeHint and heightForWidth again, and update
// repaints with the new text.
void SectionHeader::changed()
{
    updateGeometry();
    update();
}

// The preferred width keeps the title and the subtitle each on one line; the extra pixel covers
// the fraction that toSize can round away.
QSize SectionHeader::sizeHint() const
{
    const Texts t = texts(*this, this);
    const qreal left = std::max(textWidth(t.titleFont, t.title, this), textWidth(t.subtitleFont, t.subtitle, this));
    const qreal trailing = t.hasTrailing ? kSpacing + trailingColumnWidth(t, this) : 0;
    const qreal w = kPadSide + kTile + kSpacing + left + trailing + kPadSide;
    return QSizeF(w, kPadTop + rowHeight(t, this) + kPadBottom).toSize() + QSize(1, 0);
}

bool SectionHeader::hasHeightForWidth() const
{
    return true;
}

// Counts the subtitle lines at this width, so a wrapped subtitle adds one lineSpacing unless the
// 58-point tile is still the tallest part of the row.
int SectionHeader::heightForWidth(int width) const
{
    const Texts t = texts(*this, this);
    const qsizetype lines = subtitleLines(t, textColumnWidth(t, width, this), this).size();
    return qCeil(kPadTop + rowHeight(t, this, lines) + kPadBottom);
}

// An elided line cannot match the original, so comparing the joined lines with the subtitle
// detects elision; simplifying both sides ignores the spaces trimmed at wrap points.
bool SectionHeader::showsWhole() const
{
    const Texts t = texts(*this, this);
    const qreal column = textColumnWidth(t, width(), this);
    const QStringList lines = subtitleLines(t, column, this);
    return textWidth(t.titleFont, t.title, this) <= column && lines.join(u' ').simplified() == t.subtitle.simplified()
        && height() >= heightForWidth(width());
}

QSize SectionHeader::minimumSizeHint() const
{
    const Texts t = texts(*this, this);
    const qreal trailing = t.hasTrailing ? kSpacing + trailingColumnWidth(t, this) : 0;
    const qreal w = kPadSide + kTile + kSpacing + 120 + trailing + kPadSide;   // titles elide below this
    // The height assumes a one-line subtitle.
    return QSizeF(w, kPadTop + rowHeight(t, this) + kPadBottom).toSize();
}

void SectionHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Texts t = texts(*this, p.device());
    const QPaintDevice *d = p.device();

    // Everything in the row is centred vertically on midY.
    const QRectF row(kPadSide, kPadTop, width() - 2 * kPadSide, height() - kPadTop - kPadBottom);
    const qreal midY = row.center().y();

    const QRectF tile(row.left(), midY - kTile / 2, kTile, kTile);
    // The glow colour is drawn at 0.85 opacity behind the icon.
    p.fillPath(RoundedShape::rect(tile, kTileRadius), Palette::withOpacity(m_glow, 0.85));
    Icons::paint(p, tile, m_icon, kIconSize, Palette::text);

    qreal right = row.right();
    // The figure is placed first, from the right edge, so the text column gets whatever width is
    // left.
    if (t.hasTrailing) {
        const qreal colW = trailingColumnWidth(t, d);
        const qreal colH = trailingColumnHeight(t, d);
        // The figure and its note are centred as one block on the row's middle.
        qreal y = midY - colH / 2;
        const qreal h1 = lineHeight(t.trailingFont, d);
        p.setFont(t.trailingFont);
        p.setPen(Palette::text);
        p.drawText(QRectF(right - colW, y, colW, h1), Qt::AlignRight | Qt::AlignVCenter, t.trailing);
        if (t.hasNote) {
            y += h1 + kTrailingGap;
            p.setFont(t.noteFont);
            p.setPen(Palette::white(0.65));
            p.drawText(QRectF(right - colW, y, colW, lineHeight(t.noteFont, d)), Qt::AlignRight | Qt::AlignVCenter, t.note);
        }
        // The text column ends one spacing before the figure column.
        right -= colW + kSpacing;
    }

    const qreal left = tile.right() + kSpacing;
    // The same width textColumnWidth gives at the current size, so the painted wrap matches
    // heightForWidth.
    const qreal colW = std::max(qreal(0), right - left);
    const QStringList subtitle = subtitleLines(t, colW, d);
    // The block is centred using the line count actually drawn, one or two.
    qreal y = midY - leftColumnHeight(t, d, subtitle.size()) / 2;
    const qreal h1 = lineHeight(t.titleFont, d);
    p.setFont(t.titleFont);
    p.setPen(Palette::text);
    p.drawText(QRectF(left, y, colW, h1), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(t.titleFont, d).elidedText(t.title, Qt::ElideRight, colW));
    y += h1 + kTitleGap;
    p.setFont(t.subtitleFont);
    p.setPen(Palette::white(0.75));
    const QFontMetricsF subtitleMetrics(t.subtitleFont, d);
    // Each line is elided again; wrapped lines normally fit already, and the last line may already
    // end in an ellipsis.
    for (const QString &line : subtitle) {
        p.drawText(QRectF(left, y, colW, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   subtitleMetrics.elidedText(line, Qt::ElideRight, colW));
        y += subtitleMetrics.lineSpacing();
    }
}
