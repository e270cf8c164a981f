#pragma once

#include "ui/kit/DrawnButton.h"

/// The round "Scan" button of an overview that has never scanned: a translucent disc with a ring
/// and a soft white glow. Only the disc takes presses.
class ScanButton final : public DrawnButton
{
    Q_OBJECT
public:
    explicit ScanButton(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {112, 112}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    QPainterPath shape() const override;
};
