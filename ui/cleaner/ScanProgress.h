#pragma once

#include "ui/kit/Coalesced.h"

#include <QWidget>

class AppState;
class QLabel;
class QTimer;
class ScanBar;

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
