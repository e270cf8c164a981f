#pragma once

#include "app/HistoryModel.h"

#include <QWidget>

/// The history page's bar chart: one bar per day of the range, its height the bytes freed that
/// day; a few date labels under the bars and the value marks at the right. Days without a
/// clean-up keep a faint stub, so the run of days stays readable.
class HistoryChart final : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryChart(QWidget *parent = nullptr);

    void setPoints(const QList<ChartPoint> &points);
    const QList<ChartPoint> &points() const { return m_points; }
    const ChartScale &scale() const { return m_scale; }
    /// The value marks' labels, bottom to top.
    QStringList axisLabels() const;
    /// The days that carry a date label.
    QList<QDate> labelledDays() const;
    /// Where bar `index` is drawn (its stub for an empty day).
    QRectF barRect(int index) const;

    static constexpr int chartHeight = 170;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF plotArea() const;
    qreal axisWidth() const;

    QList<ChartPoint> m_points;
    ChartScale m_scale;
};
