#pragma once

#include <QWidget>

/// A symbol drawn white at a size and an opacity, in a square 1.25 times its size: the
/// magnifying glass of a search box, the large icon of a message.
class Glyph final : public QWidget
{
    Q_OBJECT
public:
    /// `icon` is a symbol name (see Icons), `size` in points.
    Glyph(const QString &icon, qreal size, qreal opacity, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    void setIcon(const QString &icon);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    qreal m_size, m_opacity;
};
