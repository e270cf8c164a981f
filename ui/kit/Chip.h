#pragma once

#include <QColor>
#include <QWidget>

/// A small capsule label tinted by a colour. The text is a Malay source, shown translated.
class Chip final : public QWidget
{
    Q_OBJECT
public:
    Chip(const QString &text, const QColor &color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    /// Draws the whole chip at `opacity` (a page dims a chip that shows no data).
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    qreal m_opacity = 1.0;
};
