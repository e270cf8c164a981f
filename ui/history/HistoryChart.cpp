/*
 * Draws a bar chart from ChartPoints. setPoints stores the points, picks a ChartScale from the
 * largest freed value and repaints. Geometry is worked out on demand: axisWidth measures the
 * widest value label, plotArea keeps what is left of it and above the date row, and barRect places
 * each bar in an equal slot of the plot. paintEvent draws the value lines and labels, then the
 * date lines and labels for the days labelledDays picks, then the bars, so the bars lie over the
 * grid.
 */
#include "ui/history/HistoryChart.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qreal kLabelSize = 10.5;
constexpr qreal kAxisGap = 8, kTop = 8, kDateGap = 6, kBarShare = 0.62, kBarMax = 40, kStub = 2;
constexpr int kDateMarks = 7;

QFont labelFont(const QPaintDevice *device)
{
    return Fonts::system(kLabelSize, QFont::Normal, device);
}
}

HistoryChart::HistoryChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"historyChart"_s);
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HistoryChart::setPoints(const QList<ChartPoint> &points)
{
    m_points = points;
    // An empty list or one where every day is zero gives forLargest(0).
    qint64 largest = 0;
    for (const ChartPoint &p : points)
        largest = std::max(largest, p.freed);
    m_scale = ChartScale::forLargest(largest);
    update();
}

QStringList HistoryChart::axisLabels() const
{
    QStringList out;
    for (qint64 m : m_scale.marks())
        out << m_scale.label(m);
    return out;
}

QList<QDate> HistoryChart::labelledDays() const
{
    // About seven dates, the newest day always among them.
    QList<QDate> out;
    const qsizetype n = m_points.size();
    // The stride is the ceiling of n/7: 30 days give 5, 7 days give 1, and 0 days give 1, which
    // avoids a zero step.
    const qsizetype stride = std::max<qsizetype>(1, (n + kDateMarks - 1) / kDateMarks);
    // Starting at (n−1) % stride makes the walk end exactly on the newest index: 30 days give
    // indices 4, 9, 14, 19, 24 and 29.
    for (qsizetype i = (n - 1) % stride; i < n; i += stride)
        out.append(m_points.at(i).day);
    return out;
}

qreal HistoryChart::axisWidth() const
{
    const QFontMetricsF fm(labelFont(this), this);
    qreal w = 0;
    for (const QString &label : axisLabels())
        w = std::max(w, fm.horizontalAdvance(label));
    return w + kAxisGap;
}

QRectF HistoryChart::plotArea() const
{
    const QFontMetricsF fm(labelFont(this), this);
    // The plot fills the width left of the axis column and the height between the top margin and
    // the date row: 170 − 8 − 6 − the label font's height.
    return QRectF(0, kTop, width() - axisWidth(), height() - kTop - kDateGap - fm.height());
}

QRectF HistoryChart::barRect(int index) const
{
    if (index < 0 || index >= m_points.size())
        return {};
    const QRectF plot = plotArea();
    const qreal slot = plot.width() / qreal(m_points.size());
    // A bar takes 62% of its slot, clamped to 1–40 pixels: a 600-pixel plot with 30 days gives
    // 20-pixel slots and 12.4-pixel bars, while 7 days give 85.7-pixel slots and bars capped at
    // 40.
    const qreal w = std::clamp(slot * kBarShare, 1.0, kBarMax);
    const qint64 freed = m_points.at(index).freed;
    // The top of the scale in the same units as freed: top times unit.
    const double range = double(m_scale.top) * double(m_scale.unit);
    // With a range of 1000, freed = 250 and a plot 130 high, the bar is 32.5 pixels. Zero or
    // negative days get the 2-pixel stub, and the clamp on the next line caps values above the
    // scale's top at the plot height.
    qreal h = freed > 0 ? qreal(double(freed) / range * plot.height()) : kStub;
    h = std::clamp(h, kStub, plot.height());   // the smallest day still shows
    // The bar is centred in its slot.
    const qreal x = plot.left() + slot * index + (slot - w) / 2;
    return QRectF(x, plot.bottom() - h, w, h);
}

void HistoryChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF plot = plotArea();
    const QFont font = labelFont(p.device());
    const QFontMetricsF fm(font, p.device());
    p.setFont(font);

    // Value marks: a line across and the label at the right.
    const QList<qint64> marks = m_scale.marks();
    for (qint64 m : marks) {
        // Marks are compared with top without unit, so a mark equal to top lands on the plot's top
        // edge and 0 on its bottom.
        const qreal y = plot.bottom() - qreal(double(m) / double(m_scale.top)) * plot.height();
        p.setPen(QPen(Palette::white(0.1), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Palette::white(0.7));
        p.drawText(QRectF(plot.right() + kAxisGap, y - fm.height() / 2, axisWidth(), fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, m_scale.label(m));
    }

    // Date marks: a faint line through the day and "5 Jun" under it, in the platform's locale.
    const QLocale locale;
    // Guards the division when there are no points.
    const qreal slot = m_points.isEmpty() ? 0 : plot.width() / qreal(m_points.size());
    const QList<QDate> labelled = labelledDays();
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        if (!labelled.contains(m_points.at(i).day))
            continue;
        const qreal x = plot.left() + slot * (qreal(i) + 0.5);
        p.setPen(QPen(Palette::white(0.08), 1));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        const QString text = locale.toString(m_points.at(i).day, u"d MMM"_s);
        const qreal w = fm.horizontalAdvance(text);
        // Keeps a label from running off the left edge or into the axis column; max(0, …) keeps
        // the upper bound at or above the lower one when the plot is narrower than the label, as
        // std::clamp requires.
        const qreal left = std::clamp(x - w / 2, 0.0, std::max(0.0, plot.right() - w));
        p.setPen(Palette::white(0.7));
        p.drawText(QRectF(left, plot.bottom() + kDateGap, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }

    for (int i = 0; i < m_points.size(); ++i) {
        const QRectF bar = barRect(i);
        // The radius is at most 3 and at most half the shorter side, so a 2-pixel stub gets a
        // radius of 1.
        const qreal radius = std::min<qreal>(3, std::min(bar.width(), bar.height()) / 2);
        // Empty days are drawn faint, so their stubs read as gaps.
        p.fillPath(RoundedShape::rect(bar, radius), Palette::white(m_points.at(i).freed > 0 ? 0.9 : 0.15));
    }
}
