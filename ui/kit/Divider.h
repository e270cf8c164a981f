#pragma once

#include <QWidget>

/// A thin upright line, 1 wide and 18 high, white at 0.2: between two groups of chips in a row.
class Divider final : public QWidget
{
    Q_OBJECT
public:
    explicit Divider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
