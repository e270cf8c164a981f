#pragma once

#include "engine/CleanItem.h"

#include <QColor>
#include <QWidget>

class QPainter;
class QPaintDevice;

/// The small dark capsule that shows an item's safety: a coloured dot and the label. The item
/// rows paint it directly (rows are painted, not built from widgets); the widget is for layouts.
class SafetyChip final : public QWidget
{
    Q_OBJECT
public:
    explicit SafetyChip(Safety safety, QWidget *parent = nullptr);

    Safety safety() const { return m_safety; }
    void setSafety(Safety safety);

    /// The dot's colour: good, attention, bad.
    static QColor color(Safety safety);
    /// The Malay label ("Selamat", "Semak dulu", "Dikunci").
    static QString label(Safety safety);
    /// The chip's size with the label in the current interface language.
    static QSizeF size(Safety safety, const QPaintDevice *device);
    /// Paints the chip with its top-left corner at `topLeft`.
    static void paint(QPainter &painter, const QPointF &topLeft, Safety safety);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Safety m_safety;
};
