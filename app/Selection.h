#pragma once

#include <QHashFunctions>
#include <QString>

/// The section the main window shows: a fixed page, or the page of one category.
struct Selection {
    enum Kind { Overview, Worktrees, Builds, Dev, Simulators, Settings, History, Category };
    Kind kind = Overview;
    QString categoryId;   // Category only

    static Selection category(QString id) { return {Category, std::move(id)}; }
    friend bool operator==(const Selection &l, const Selection &r)
    {
        return l.kind == r.kind && (l.kind != Category || l.categoryId == r.categoryId);
    }
};
inline size_t qHash(const Selection &s, size_t seed = 0)
{
    return s.kind == Selection::Category ? qHashMulti(seed, int(s.kind), s.categoryId) : qHashMulti(seed, int(s.kind));
}
