/*
 * Runs the engine self-check: five check groups, in the order CoreChecks.h lists them, record
 * their results in one shared Checks object and work in one shared scratch folder, and the
 * combined verdict becomes the return value. The exclusions group adds, repeats and removes one
 * path, and tests matching of the same path, a child, a parent and a name with the same prefix.
 * The history group records entries through History and writes two more straight into its file. It
 * then tests totals, newest-first order, grouping by day, day totals and the decoding of older
 * records.
 */
#include "devmodes/CoreSelfTest.h"

#include "app/HistoryModel.h"
#include "devmodes/CoreChecks.h"
#include "engine/Clock.h"
#include "engine/Exclusions.h"
#include "engine/History.h"
#include "engine/Prefs.h"
#include "engine/Store.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;
using namespace SelfCheck;

namespace CoreChecks {

// `stored` reads the saved exclusion list straight from the preferences, apart from what
// isExcluded answers.
void exclusions(Checks &checks, const Scratch &scratch)
{
    const QString keep = scratch(u"keep"_s);
    const auto stored = [] { return Prefs::get(Prefs::exclusions); };

    Exclusions::add(keep);
    checks.check(u"kecualian: laluan sama"_s, Exclusions::isExcluded(keep));
    // The check expects a child path under an excluded folder to count as excluded.
    checks.check(u"kecualian: anak folder"_s, Exclusions::isExcluded(keep + u"/sub/file"_s));
    // A parent that contains the excluded folder counts as excluded too, while "keeper", which
    // only shares the prefix "keep", must not.
    checks.check(u"kecualian: induk yang mengandungi folder dikecualikan"_s, Exclusions::isExcluded(scratch.root()));
    checks.check(u"kecualian: nama berawalan sama tak terkena"_s, !Exclusions::isExcluded(scratch(u"keeper"_s)));
    // Adding the same path again must leave a single stored entry.
    Exclusions::add(keep);
    checks.check(u"kecualian: tiada pendua"_s, stored().size() == 1);
    Exclusions::remove(keep);
    checks.check(u"kecualian: dibuang semula"_s, stored().isEmpty() && !Exclusions::isExcluded(keep));
}

void history(Checks &checks, const Scratch &)
{
    History::record(5000, 2, u"ujian a"_s, std::nullopt);
    // The check expects this record, whose count is 0, to be left out: 5000 + 3000 = 8000 freed
    // over two entries.
    History::record(7000, 0, u"tak direkod"_s, std::nullopt);
    History::record(3000, 1, u"ujian b"_s, std::nullopt);
    checks.check(u"history: jumlah dan kiraan betul"_s, History::totalFreed() == 8000 && History::all().size() == 2);
    const QList<HistoryEntry> recorded = History::all();
    // "ujian b" was recorded last, and newest first puts it at the head.
    checks.check(u"history: terbaru dahulu"_s, !recorded.isEmpty() && recorded.first().note == u"ujian b"_s);

    // Two clean-ups on one day two days ago, written straight into the file.
    const QDate today = Clock::now().toLocalTime().date();
    const QDateTime twoDaysAgo = today.addDays(-2).startOfDay();
    const QDateTime at = twoDaysAgo.addSecs(39600);   // 11:00 that day
    const QString file = QString::fromUtf16(History::fileName);
    QList<HistoryEntry> entries;
    // Entries already in the file are kept, so the two new ones are added to them rather than
    // written over them.
    if (const std::optional<QJsonDocument> doc = Store::load(file))
        entries = History::fromJson(*doc).value_or(QList<HistoryEntry>());
    // Together with the next entry this makes the day's totals: 4 000 000 000 + 2 000 000 000 = 6
    // 000 000 000 freed, and 2 + 1 = 3 items.
    entries.append({QUuid::createUuid(), at.toUTC(), 4'000'000'000, 2, u"Cleaner"_s,
                    QList<HistoryItem>{{u"DerivedData"_s, u"Xcode"_s, u"Dipadam terus"_s, 3'000'000'000},
                                       {u"Log aplikasi"_s, u"Sampah sistem"_s, u"Dipadam terus"_s, 1'000'000'000}}});
    entries.append({QUuid::createUuid(), at.addSecs(3600).toUTC(), 2'000'000'000, 1, u"Worktree"_s, std::nullopt});
    Store::save(History::toJson(entries), file);

    const QList<DaySummary> days = History::byDay(History::all());
    // The summaries are matched on this date, taken from `at` in local time.
    const QDate day = at.toLocalTime().date();
    const auto found = std::find_if(days.cbegin(), days.cend(), [&](const DaySummary &d) { return d.day == day; });
    checks.check(u"history harian: dua tindakan sehari dikumpul"_s,
                 found != days.cend() && found->entries.size() == 2 && found->freed() == 6'000'000'000 && found->count() == 3);
    checks.check(u"history harian: hari terbaru dahulu"_s, days.size() >= 2 && days.first().day > days.last().day);
    // 3 456 000 s is 40 days back; nothing was written on that date, so its total must be 0.
    const QDate fortyDaysBack = Clock::now().addSecs(-3'456'000).toLocalTime().date();
    checks.check(u"history harian: jumlah GB pada tarikh tertentu"_s,
                 History::freed(day) == 6'000'000'000 && History::freed(fortyDaysBack) == 0);
    const QList<HistoryEntry> all = History::all();
    // Of the entries written here, only the Cleaner entry carries two items.
    const auto withItems = std::find_if(all.cbegin(), all.cend(), [](const HistoryEntry &e) { return e.items && e.items->size() == 2; });
    checks.check(u"history harian: butiran item disimpan"_s,
                 withItems != all.cend() && withItems->items->first().name == u"DerivedData"_s
                     && withItems->items->last().size == 1'000'000'000);

    // A record written before entries had items.
    const QByteArray old = R"([{"id":"7F1B8E0B-1111-4222-8333-444455556666","date":"2026-01-02T03:04:05Z","freed":99,"count":1,"note":"lama"}])";
    // The record has no items key; it must still decode, with no items and its freed value intact.
    const std::optional<QList<HistoryEntry>> decoded = History::fromJson(QJsonDocument::fromJson(old));
    checks.check(u"history: rekod lama tanpa item masih boleh dibaca"_s,
                 decoded && decoded->size() == 1 && !decoded->first().items && decoded->first().freed == 99);

    const QDateTime now = Clock::now();
    const std::optional<QDateTime> cutoff = HistoryRanges::cutoff(HistoryRange::D7, now);
    // A 7-day range must start at local midnight six days before today, so today is the seventh
    // day; the All range has no cutoff at all.
    const QDateTime sixDaysAgo = now.toLocalTime().date().addDays(-6).startOfDay();
    checks.check(u"history: julat 7 hari bermula 6 hari lalu"_s,
                 cutoff && sixDaysAgo.isValid() && *cutoff == sixDaysAgo && !HistoryRanges::cutoff(HistoryRange::All, now));
}

}

namespace CoreSelfTest {

// Arguments are ignored. The scratch folder lives in an inner scope, so finish() and the scope's
// end both come before the verdict is taken.
int run(const QStringList &)
{
    Checks checks;
    {
        Scratch scratch(u"tidra-coretest-"_s);
        CoreChecks::exclusions(checks, scratch);
        CoreChecks::history(checks, scratch);
        CoreChecks::items(checks, scratch);
        CoreChecks::appState(checks, scratch);
        CoreChecks::updatesAndSimulators(checks, scratch);
        scratch.finish();
    }
    return checks.verdict();
}

}
