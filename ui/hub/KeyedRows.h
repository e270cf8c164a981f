#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVBoxLayout>

/// Keeps one widget per item in `layout`, from position `first` on, in the order of `items`. A
/// widget whose key is still listed is kept across calls and only moved when the order changed;
/// a new key gets a widget from `make`; a key no longer listed loses its widget. `update` brings each kept or new widget up to its item.
/// `rows` holds the widgets by key between calls.
template <typename Row, typename Item, typename Key, typename Make, typename Update>
void syncKeyedRows(QVBoxLayout *layout, int first, QHash<QString, Row *> &rows, const QList<Item> &items, Key key,
                   Make make, Update update)
{
    QHash<QString, Row *> previous;
    previous.swap(rows);
    QList<Row *> order;
    order.reserve(items.size());
    for (const Item &item : items) {
        const QString id = key(item);
        Row *row = previous.take(id);
        if (!row)
            row = make();
        update(row, item);
        rows.insert(id, row);
        order.append(row);
    }
    for (Row *gone : std::as_const(previous)) {
        layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        Row *row = order.at(i);
        const int at = first + int(i);
        if (layout->indexOf(row) != at) {
            layout->removeWidget(row);
            layout->insertWidget(at, row);
        }
        row->show();
    }
}
