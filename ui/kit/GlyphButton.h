#pragma once

#include "ui/kit/DrawnButton.h"

/// A borderless icon button: only the symbol, white at an opacity, brighter while pressed; it
/// never takes the focus (a search field's clear button).
class GlyphButton final : public DrawnButton
{
    Q_OBJECT
public:
    /// `icon` is a symbol name (see Icons), `size` in points; the button is 1.25 times as wide.
    GlyphButton(const QString &icon, qreal size, qreal opacity, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    qreal m_size, m_opacity;
};
