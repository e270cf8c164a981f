#pragma once

#include <QWidget>

class QLabel;
class QAbstractButton;

/// A whole number with a lower and an upper bound, changed in steps by a minus and a plus
/// button, its value and unit written before them ("50 GB"). The value shown is the stored one
/// brought inside the bounds, so a figure written by other means never shows beyond them, and
/// a step never leaves them.
class Stepper final : public QWidget
{
    Q_OBJECT
public:
    Stepper(qint64 minimum, qint64 maximum, qint64 step, const QString &unit, QWidget *parent = nullptr);

    /// Shows `value` (brought inside the bounds); emits nothing.
    void setValue(qint64 value);
    qint64 value() const { return m_value; }
    QAbstractButton *downButton() const { return m_down; }
    QAbstractButton *upButton() const { return m_up; }
    QString text() const;

signals:
    /// The user stepped to `value`.
    void stepped(qint64 value);

private:
    void stepBy(int direction);
    void sync();

    qint64 m_minimum, m_maximum, m_step, m_value;
    QString m_unit;
    QLabel *m_label;
    QAbstractButton *m_down;
    QAbstractButton *m_up;
};
