#pragma once

#include <QWidget>

class QVariantAnimation;

/// The disk gauge of the overview: a ring whose arc grows clockwise from the top to the used share
/// of the disk, with the percentage and "digunakan" in the middle.
class DiskRing final : public QWidget
{
    Q_OBJECT
public:
    explicit DiskRing(QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    /// Shows `fraction`; the arc eases to it over 0.6 s when `animated`.
    void setFraction(double fraction, bool animated = true);
    /// The centre figure as shown: the fraction as a whole percentage, halves rounded up.
    QString percentText() const;
    /// The share the arc stands for: the fraction clamped to 0.01..1, so an empty disk shows a dot.
    static double arcFraction(double fraction);

    QSize sizeHint() const override { return {168, 168}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
    double m_shown = 0.01;   // the arc's share on screen, mid-animation
    QVariantAnimation *m_animation;
};
