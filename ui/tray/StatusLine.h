#pragma once

#include "ui/kit/DrawnButton.h"

#include <QColor>
#include <optional>

/// One status line of the tray panel: an icon in an 18-point box and a 12.5-point text, both in
/// the line's colour (white when it has none). The whole row, empty end included, takes presses.
class StatusLine final : public DrawnButton
{
    Q_OBJECT
public:
    explicit StatusLine(const QString &icon, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    /// The Malay source shown (translated).
    QString source() const { return m_source; }
    std::optional<QColor> color() const { return m_color; }
    void setStatus(const QString &malay, const std::optional<QColor> &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();

    QString m_icon;
    QString m_source;
    std::optional<QColor> m_color;
};
