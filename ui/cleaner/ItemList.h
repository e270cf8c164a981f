#pragma once

#include "engine/CleanItem.h"
#include "ui/cleaner/ItemListModel.h"

#include <QListView>
#include <QUuid>

class QMenu;

/// A category's item rows: a list view over ItemListModel whose delegate paints each row, so
/// ten thousand items open and scroll without a widget per item. A click toggles a row; its
/// context menu shows the item in the file manager or marks it never to be touched.
class ItemList final : public QListView
{
    Q_OBJECT
public:
    explicit ItemList(QWidget *parent = nullptr);

    ItemListModel *itemModel() const { return m_model; }
    void setItems(QList<CleanItem> items) { m_model->setItems(std::move(items)); }
    const QList<CleanItem> &items() const { return m_model->items(); }

    /// Whether the context menu offers "never touch" (the category page always does).
    void setExcludable(bool excludable) { m_excludable = excludable; }
    bool excludable() const { return m_excludable; }

    /// The context menu of a row, parented to `parent`; its actions are named "reveal" and
    /// "exclude". The menu captures the item, so it stays right if the list changes meanwhile.
    QMenu *menuFor(int row, QWidget *parent);
    /// The drawn rectangle of a row, in viewport coordinates (the gap below it excluded).
    QRect rowRect(int row) const;
    /// The row under the pointer, or -1.
    int hoveredRow() const { return m_hover; }
    /// The row drawn with the focus ring, or -1: the current row while the list has the focus
    /// from the keyboard.
    int focusedRow() const;

signals:
    void toggleRequested(const QUuid &id);
    void excludeRequested(const QString &path);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    int rowAt(const QPoint &pos) const;
    void setHover(int row);
    void setKeyboardFocus(bool keyboard);

    ItemListModel *m_model;
    bool m_excludable = true;
    int m_hover = -1;
    int m_pressed = -1;
    bool m_keyboardFocus = false;
};
