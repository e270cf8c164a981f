#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class QAbstractButton;

/// A row of exclusive segments on one capsule track, one of them chosen. Each segment has a
/// value and a text shown as given (the language names are written in their own language).
class SegmentedPicker final : public QWidget
{
    Q_OBJECT
public:
    /// `options`: value and shown text, in order.
    explicit SegmentedPicker(const QList<QPair<QString, QString>> &options, QWidget *parent = nullptr);

    /// Marks the segment of `value` chosen; emits nothing.
    void setValue(const QString &value);
    QString value() const;
    /// The segment of `value`, named "segment-" + value.
    QAbstractButton *segment(const QString &value) const;

signals:
    /// The user chose the segment of `value` (also when it already was).
    void chosen(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPair<QString, QAbstractButton *>> m_segments;
};
