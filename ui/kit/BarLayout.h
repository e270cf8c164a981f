#pragma once

#include <QLayout>
#include <QList>

/// The layout of a bar of controls: a leading group from the left edge and a trailing group at
/// the right edge, on one line while everything fits. On a narrower bar the trailing group moves
/// to a line of its own under the leading one, and a group wider than a whole line wraps item by
/// item, so no control is squeezed under its size or laid over another. Items keep their size
/// hints; an item that expands sideways (a status text) takes what its line leaves, down to its
/// minimum. The bar grows in height as it wraps (it has a height for each width).
class BarLayout final : public QLayout
{
    Q_OBJECT
public:
    explicit BarLayout(QWidget *parent = nullptr);
    ~BarLayout() override;

    void addLeading(QWidget *widget);
    void addTrailing(QWidget *widget);
    /// When the bar decides its lines, `widget` counts as at least `width` wide: a text or title
    /// that changes at every click then leaves the lines, and the controls on them, where they
    /// are. The widget is still laid out at its own width.
    void setReserve(QWidget *widget, int width);
    /// The gap between two lines; the spacing between items when not set.
    void setLineSpacing(int spacing);
    /// The number of lines at the width last laid out.
    int lineCount() const { return m_lines; }

    void addItem(QLayoutItem *item) override;   // joins the leading group
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    struct Entry {
        QLayoutItem *item;
        bool trailing;
        int reserve = 0;
    };
    int gap() const;
    int lineGap() const;
    /// Lays the items out in `rect` (when `apply`) and returns the height that takes.
    int arrange(const QRect &rect, bool apply, int *lines = nullptr) const;

    QList<Entry> m_entries;
    int m_lineSpacing = -1;
    int m_lines = 1;
    mutable QPair<int, int> m_heightCache{-1, -1};   // width, height
};
