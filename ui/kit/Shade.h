#pragma once

#include <QWidget>

/// Black at 0.22 from edge to edge, under a page's bottom bar; lay the bar's controls out on it.
class Shade final : public QWidget
{
    Q_OBJECT
public:
    explicit Shade(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
