#pragma once

#include <QFont>
#include <QWidget>

/// Plain text that wraps at word boundaries onto at most a given number of lines; the last line
/// shown ends with "…" when the text goes on. The text is shown as given.
class ClampedText final : public QWidget
{
    Q_OBJECT
public:
    ClampedText(const QFont &font, qreal opacity, int maxLines, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    /// The lines drawn at `width`.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont m_font;
    qreal m_opacity;
    int m_maxLines;
    QString m_text;
};
