#pragma once

#include "ui/Coalesced.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class AppState;
class QLabel;
class QTimer;
class QVariantAnimation;

/// Texts of the scan progress views, as Malay sources (shown through Tr).
namespace ScanText {
/// Whole seconds from `start` to `now`, cut toward zero; 0 without a start or before it.
qint64 elapsedSeconds(const std::optional<QDateTime> &start, const QDateTime &now);
/// "Scanning 3 daripada 8 kategori · 12 saat".
QString elapsed(int done, int total, qint64 seconds);
/// The share done as a whole percentage, cut (not rounded): 0.999 gives "99%".
QString percent(double fraction);
/// "Scanning 3/8".
QString pill(int done, int total);
/// The still-running line as shown now: the prefix and each title translated by themselves;
/// empty when nothing is pending.
QString stillRunning(const QStringList &pending);
}

/// The small indeterminate spinner of the progress views; it turns only while shown.
class Spinner final : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(qreal size = 14, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    bool spinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_size;
    int m_step = 0;
    QVariantAnimation *m_turn;
};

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

/// The overview's scan progress box: spinner, elapsed time, percentage, bar and the categories
/// still running. Only the elapsed time is redrawn each second, and only while a scan runs and
/// the box is on screen.
class ScanProgress final : public QWidget
{
    Q_OBJECT
public:
    explicit ScanProgress(AppState &state, QWidget *parent = nullptr);

    /// Whether the one-second redraw is running.
    bool ticking() const;

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateElapsed();
    void updateTicking();

    AppState &m_state;
    QLabel *m_elapsed;
    QLabel *m_percent;
    ScanBar *m_bar;
    QLabel *m_stillRunning;
    QTimer *m_tick;
    Coalesced m_refresh;
};

/// The floating capsule shown over the other pages while a scan runs: "Scanning 3/8" and a bar.
class ScanPill final : public QWidget
{
    Q_OBJECT
public:
    explicit ScanPill(AppState &state, QWidget *parent = nullptr);

    QString text() const;

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppState &m_state;
    QLabel *m_text;
    ScanBar *m_bar;
    Coalesced m_refresh;
};
