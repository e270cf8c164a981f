/*
 * Shows a right-aligned status text made of two translated pieces. Depending on the width, it uses
 * one line, the two pieces on separate lines, or word wrap across two lines. set() stores the
 * source pieces, and retranslate(), which is also run on a language change, rebuilds the shown
 * strings, the accessible name and the tooltip. The preferred width keeps the whole text on one
 * line. The minimum width is found by a binary search for the narrowest width at which the text
 * wraps into two whole lines. lines() makes the choice at each paint and elides only what still
 * does not fit.
 */
#include "ui/kit/SelectionText.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {
QFont textFont(const QPaintDevice *d)
{
    return Fonts::system(13, QFont::Normal, d);
}

// `text` wrapped at words into lines no wider than `width` (a word wider than that on its own).
QStringList wrapped(const QString &text, const QFont &font, const QPaintDevice *d, qreal width)
{
    // Each line is given `width`; a single word wider than that runs past it, which the caller has
    // to check for.
    QTextLayout layout(text, font, const_cast<QPaintDevice *>(d));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// The narrowest width at which `text` shows whole on at most two lines.
int twoLineWidth(const QString &text, const QFont &font, const QPaintDevice *d)
{
    const QFontMetricsF fm(font, d);
    // A width fits only when there are at most two lines and none of them is wider than the width,
    // which catches an overlong word.
    const auto fits = [&](int width) {
        const QStringList lines = wrapped(text, font, d, width);
        return lines.size() <= 2
            && std::all_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return fm.horizontalAdvance(l) <= width; });
    };
    // The full advance plus one always fits on one line, so hi starts at a fitting width; a text
    // 200.3 wide starts the search at hi = 202.
    int lo = 1, hi = qCeil(fm.horizontalAdvance(text)) + 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (fits(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return hi;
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
    // Repeating the same values skips the relayout.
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
    // An empty second piece skips translation and stays empty, so text() is then just the first
    // piece.
    m_shownSecond = m_second.isEmpty() ? QString() : Tr::text(m_second);
    setAccessibleName(text());
    // The tooltip is set only when there is a second piece.
    setToolTip(m_shownSecond.isEmpty() ? QString() : text());
    updateGeometry();
    update();
}

QSize SelectionText::sizeHint() const
{
    const QFontMetricsF fm(textFont(this), this);
    // The height is always two lines, so the bar keeps its height whether or not the text wraps.
    return QSize(qCeil(fm.horizontalAdvance(text())) + 1, qCeil(2 * fm.height()));
}

// Narrower than this, the text would lose its end: the narrowest it shows whole in two lines.
QSize SelectionText::minimumSizeHint() const
{
    const QFontMetricsF fm(textFont(this), this);
    return QSize(twoLineWidth(text(), textFont(this), this) + 1, qCeil(2 * fm.height()));
}

int SelectionText::minimumWidthFor(const QString &first, const QString &second) const
{
    // The same measure as minimumSizeHint, but for pieces that are not set yet, so a bar can
    // reserve room for a text before showing it.
    const QString shown = Tr::text(first) + (second.isEmpty() ? QString() : Tr::text(second));
    return twoLineWidth(shown, textFont(this), this) + 1;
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
    // The lines are centred vertically as one block.
    const qreal top = (height() - shown.size() * h) / 2;
    for (qsizetype i = 0; i < shown.size(); ++i)
        p.drawText(QRectF(0, top + i * h, width(), h), Qt::AlignRight | Qt::AlignVCenter, shown.at(i));
}

QStringList SelectionText::lines() const
{
    const QFont font = textFont(this);
    const QFontMetricsF fm(font, this);
    const QString whole = text();
    if (fm.horizontalAdvance(whole) <= width())
        return {whole};
    // Two lines: a piece each while they fit, else the words wrap across both.
    if (!m_shownSecond.isEmpty() && fm.horizontalAdvance(m_shownFirst) <= width()
        && fm.horizontalAdvance(m_shownSecond.trimmed()) <= width())
        return {m_shownFirst, m_shownSecond.trimmed()};
    QStringList shown = wrapped(whole, font, this, width());
    if (shown.size() > 2)
        shown = {shown.at(0), shown.mid(1).join(u' ')};
    for (QString &line : shown)
        line = fm.elidedText(line, Qt::ElideRight, width());
    return shown;
}
