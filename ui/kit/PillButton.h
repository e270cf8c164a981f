#pragma once

#include "ui/kit/DrawnButton.h"
#include "ui/kit/Palette.h"

#include <QColor>

/// The capsule button of every main action: an icon and a title, either translucent white with a
/// white label or filled white with a label in `tint`. It has no disabled look of its own: a page
/// that disables it dims it with setOpacity(). The title is a Malay source, shown translated.
class PillButton final : public DrawnButton
{
    Q_OBJECT
public:
    PillButton(const QString &title, const QString &icon, bool filled = false, const QColor &tint = Palette::pillTint,
               QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString icon() const { return m_icon; }
    bool filled() const { return m_filled; }
    QColor tint() const { return m_tint; }
    qreal opacity() const { return m_opacity; }

    void setTitle(const QString &title);
    void setIcon(const QString &icon);
    void setFilled(bool filled);
    void setTint(const QColor &tint);
    /// Draws the whole button at `opacity`.
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;
    /// The size it would ask for with `title` (a Malay source).
    QSize sizeHintFor(const QString &title) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    QPainterPath shape() const override;

private:
    QString m_title;
    QString m_icon;
    bool m_filled = false;
    QColor m_tint;
    qreal m_opacity = 1.0;
};
