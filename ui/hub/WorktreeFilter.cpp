/*
 * Turns the hub's worktree list into what the worktree page shows: chip titles and counts, the
 * repository choices, the filtered and ordered rows, the bulk-removal set and its button title,
 * and each row's detail line. Each function works only from the list it is given, so the page can
 * call them all again on every refresh. settled drives the rest. needsAttention is its negation.
 * The Merged and Open chips split the settled worktrees by merged. removable narrows settled by
 * git's refusal and the exclusion list, and bulk keeps the merged removable ones.
 */
#include "ui/hub/WorktreeFilter.h"

#include "engine/ByteFormat.h"
#include "engine/Exclusions.h"
#include "engine/Saturating.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace WorktreeFilter {

namespace {
// This is the chip order. buildFilterBar creates the chips in it, and refresh reads all()[i] for
// chip i, so changing the order here moves both together.
constexpr WTFilter s_all[] = {WTFilter::All, WTFilter::Attention, WTFilter::Merged, WTFilter::Open};
}

std::span<const WTFilter> all()
{
    return s_all;
}

QString title(WTFilter filter)
{
    switch (filter) {
    case WTFilter::All:
        return u"Semua"_s;
    case WTFilter::Attention:
        return u"Perlu perhatian"_s;
    case WTFilter::Merged:
        return u"Dah merge"_s;
    case WTFilter::Open:
        return u"Belum merge"_s;
    }
    // Reached only for a value outside the four enumerators, such as one cast from an int; the
    // title is then empty.
    return {};
}

// The same rule as the hub's attention count, so the chip and the sidebar badge agree.
bool settled(const WorktreeInfo &wt)
{
    return wt.settled();
}

bool removable(const WorktreeInfo &wt)
{
    // Asks Exclusions on every call, so a change to the exclusion list shows up on the next call;
    // nothing here keeps the answer.
    return settled(wt) && !wt.removalRefused() && !Exclusions::isExcluded(wt.path);
}

bool needsAttention(const WorktreeInfo &wt)
{
    return !settled(wt);
}

// Attention, Merged and Open split every worktree with no overlap. An unsettled one passes only
// Attention, and a settled one passes exactly one of Merged or Open. So those three counts add up
// to the All count.
bool passes(WTFilter filter, const WorktreeInfo &wt)
{
    switch (filter) {
    case WTFilter::All:
        return true;
    case WTFilter::Attention:
        return needsAttention(wt);
    case WTFilter::Merged:
        return settled(wt) && wt.merged;
    case WTFilter::Open:
        return settled(wt) && !wt.merged;
    }
    return false;
}

int count(const QList<WorktreeInfo> &worktrees, WTFilter filter)
{
    // The same predicate that shown uses, but over the whole list and with no repository choice.
    return int(std::count_if(worktrees.cbegin(), worktrees.cend(), [filter](const WorktreeInfo &wt) { return passes(filter, wt); }));
}

QStringList repos(const QList<WorktreeInfo> &worktrees)
{
    QStringList names;
    for (const WorktreeInfo &wt : worktrees)
        names.append(wt.repoName);
    std::sort(names.begin(), names.end());   // QString's operator<: by character code
    // std::unique drops only adjacent duplicates, so it needs the sort just before. For example,
    // [b, a, b] sorts to [a, b, b] and is left as [a, b].
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Prepended after sorting and deduplicating, so it comes first however it compares with the
    // names.
    names.prepend(allRepos.toString());
    return names;
}

QList<WorktreeInfo> shown(const QList<WorktreeInfo> &worktrees, WTFilter filter, const QString &repo)
{
    QList<WorktreeInfo> kept;
    // A repo argument equal to the allRepos text lets every repository through.
    const bool anyRepo = repo == allRepos;
    for (const WorktreeInfo &wt : worktrees)
        if (passes(filter, wt) && (anyRepo || wt.repoName == repo))
            kept.append(wt);
    // The sort is stable, so rows equal in attention and size keep the hub's order. For example,
    // three settled rows of sizes 5, unknown and 9 come out as 9, 5, unknown, because unknown
    // counts as 0. An unsettled row goes ahead of all three whatever its size.
    std::stable_sort(kept.begin(), kept.end(), [](const WorktreeInfo &a, const WorktreeInfo &b) {
        const bool attentionA = needsAttention(a), attentionB = needsAttention(b);
        if (attentionA != attentionB)
            return attentionA;
        return a.size.value_or(0) > b.size.value_or(0);
    });
    return kept;
}

