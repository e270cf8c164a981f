#pragma once

#include "ui/kit/Palette.h"

#include <QColor>
#include <QWidget>

/// A bottom bar's status line, right-aligned, 13 points, in two pieces such as "<s> dipilih"
/// and " (<h> tersembunyi oleh tapisan)", each a Malay source translated by itself. On one line
/// when there is room; on a narrow window the second piece moves to a second line, and in a
/// narrower column still the words wrap across the two. It takes the room its bar leaves it, and
/// asks for at least the narrowest width that shows it whole on two lines, so a bar that
/// respects its minimum never cuts it (a text squeezed further still loses its end, and the
/// whole text is then the tooltip).
class SelectionText final : public QWidget
{
    Q_OBJECT
public:
    explicit SelectionText(QWidget *parent = nullptr);

    /// `second` may be empty. The text is drawn in `color`, opacity included.
    void set(const QString &first, const QString &second, const QColor &color = Palette::white(0.75));
    /// Both pieces as shown now (also the accessible name).
    QString text() const { return m_shownFirst + m_shownSecond; }
    QColor color() const { return m_color; }
    /// The lines as drawn at the current width (a line that does not fit ends in "…").
    QStringList lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// The width it would need at least to show the pieces `first` and `second` (Malay).
    int minimumWidthFor(const QString &first, const QString &second) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();

    QString m_first, m_second;   // Malay
    QString m_shownFirst, m_shownSecond;
    QColor m_color = Palette::white(0.75);
};
