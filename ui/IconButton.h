#pragma once

#include <QAbstractButton>

/// A square icon-only button: a soft tile that brightens under the pointer, dims to 0.35 when
/// disabled, and carries a translated tooltip (kept even while disabled).
class IconButton final : public QAbstractButton
{
    Q_OBJECT
public:
    /// `icon` is a symbol name (see Icons); `help` the Malay tooltip.
    IconButton(const QString &icon, const QString &help, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QString help() const { return m_help; }
    void setIcon(const QString &icon);
    void setHelp(const QString &help);
    bool hovered() const { return m_hover; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setHover(bool hover);

    QString m_icon;
    QString m_help;
    bool m_hover = false;
    bool m_keyboardFocus = false;   // a focus ring only for focus reached with the keyboard
};
