#pragma once

#include "ui/kit/DrawnButton.h"

#include <optional>

/// One entry of the sidebar: an icon tile, a title and an optional small figure at the right end.
/// The whole padded row takes presses; the owner decides what pressing selects.
class SidebarRow final : public DrawnButton
{
    Q_OBJECT
public:
    /// `title` and `trailing` are Malay sources, shown translated.
    SidebarRow(const QString &icon, const QString &title, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QString title() const { return m_title; }
    std::optional<QString> trailing() const { return m_trailing; }
    bool selected() const { return m_selected; }
    /// The figure as shown, translated; empty when there is none.
    QString trailingText() const;

    void setIcon(const QString &icon);
    void setTitle(const QString &title);
    void setTrailing(const std::optional<QString> &trailing);
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_title;
    std::optional<QString> m_trailing;
    bool m_selected = false;
};
