#pragma once

#include "engine/History.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>

/// The span of days the history page lists: the last 7, 30 or 90 calendar days, or everything.
/// The values are the ranges' day counts (0 for everything), in the order of the page's chips.
enum class HistoryRange : int { D7 = 7, D30 = 30, D90 = 90, All = 0 };

namespace HistoryRanges {
/// Every range in chip order.
QList<HistoryRange> all();
/// The range of a day count (7, 30, 90, or 0 for all); nothing for any other number.
std::optional<HistoryRange> fromDays(int days);
/// The chip's Malay label ("7 hari", ..., "Semua").
QString label(HistoryRange range);
/// The first instant the range covers: the start of the calendar day `days - 1` days before the
/// day holding `now`, counted in calendar days of `zone` (so a daylight-saving change inside the
/// range moves nothing); nothing for All.
std::optional<QDateTime> cutoff(HistoryRange range, const QDateTime &now,
                                const QTimeZone &zone = QTimeZone::systemTimeZone());
}

/// Bytes freed on one calendar day, a bar of the chart.
struct ChartPoint {
    QDate day;
    qint64 freed = 0;
    friend bool operator==(const ChartPoint &, const ChartPoint &) = default;
};

/// The chart's value axis: marks from 0 to `top` every `step`, all counted in `unit` bytes and
/// labelled with whole numbers of it. The unit is the largest of GB, MB and KB that the largest
/// bar reaches, so a chart of small days reads "200 MB" rather than "0 GB" on every mark.
struct ChartScale {
    qint64 unit = 1'000'000'000;
    QString unitName;   ///< "GB", "MB" or "KB"
    qint64 step = 1;    ///< in units
    qint64 top = 1;     ///< in units, a multiple of `step`
    /// The marks' values in units, from 0 up to `top`.
    QList<qint64> marks() const;
    /// "<n> GB" for a mark.
    QString label(qint64 mark) const;
    static ChartScale forLargest(qint64 largestBytes);
};

/// What an entry card lists of its items: at most 40, largest first, and the closing line for
/// the rest; or the older-record line when the entry kept no item details.
struct EntryItems {
    QList<HistoryItem> shown;
    QString closing;   ///< "dan <n> lagi", the older-record line, or empty
};

/// The history page without its widgets: the recorded entries as the last reload found them,
/// the chosen range, the picked day, the open day panels, and everything the page shows derived
/// from them. Calendar work uses the local time zone and Clock::now() at the moment of use.
/// Texts are Malay sources, composed whole for the translation table.
class HistoryModel
{
public:
    explicit HistoryModel(HistoryRange range = HistoryRange::D30);

    /// Takes the entries afresh (newest first). The first reload that finds any opens the
    /// newest day's panel; it is the only one that opens anything, found or not.
    void reload(QList<HistoryEntry> entries);
    bool firstLoad() const { return m_firstLoad; }

    const QList<HistoryEntry> &entries() const { return m_entries; }
    HistoryRange range() const { return m_range; }
    std::optional<QDate> picked() const { return m_picked; }
    const QSet<QDate> &expanded() const { return m_expanded; }

    // What the page's controls do.
    /// A range chip: no picked day, then that range.
    void chooseRange(HistoryRange range);
    /// A day from the date picker (never later than today; a later one is taken as today).
    void pickDay(const QDate &day);
    /// "Semua tarikh".
    void clearDay();
    /// A day header: opens a closed day, closes an open one.
    void toggleDay(const QDate &day);

    // Derived values.
    /// Entries inside the range, in the order of entries().
    QList<HistoryEntry> inRange() const;
    /// The days listed: the range's days, or the picked day alone (whatever the range), newest first.
    QList<DaySummary> days() const;
    /// Bytes freed over days(); stops at the largest 64-bit value.
    qint64 total() const;
    /// Whether the chart shows: a range of days and no picked day.
    bool showsChart() const;
    /// One point per day of the range, oldest first, days without entries at 0: exactly 7, 30 or
    /// 90 points; none for All.
    QList<ChartPoint> chartDays() const;
    /// Entries the range's chip counts (the picked day does not matter).
    int chipCount(HistoryRange range) const;
    bool chipSelected(HistoryRange range) const { return !m_picked && m_range == range; }
    /// Whether a day's panel is open: it is expanded, or a day is picked.
    bool isOpen(const QDate &day) const { return m_picked || m_expanded.contains(day); }
    /// The date picker's value (the picked day, else today) and its latest day (today).
    QDate pickerValue() const;
    QDate latestDay() const;

    // Texts.
    /// The header's figure, present while any entry exists.
    std::optional<QString> headerValue() const;
    /// "dibebaskan dalam 30 hari", or "pada tarikh dipilih" while a day is picked.
    std::optional<QString> headerNote() const;
    /// The picked day's summary; empty while no day is picked.
    QString pickedSummary() const;

    /// The entries of one day panel: newest first, equal times keeping their given order.
    static QList<HistoryEntry> panelEntries(const DaySummary &day);
    /// "<n> tindakan · <m> item".
    static QString dayCounts(const DaySummary &day);
    /// "<n> item", and "· <bytes> ke Trash" when the entry moved anything to the Trash.
    static QString entryCount(const HistoryEntry &entry);
    /// The entry's time, "HH:mm" in the local time zone.
    static QString entryTime(const HistoryEntry &entry);
    static EntryItems entryItems(const HistoryEntry &entry);
    static constexpr int itemsShown = 40;

private:
    QDate today() const;

    QList<HistoryEntry> m_entries;
    HistoryRange m_range;
    std::optional<QDate> m_picked;
    QSet<QDate> m_expanded;
    bool m_firstLoad = true;
};
