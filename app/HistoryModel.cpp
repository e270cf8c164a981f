/*
 * Turns the recorded clean entries into everything the history page shows: range chips, the day
 * list, the chart and its value axis, and the Malay texts. HistoryModel stores only the entries,
 * the range, the picked day and the open panels. Every derived value is worked out again on each
 * call from Clock::now() and the current system zone, so a change of clock or zone shows on the
 * next read without a refresh. Range filtering goes through HistoryRanges::cutoff, day grouping
 * through History::byDay, and byte sums saturate rather than overflow.
 */
#include "app/HistoryModel.h"

#include "engine/ByteFormat.h"
#include "engine/Clock.h"
#include "engine/DateText.h"
#include "engine/Saturating.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The local zone as it is now: a user who travels sees today's days, not the launch's.
QTimeZone localZone()
{
    return QTimeZone::systemTimeZone();
}

// Saturating addition, so days whose sum passes the 64-bit range give the largest value instead of
// a negative total.
qint64 sumFreed(const QList<DaySummary> &days)
{
    qint64 sum = 0;
    for (const DaySummary &d : days)
        sum = Saturating::addBytes(sum, d.freed());
    return sum;
}

} // namespace

namespace HistoryRanges {

QList<HistoryRange> all()
{
    // fromDays searches this list, so a range left out here can never be found by its day count.
    return {HistoryRange::D7, HistoryRange::D30, HistoryRange::D90, HistoryRange::All};
}

std::optional<HistoryRange> fromDays(int days)
{
    // The enum values are the day counts: 0 gives All, and 14 matches nothing.
    for (HistoryRange r : all())
        if (int(r) == days)
            return r;
    return std::nullopt;
}

QString label(HistoryRange range)
{
    switch (range) {
    case HistoryRange::D7:
        return u"7 hari"_s;
    case HistoryRange::D30:
        return u"30 hari"_s;
    case HistoryRange::D90:
        return u"90 hari"_s;
    case HistoryRange::All:
        break;
    }
    // All leaves the switch and lands here, and so does any value outside the enum.
    return u"Semua"_s;
}

std::optional<QDateTime> cutoff(HistoryRange range, const QDateTime &now, const QTimeZone &zone)
{
    if (range == HistoryRange::All)
        return std::nullopt;
    // Calendar days, not 86 400-second steps: a day with a daylight-saving change is 23 or 25
    // hours long, and the range must still start at a midnight.
    const QDate first = now.toTimeZone(zone).date().addDays(-(int(range) - 1));
    return first.startOfDay(zone);
}

}

QList<qint64> ChartScale::marks() const
{
    QList<qint64> out;
    // Marks run from 0 up to and including top. The check after each append stops the loop before
    // m + step could pass the 64-bit maximum, so a top near that limit cannot wrap to a negative m
    // and loop forever.
    for (qint64 m = 0; m <= top; m += step) {
        out.append(m);
        if (m > Saturating::max - step)
            break;
    }
    return out;
}

QString ChartScale::label(qint64 mark) const
{
    return QString::number(mark) + u' ' + unitName;
}

