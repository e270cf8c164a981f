#pragma once

#include "ui/kit/DrawnButton.h"

/// The sidebar's notice of a newer release: a green-tinted row that opens the settings page.
class UpdateNotice final : public DrawnButton
{
    Q_OBJECT
public:
    explicit UpdateNotice(QWidget *parent = nullptr);

    QString version() const { return m_version; }
    void setVersion(const QString &version);
    /// The notice as a Malay source ("Versi 1.5 tersedia").
    QString line() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_version;
};
