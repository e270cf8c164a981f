#pragma once

#include "hub/SimRecords.h"
#include "ui/hub/SimGroups.h"

#include <QHash>
#include <QWidget>

class Chip;
class Panel;
class QLabel;
class QVBoxLayout;
class SimDeviceRow;

/// The panel of one runtime's devices: its name, how many devices and their size, then one row
/// per device, kept per device across refreshes.
class SimGroupPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit SimGroupPanel(QWidget *parent = nullptr);

    void set(const SimGroup &group, bool busy);
    QString name() const { return m_name; }
    QString shownSize() const;
    /// The device rows in their order.
    QList<SimDeviceRow *> rows() const;

signals:
    void eraseRequested(const SimDevice &device);
    void deleteRequested(const SimDevice &device);

private:
    QString m_name;
    Panel *m_panel;
    QLabel *m_title;
    Chip *m_count;
    Chip *m_size;
    QVBoxLayout *m_rowsLayout;
    QHash<QString, SimDeviceRow *> m_rows;   // by udid
};
