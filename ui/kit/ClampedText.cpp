#include "ui/kit/ClampedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kMinWidth = 24;
}

ClampedText::ClampedText(const QFont &font, const QColor &color, int maxLines, Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_maxLines(std::max(1, maxLines))
    , m_mode(mode)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateToolTip();
    updateGeometry();
    update();
}

void ClampedText::updateToolTip()
{
    // What the lines leave out stays reachable.
    const QString shown = shownLines().join(u' ');
    QString whole = m_text;
    whole.replace(u'\n', u' ');
    setToolTip(shown.simplified() == whole.simplified() ? QString() : m_text);
}

void ClampedText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void ClampedText::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

QStringList ClampedText::shownLines(int width) const
{
    if (width < 0)
        width = this->width();
    if (m_text.isEmpty())
        return {};
    const QFontMetricsF fm(font(), this);
    if (m_maxLines == 1) {
        QString flat = m_text;
        flat.replace(u'\n', u' ');
        return {fm.elidedText(flat, m_mode, width)};
    }

    // Wrap each paragraph on its own; where each line starts is kept for eliding.
    const QStringList texts = m_text.split(u'\n');
    QList<QStringList> paragraphs;
    QList<QList<int>> starts;
    qsizetype total = 0;
    for (const QString &paragraph : texts) {
        QStringList wrapped;
        QList<int> from;
        QTextLayout layout(paragraph, font(), this);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            wrapped.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            from.append(line.textStart());
        }
        layout.endLayout();
        if (paragraph.isEmpty()) {
            wrapped.append(QString());
            from.append(0);
        }
        total += wrapped.size();
        paragraphs.append(wrapped);
        starts.append(from);
    }
    QStringList lines;
    if (total <= m_maxLines) {
        for (const QStringList &wrapped : std::as_const(paragraphs))
            lines += wrapped;
        return lines;
    }
    // Too many lines: each paragraph (one error of a list, say) still starts a line of its own
    // while there are lines left, and one that must give up lines ends its last one elided; what
    // does not fit is in the tooltip. Paragraphs are never run together on one line.
    const qsizetype shown = std::min<qsizetype>(paragraphs.size(), m_maxLines);
    for (qsizetype i = 0; i < shown; ++i) {
        const QStringList &wrapped = paragraphs.at(i);
        const qsizetype room = m_maxLines - lines.size() - (shown - 1 - i);   // one line kept for each later one
        if (wrapped.size() <= room) {
            lines += wrapped;
            continue;
        }
        lines += wrapped.mid(0, room - 1);
        // The rest of the paragraph as written: a word broken across lines (a long path) is not
        // given a space where it broke.
        const QString rest = texts.at(i).mid(starts.at(i).at(room - 1)).trimmed();
        lines.append(fm.elidedText(rest, Qt::ElideRight, width));
    }
    return lines;
}

QSize ClampedText::sizeHint() const
{
    const QFontMetricsF fm(font(), this);
    qreal widest = 0;
    for (const QString &paragraph : m_text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(paragraph));
    const int width = std::max(kMinWidth, qCeil(widest));
    return {width, m_maxLines > 1 ? heightForWidth(width) : qCeil(fm.height())};
}

QSize ClampedText::minimumSizeHint() const
{
    return {kMinWidth, qCeil(QFontMetricsF(font(), this).height())};
}

bool ClampedText::hasHeightForWidth() const
{
    return m_maxLines > 1;
}

int ClampedText::heightForWidth(int width) const
{
    const QFontMetricsF fm(font(), this);
    const qsizetype lines = std::max<qsizetype>(1, shownLines(width).size());
    return qCeil(lines * fm.lineSpacing() - fm.leading());
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(m_color);
    const QFontMetricsF fm(font(), this);
    const QStringList lines = shownLines();
    // Vertically centred as a block, so a single line sits in the middle of a taller row.
    const qreal block = lines.size() * fm.lineSpacing() - fm.leading();
    qreal y = std::max<qreal>(0, (height() - block) / 2);
    for (const QString &line : lines) {
        p.drawText(QRectF(0, y, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}
