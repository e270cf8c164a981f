#pragma once

#include "ui/kit/DrawnButton.h"

/// A web or mail address as a one-line link: its text in the link colour, underlined under the
/// pointer; pressing it hands the address to the desktop (platform/Opener).
class LinkButton final : public DrawnButton
{
    Q_OBJECT
public:
    /// `text` is shown as given; `address` is what opens.
    LinkButton(const QString &text, const QString &address, const QFont &font, QWidget *parent = nullptr);

    QString address() const { return m_address; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_address;
    QFont m_font;
};