ChartScale ChartScale::forLargest(qint64 largestBytes)
{
    struct Unit {
        qint64 bytes;
        const char16_t *name;
    };
    static constexpr Unit kUnits[] = {{1'000'000'000, u"GB"}, {1'000'000, u"MB"}, {1'000, u"KB"}};
    // Negative input is taken as 0.
    const qint64 largest = std::max<qint64>(largestBytes, 0);
    // A chart of empty days keeps the gigabytes of its title.
    const Unit *unit = largest == 0 ? &kUnits[0] : &kUnits[std::size(kUnits) - 1];
    // The units are listed from largest to smallest, so the first one reached wins; 250,000,000
    // bytes stops at MB.
    for (const Unit &u : kUnits) {
        if (largest >= u.bytes) {
            unit = &u;
            break;
        }
    }
    ChartScale s;
    s.unit = unit->bytes;
    s.unitName = QString::fromUtf16(unit->name);
    // About four marks, at 1, 2 or 5 times a power of ten, never below one whole unit: every
    // mark is then a whole number of the unit and its label is exact.
    const double inUnits = std::max(double(largest) / double(unit->bytes), 1.0);
    const double rough = inUnits / 4;
    // For an empty chart, inUnits is 1, rough is 0.25 and magnitude is 0.1. The loop then picks a
    // step of 0.5, which llround makes 1, for a top of 1.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * magnitude;
    for (double f : {1.0, 2.0, 5.0}) {
        if (f * magnitude >= rough) {
            step = f * magnitude;
            break;
        }
    }
    // The floor of 1 keeps a step below one unit from rounding to 0, which would stop marks() from
    // ever moving.
    s.step = std::max<qint64>(1, qint64(std::llround(step)));
    const double marks = std::ceil(inUnits / double(s.step));
    s.top = Saturating::mul(s.step, std::max<qint64>(1, qint64(marks)));
    return s;
}

HistoryModel::HistoryModel(HistoryRange range)
    : m_range(range)
{
}

QDate HistoryModel::today() const
{
    // Today in the zone current at this call, so a day boundary or a move to another zone is seen
    // at once.
    return Clock::now().toTimeZone(localZone()).date();
}

void HistoryModel::reload(QList<HistoryEntry> entries)
{
    m_entries = std::move(entries);
    // byDay returns the newest day first, so its first summary is the panel to open. The set is
    // replaced rather than added to.
    if (m_firstLoad && !m_entries.isEmpty()) {
        const QList<DaySummary> grouped = History::byDay(m_entries, localZone());
        m_expanded = {grouped.constFirst().day};
    }
    // This is cleared even when no entries came, so an empty first load means no later reload
    // opens a panel.
    m_firstLoad = false;
}

void HistoryModel::chooseRange(HistoryRange range)
{
    // Dropping the pick first makes the chip show as selected, since chipSelected requires no
    // picked day.
    m_picked.reset();
    m_range = range;
}

void HistoryModel::pickDay(const QDate &day)
{
    if (!day.isValid())
        return;
    // An invalid date leaves the earlier pick in place; a future day is taken as today.
    m_picked = std::min(day, today());
}

void HistoryModel::clearDay()
{
    m_picked.reset();
}

void HistoryModel::toggleDay(const QDate &day)
{
    // remove() returns false when the day was not open, and only then is it added.
    if (!m_expanded.remove(day))
        m_expanded.insert(day);
}

QList<HistoryEntry> HistoryModel::inRange() const
{
    const std::optional<QDateTime> from = HistoryRanges::cutoff(m_range, Clock::now(), localZone());
    if (!from)
        return m_entries;
    QList<HistoryEntry> out;
    for (const HistoryEntry &e : m_entries)
        if (e.date >= *from)
            out.append(e);
    return out;
}

QList<DaySummary> HistoryModel::days() const
{
    const QTimeZone zone = localZone();
    if (!m_picked)
        return History::byDay(inRange(), zone);
    // A picked day ignores the range and searches every entry, matching on the local calendar
    // date.
    QList<HistoryEntry> sameDay;
    for (const HistoryEntry &e : m_entries)
        if (e.date.toTimeZone(zone).date() == *m_picked)
            sameDay.append(e);
    return History::byDay(sameDay, zone);
}

qint64 HistoryModel::total() const
{
    return sumFreed(days());
}

bool HistoryModel::showsChart() const
{
    return !m_picked && m_range != HistoryRange::All;
}

