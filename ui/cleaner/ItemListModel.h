#pragma once

#include "engine/CleanItem.h"

#include <QAbstractListModel>

/// The items a category page shows, in the page's order. Replacing the list keeps the view's
/// place: the same items redraw in place, removed items leave their rows, anything else resets.
class ItemListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, PathRole };

    explicit ItemListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<CleanItem> &items() const { return m_items; }
    const CleanItem &item(int row) const { return m_items.at(row); }
    void setItems(QList<CleanItem> items);

private:
    QList<CleanItem> m_items;
};