// Keeps the order of shown. Under the Open or Attention chip the result is always empty, because
// neither lets through a row that is both merged and removable.
QList<WorktreeInfo> bulk(const QList<WorktreeInfo> &shown)
{
    QList<WorktreeInfo> out;
    for (const WorktreeInfo &wt : shown)
        if (removable(wt) && wt.merged)
            out.append(wt);
    return out;
}

bool sizesReady(const QList<WorktreeInfo> &worktrees)
{
    // An empty list is not ready, so a total appears only once there is something measured.
    return !worktrees.isEmpty()
        && std::all_of(worktrees.cbegin(), worktrees.cend(), [](const WorktreeInfo &wt) { return wt.size.has_value(); });
}

qint64 totalSize(const QList<WorktreeInfo> &worktrees)
{
    qint64 total = 0;
    // An unknown size adds 0. The sum goes through Saturating::addBytes rather than plain
    // addition.
    for (const WorktreeInfo &wt : worktrees)
        total = Saturating::addBytes(total, wt.size.value_or(0));
    return total;
}

// Example: repository "app", branch "fix", 2 uncommitted files and nothing unpushed gives "app ·
// fix · 2 fail belum commit". "dah merge" is the else of the unpushed part, so the two never
// appear together.
QString detail(const WorktreeInfo &wt)
{
    QStringList parts{wt.repoName};
    // git gives no branch for a folder that is no worktree; an empty part would show as "·  ·".
    if (!wt.branch.isEmpty())
        parts.append(wt.branch);
    if (!wt.valid)
        parts.append(u"bukan worktree git yang sah"_s);
    if (wt.dirty > 0)
        parts.append(QString::number(wt.dirty) + u" fail belum commit"_s);
    if (wt.hidden > 0)
        parts.append(QString::number(wt.hidden) + u" fail disorok daripada git"_s);
    if (wt.unpushed > 0)
        parts.append(QString::number(wt.unpushed) + u" commit belum push"_s);
    else if (wt.dirty <= 0 && wt.hidden <= 0 && wt.valid && wt.merged && !wt.submodule)
        parts.append(u"dah merge"_s);
    if (wt.submodule)
        parts.append(u"ada submodule, git enggan buang"_s);
    // Why a settled row offers no removal.
    if (wt.link)
        parts.append(u"folder ini pautan, tak disentuh"_s);
    if (wt.locked)
        parts.append(wt.locked->isEmpty() ? u"dikunci oleh git"_s : u"dikunci oleh git: "_s + *wt.locked);
    return parts.join(u" · "_s);
}

QString bulkTitle(const QList<WorktreeInfo> &shown, bool sizesReady)
{
    const QList<WorktreeInfo> bulk = WorktreeFilter::bulk(shown);
    // Example: three merged rows shown, none removable, gives "3 dah merge, tak boleh dibuang".
    // With one of them removable, it gives "Buang 1 yang dah merge".
    if (bulk.isEmpty()) {
        // Merged, but locked by git or marked never to be touched: listed, not removed.
        if (const int merged = count(shown, WTFilter::Merged); merged > 0)
            return QString::number(merged) + u" dah merge, tak boleh dibuang"_s;
        return u"Tiada yang dah merge"_s;
    }
    QString title = u"Buang "_s + QString::number(bulk.size()) + u" yang dah merge"_s;
    // sizesReady comes from the caller and covers the whole list, not just the bulk set.
    if (sizesReady)
        title += u" ("_s + formatBytes(totalSize(bulk)) + u')';
    return title;
}

}
