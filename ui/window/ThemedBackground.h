#pragma once

#include "engine/CleanItem.h"

#include <QWidget>

class QVariantAnimation;

/// The page background: a diagonal gradient from the theme's first colour (top left) to its second
/// (bottom right) under a soft radial glow. A change to a different theme blends over 0.45 s; a
/// theme with the same id changes nothing. Lay the window's content out inside it.
class ThemedBackground final : public QWidget
{
    Q_OBJECT
public:
    explicit ThemedBackground(QWidget *parent = nullptr);

    const Theme &theme() const { return m_to; }
    /// Shows `theme`, blending from the current one when `animated`.
    void setTheme(const Theme &theme, bool animated = true);
    /// True while a blend between two themes runs.
    bool blending() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Colours {
        QColor a, b, glow;
    };
    static Colours coloursOf(const Theme &theme);
    /// What is on screen: the blend of m_from into m_to at m_progress.
    Colours shown() const;

    Colours m_from;
    Theme m_to;
    qreal m_progress = 1.0;   // eased share of m_to in the blend
    QVariantAnimation *m_blend;
};
