#pragma once

#include "ui/kit/DrawnButton.h"

/// A square icon-only button: a soft tile that brightens under the pointer, dims to 0.35 when
/// disabled, and carries a translated tooltip (kept even while disabled).
class IconButton final : public DrawnButton
{
    Q_OBJECT
public:
    /// `icon` is a symbol name (see Icons); `help` the Malay tooltip.
    IconButton(const QString &icon, const QString &help, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QString help() const { return m_help; }
    void setIcon(const QString &icon);
    void setHelp(const QString &help);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    QPainterPath shape() const override;

private:
    QString m_icon;
    QString m_help;
};
