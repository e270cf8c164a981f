#pragma once

#include <QWidget>

/// A 1-point horizontal line across its whole width, faint white: it parts two groups of a
/// card or of the tray panel.
class Rule final : public QWidget
{
    Q_OBJECT
public:
    explicit Rule(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
