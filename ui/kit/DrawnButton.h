#pragma once

#include <QAbstractButton>
#include <QPainterPath>

class HoverTracker;

/// Base of the buttons that draw their whole look (pills, chips, tiles, rows, cards): it keeps the
/// hover flag, tells whether to draw a focus ring, and makes the drawn shape the press target.
/// A subclass paints everything in paintEvent() and returns its outline from shape() when that
/// is not the whole rectangle.
class DrawnButton : public QAbstractButton
{
    Q_OBJECT
public:
    /// Whether the pointer is over the button; false while it is hidden.
    bool hovered() const;

protected:
    explicit DrawnButton(QWidget *parent = nullptr);

    /// The outline the button draws, in its own coordinates; presses outside it are ignored.
    /// The whole rectangle unless a subclass says otherwise.
    virtual QPainterPath shape() const;
    /// Whether to draw the focus ring: the button has the focus and it was reached with the
    /// keyboard (Tab or Backtab). A click takes the ring away; focus coming back from a menu or
    /// on returning to the window keeps what it was.
    bool showsFocusRing() const;

    bool hitButton(const QPoint &pos) const final;
    void focusInEvent(QFocusEvent *event) override;

private:
    HoverTracker *m_hover;
    bool m_keyboardFocus = false;
};
