#pragma once

#include <QAbstractButton>

/// The round "Scan" button of an overview that has never scanned: a translucent disc with a ring
/// and a soft white glow. Only the disc takes presses.
class ScanButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ScanButton(QWidget *parent = nullptr);

    bool hovered() const { return m_hover; }
    QSize sizeHint() const override { return {112, 112}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void setHover(bool hover);

    bool m_hover = false;
    bool m_keyboardFocus = false;
};
