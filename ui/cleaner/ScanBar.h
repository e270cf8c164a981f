#pragma once

#include <QWidget>

class QVariantAnimation;

/// A capsule progress bar: a faint track, a white bar at least 5% long and a pulsing highlight
/// at its end. A new fraction slides the bar there over 0.35 s.
class ScanBar final : public QWidget
{
    Q_OBJECT
public:
    ScanBar(double fraction, int height, QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    /// Width of the bar once any slide has finished: the width times the fraction kept
    /// within 0.05 and 1.
    qreal targetWidth() const;
    /// Whether the highlight is pulsing (only while the bar is on screen).
    bool shimmering() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static double clamped(double fraction);

    double m_fraction;
    double m_shown;   // the clamped fraction on screen, moving toward m_fraction's
    qreal m_phase = 0;   // 0: highlight at 0.7, 1: at 0.15
    QVariantAnimation *m_slide;
    QVariantAnimation *m_shimmer;
};
