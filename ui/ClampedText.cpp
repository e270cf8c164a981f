/*
 * Wraps the text to a width and stops at m_maxLines lines, putting an ellipsis on the last line
 * when more text follows. lines() is the one place the wrapping happens: heightForWidth() sizes
 * the widget from its line count, and paintEvent() draws exactly those lines, so the height and
 * the drawing always agree. setText() asks for new geometry and a repaint, because a new text can
 * change the line count.
 */
#include "ui/ClampedText.h"

#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

ClampedText::ClampedText(const QFont &font, qreal opacity, int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_font(font)
    , m_opacity(opacity)
    , m_maxLines(maxLines)
{
    // With height-for-width on, layouts ask heightForWidth() once they know the width, so the
    // height follows the number of wrapped lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString &text)
{
    // Setting the same text again returns here, with no relayout and no repaint.
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QStringList ClampedText::lines(int width) const
{
    QStringList out;
    if (m_text.isEmpty() || width <= 0)
        return out;
    const QFontMetricsF fm(m_font, this);
    // Each paragraph wraps on its own; the line breaks of the text stay.
    QString text = m_text;
    // CRLF becomes LF, so splitting on '\n' leaves no stray '\r' at line ends; trimmed() drops
    // blank lines at either end.
    text.replace(u"\r\n"_s, u"\n"_s);
    const QStringList paragraphs = text.trimmed().split(u'\n');
    for (qsizetype pi = 0; pi < paragraphs.size(); ++pi) {
        // QTextLayout takes a non-const paint device, so the const method casts away constness.
        QTextLayout layout(paragraphs.at(pi), m_font, const_cast<ClampedText *>(this));
        QTextOption option;
        // A word wider than the width breaks mid-word instead of running past the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // With maxLines 3, this is reached once out holds 2 lines, so the third line takes
            // everything left in its paragraph.
            if (out.size() == m_maxLines - 1) {
                // The last line takes the rest of its paragraph and shows when more follows.
                const QString rest = paragraphs.at(pi).mid(line.textStart()).trimmed();
                // A following paragraph adds "…" even when the rest fits. For "a\nb" with maxLines
                // 1 this gives "a…"; a rest that is too wide gets the ellipsis from elidedText
                // instead.
                const bool more = pi + 1 < paragraphs.size();
                out << fm.elidedText(more ? rest + u"\u2026" : rest, Qt::ElideRight, width);
                // The layout is ended before the early return, so every beginLayout() gets its
                // endLayout().
                layout.endLayout();
                return out;
            }
            // Each line is trimmed, so the space where a line breaks does not show.
            out << paragraphs.at(pi).mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return out;
}

int ClampedText::heightForWidth(int width) const
{
    // For example, a line spacing of 16.5 and 3 lines gives 49.5, which rounds up to 50.
    return qCeil(QFontMetricsF(m_font, this).lineSpacing() * qreal(lines(width).size()));
}

QSize ClampedText::sizeHint() const
{
    // Before the widget has a real width, 200 is used, so the hint still has a height.
    const int w = qMax(width(), 200);
    return QSize(w, heightForWidth(w));
}

QSize ClampedText::minimumSizeHint() const
{
    // A minimum width of 0 lets layouts narrow the widget; the height is measured at the same
    // width as sizeHint().
    return QSize(0, heightForWidth(qMax(width(), 200)));
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(Palette::white(m_opacity));
    const QFontMetricsF fm(m_font, this);
    qreal y = 0;
    for (const QString &line : lines(width())) {
        // Each line fills a band one line spacing tall; TextSingleLine stops drawText from
        // wrapping a line that is already wrapped.
        p.drawText(QRectF(0, y, width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += fm.lineSpacing();
    }
}
