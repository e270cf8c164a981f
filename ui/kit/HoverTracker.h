#pragma once

#include <QObject>

class QWidget;

/// Whether the pointer is over a widget: on when it enters, off when it leaves or the widget is
/// hidden (a widget hidden under the pointer gets no leave event). The widget is repainted at
/// once on each change; there is no animation. Made a child of the widget it watches.
class HoverTracker final : public QObject
{
    Q_OBJECT
public:
    explicit HoverTracker(QWidget *widget);

    bool hovered() const { return m_hovered; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void set(bool hovered);

    QWidget *m_widget;
    bool m_hovered = false;
};
