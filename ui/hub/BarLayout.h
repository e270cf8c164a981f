#pragma once

#include <QLayout>
#include <QList>

/// The layout of a page's bottom bar: a status at the leading edge (a text that may wrap) and the
/// bar's buttons at the trailing edge. Everything sits on one row while it fits; when the buttons
/// leave the status too little room, the status takes a row of its own above them, and buttons
/// that do not fit on one row wrap onto the next, still at the trailing edge. Nothing is clipped
/// and nothing overlaps, whatever the language. Hidden widgets take no room.
class BarLayout final : public QLayout
{
public:
    explicit BarLayout(QWidget *parent = nullptr);
    ~BarLayout() override;

    /// The status at the leading edge; the layout takes it over.
    void setLeading(QWidget *widget);
    /// A button at the trailing edge, after those added before it.
    void addTrailing(QWidget *widget);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

    /// Whether the status and the buttons shared one row at the last layout (tests).
    bool oneRow() const { return m_oneRow; }

private:
    /// Lays the items out in `rect` (margins included) and gives the height used; moves the
    /// widgets only when `apply`.
    int arrange(const QRect &rect, bool apply) const;

    QLayoutItem *m_leading = nullptr;
    QList<QLayoutItem *> m_trailing;
    mutable bool m_oneRow = true;
};