QList<ChartPoint> HistoryModel::chartDays() const
{
    if (m_range == HistoryRange::All)
        return {};
    const QTimeZone zone = localZone();
    const QDateTime now = Clock::now();
    QHash<QDate, qint64> freed;
    for (const DaySummary &d : History::byDay(inRange(), zone))
        freed.insert(d.day, d.freed());
    const QDate last = now.toTimeZone(zone).date();
    QList<ChartPoint> points;
    // Walks each calendar day from the cutoff's date to today, and days without a summary get 0.
    // For D30 that is 30 points.
    for (QDate d = HistoryRanges::cutoff(m_range, now, zone)->toTimeZone(zone).date(); d.isValid() && d <= last;
         d = d.addDays(1))
        points.append({d, freed.value(d, 0)});
    return points;
}

int HistoryModel::chipCount(HistoryRange range) const
{
    // Uses the same cutoff as inRange(), but for the chip's own range, and ignores any picked day.
    const std::optional<QDateTime> from = HistoryRanges::cutoff(range, Clock::now(), localZone());
    if (!from)
        return int(m_entries.size());
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [&](const HistoryEntry &e) { return e.date >= *from; }));
}

QDate HistoryModel::pickerValue() const
{
    return m_picked.value_or(today());
}

QDate HistoryModel::latestDay() const
{
    return today();
}

std::optional<QString> HistoryModel::headerValue() const
{
    // Absent only when there are no entries at all; a range with no entries still shows a
    // formatted zero.
    if (m_entries.isEmpty())
        return std::nullopt;
    return formatBytes(total());
}

std::optional<QString> HistoryModel::headerNote() const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    if (m_picked)
        return u"pada tarikh dipilih"_s;
    // "Semua" reads "semua" inside the sentence; the day counts stay as they are.
    const QString range = m_range == HistoryRange::All ? u"semua"_s : HistoryRanges::label(m_range);
    return u"dibebaskan dalam "_s + range;
}

QString HistoryModel::pickedSummary() const
{
    if (!m_picked)
        return {};
    const QString title = dayTitle(m_picked->startOfDay(localZone()));
    const qint64 freed = total();
    // A picked day with no entries, or only entries that freed nothing, gets the "no clean-up"
    // sentence.
    if (freed < 1)
        return u"Tiada clean-up pada "_s + title;
    return formatBytes(freed) + u" dipadam pada "_s + title;
}

QList<HistoryEntry> HistoryModel::panelEntries(const DaySummary &day)
{
    QList<HistoryEntry> out = day.entries;
    // A stable sort keeps entries with equal times in the order the summary gave them.
    std::stable_sort(out.begin(), out.end(), [](const HistoryEntry &a, const HistoryEntry &b) { return a.date > b.date; });
    return out;
}

QString HistoryModel::dayCounts(const DaySummary &day)
{
    return QString::number(day.entries.size()) + u" tindakan · "_s + QString::number(day.count()) + u" item"_s;
}

QString HistoryModel::entryCount(const HistoryEntry &entry)
{
    const QString count = QString::number(entry.count) + u" item"_s;
    // The entry's figure is what left the disk; what only went to the Trash is said beside it.
    if (entry.trashed > 0)
        return count + u" · "_s + formatBytes(entry.trashed) + u" ke Trash"_s;
    return count;
}

QString HistoryModel::entryTime(const HistoryEntry &entry)
{
    return entry.date.toTimeZone(localZone()).toString(u"HH:mm"_s);
}

EntryItems HistoryModel::entryItems(const HistoryEntry &entry)
{
    EntryItems out;
    // A missing list and an empty one both count as an old record with no item details, and
    // nothing is listed.
    if (!entry.items || entry.items->isEmpty()) {
        out.closing = u"Rekod lama: butiran item tak disimpan."_s;
        return out;
    }
    QList<HistoryItem> sorted = *entry.items;
    std::stable_sort(sorted.begin(), sorted.end(), [](const HistoryItem &a, const HistoryItem &b) { return a.size > b.size; });
    // Example: 45 items keep the 40 largest and close with "dan 5 lagi".
    if (sorted.size() > itemsShown) {
        out.closing = u"dan "_s + QString::number(sorted.size() - itemsShown) + u" lagi"_s;
        sorted.resize(itemsShown);
    }
    out.shown = std::move(sorted);
    return out;
}
