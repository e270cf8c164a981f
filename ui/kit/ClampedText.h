#pragma once

#include <QWidget>

/// Plain text in one font and colour, never taller than `maxLines` lines: a single line is elided
/// where `mode` says; more lines wrap at word boundaries. Each paragraph (a line of the text)
/// starts a line of its own while lines are left, and one that does not fit its share ends
/// elided; the whole text is then the tooltip. The text is shown as given, so the caller passes
/// it through Tr::text first.
class ClampedText final : public QWidget
{
    Q_OBJECT
public:
    ClampedText(const QFont &font, const QColor &color, int maxLines, Qt::TextElideMode mode, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    /// The lines drawn at `width` (the widget's own width when none is given).
    QStringList shownLines(int width = -1) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();

    QColor m_color;
    int m_maxLines;
    Qt::TextElideMode m_mode;
    QString m_text;
};
