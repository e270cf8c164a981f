#pragma once

#include <QScrollBar>

class HoverTracker;

/// A slim vertical scroll bar for the dark pages: only a soft white capsule, brighter under the
/// pointer, over nothing. Behaves as any QScrollBar.
class ThinScrollBar final : public QScrollBar
{
    Q_OBJECT
public:
    explicit ThinScrollBar(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HoverTracker *m_hover;
};
