#pragma once

#include "ui/kit/DrawnButton.h"

#include <QPointer>
#include <QStringList>

class QMenu;

/// The label of a borderless menu: an icon and a text on a soft rounded tile. Pressing it opens
/// its menu just under it. The text is given as Malay pieces, each translated by itself and the
/// results joined, so "Isih: " and a sort name need no table entry for every pair.
class MenuButton final : public DrawnButton
{
    Q_OBJECT
public:
    /// `icon` is a symbol name (see Icons); `menu` may be set later, and stays the caller's.
    explicit MenuButton(const QString &icon, QMenu *menu = nullptr, QWidget *parent = nullptr);

    QMenu *menu() const;
    void setMenu(QMenu *menu);
    /// The label as one Malay text, or as pieces translated one by one.
    void setLabel(const QString &malay);
    void setLabel(const QStringList &pieces);
    /// The label as shown now (also the accessible name).
    QString label() const { return m_shown; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();

    QString m_icon;
    QPointer<QMenu> m_menu;
    QStringList m_pieces;
    QString m_shown;
};
