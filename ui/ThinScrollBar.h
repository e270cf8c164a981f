#pragma once

#include <QScrollBar>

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
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hover = false;
};
