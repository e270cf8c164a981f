#pragma once

#include "hub/SimRecords.h"

#include <QColor>
#include <QWidget>

class ClampedText;
class IconButton;
class QLabel;

/// One simulator device in its runtime's panel: a status dot, name and status, size, and the
/// erase and delete buttons. Kept per device and updated in place.
class SimDeviceRow final : public QWidget
{
    Q_OBJECT
public:
    explicit SimDeviceRow(QWidget *parent = nullptr);

    /// Shows `device`; `busy`: an action runs, so nothing can start.
    void set(const SimDevice &device, bool busy);
    const SimDevice &device() const { return m_device; }

    /// The dot's colour and the status line's Malay source for `device`.
    static QColor statusColor(const SimDevice &device);
    static QString statusText(const SimDevice &device);

    QString shownStatus() const;
    QString shownSize() const;
    IconButton *eraseButton() const { return m_erase; }
    IconButton *deleteButton() const { return m_delete; }

signals:
    void eraseRequested(const SimDevice &device);
    void deleteRequested(const SimDevice &device);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SimDevice m_device;
    QWidget *m_dot;
    ClampedText *m_name;
    ClampedText *m_status;
    QLabel *m_size;
    IconButton *m_erase;
    IconButton *m_delete;
};
