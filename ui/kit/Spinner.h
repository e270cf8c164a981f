#pragma once

#include <QWidget>

class QVariantAnimation;

/// The indeterminate progress indicator, tinted white. It turns only while it is on screen.
class Spinner final : public QWidget
{
    Q_OBJECT
public:
    enum Kind {
        /// Eight spokes, the brightest one going round: beside a progress text or in a card.
        Small,
        /// An arc turning on a faint ring: in the middle of a page waiting for its data.
        Large,
    };

    /// A spinner of its kind's usual side: 14 points small, 32 large.
    explicit Spinner(Kind kind, QWidget *parent = nullptr);
    /// A spinner `side` points square.
    Spinner(Kind kind, qreal side, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool spinning() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void paintSpokes(QPainter &p);
    void paintArc(QPainter &p);

    Kind m_kind;
    qreal m_side;
    int m_phase = 0;   // the bright spoke (small) or the arc's angle in degrees (large)
    QVariantAnimation *m_turn;
};
