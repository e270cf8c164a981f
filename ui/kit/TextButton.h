#pragma once

#include "ui/kit/DrawnButton.h"

/// A plain text button with no tile: 12 points medium, white at 0.8 and at 1 while pressed
/// ("Set semula tapisan"), underlined while it has the focus from the keyboard. The title is a
/// Malay source; text() is the title as shown.
class TextButton final : public DrawnButton
{
    Q_OBJECT
public:
    explicit TextButton(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();

    QString m_title;
};
