#pragma once

#include "ui/kit/Coalesced.h"

#include <QWidget>

class AppState;
class QLabel;
class ScanBar;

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
