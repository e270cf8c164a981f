#pragma once

#include "ui/kit/DrawnButton.h"

/// The on/off switch: a capsule track, green when on, with a white knob at the "on" or "off"
/// end. A checkable button: read and set it with isChecked()/setChecked(), follow it with
/// toggled(). The owner gives it an accessible name (the text beside it).
class Switch final : public DrawnButton
{
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
