/*
 * Keeps the CleanItems of one list and replaces them in one of three ways, picked by comparing
 * item ids. When the ids and order are unchanged, every row gets dataChanged. When the new list is
 * the old one with items taken out, the missing runs are removed with row-removal signals.
 * Anything else resets the model. Only a reset drops the views' scroll position and current index.
 */
#include "ui/cleaner/ItemListModel.h"

#include "ui/kit/Tr.h"

#include <QSet>

namespace {

// Compares only ids, position by position; changed values inside an item still count as the same.
bool sameIds(const QList<CleanItem> &a, const QList<CleanItem> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i).id != b.at(i).id)
            return false;
    return true;
}

// Whether `after` is `before` with some items taken out and the rest in the same order.
bool onlyRemoved(const QList<CleanItem> &before, const QList<CleanItem> &after)
{
    // Equal sizes are settled by sameIds first, so only a shorter list can be a pure removal.
    if (after.size() >= before.size())
        return false;
    // A greedy subsequence walk: before A B C D, after A C matches A and C, so j reaches 2 and the
    // result is true; after C A never matches A after C, so it is false.
    qsizetype j = 0;
    for (qsizetype i = 0; i < before.size() && j < after.size(); ++i)
        if (before.at(i).id == after.at(j).id)
            ++j;
    return j == after.size();
}

}

ItemListModel::ItemListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const CleanItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return Tr::text(item.name);
    case Qt::ToolTipRole: return item.path;
    case IdRole: return item.id;
    case PathRole: return item.path;
    default: return {};
    }
}

void ItemListModel::setItems(QList<CleanItem> items)
{
    if (sameIds(m_items, items)) {
        m_items = std::move(items);
        if (!m_items.isEmpty())
            emit dataChanged(index(0), index(int(m_items.size()) - 1));
        return;
    }
    if (onlyRemoved(m_items, items)) {
        // Take the gone rows out one run at a time, from the end, so the rest keep their place.
        QSet<QUuid> kept;
        for (const CleanItem &item : items)
            kept.insert(item.id);
        // With A B C D E and kept {A, D}: E is removed as the run 4..4, then B C as the run 1..2.
        // Because the walk goes backwards, the indices still to visit never shift.
        for (int end = int(m_items.size()) - 1; end >= 0;) {
            if (kept.contains(m_items.at(end).id)) {
                --end;
                continue;
            }
            int start = end;
            while (start > 0 && !kept.contains(m_items.at(start - 1).id))
                --start;
            beginRemoveRows({}, start, end);
            m_items.remove(start, end - start + 1);
            endRemoveRows();
            end = start - 1;
        }
        m_items = std::move(items);   // same ids and order; takes the fresh values
        if (!m_items.isEmpty())
            emit dataChanged(index(0), index(int(m_items.size()) - 1));
        return;
    }
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}
