#include "ui/history/HistoryPage.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "engine/ByteFormat.h"
#include "engine/DateText.h"
#include "engine/Lang.h"
#include "engine/Saturating.h"
#include "ui/Pages.h"
#include "ui/history/HistoryChart.h"
#include "ui/history/HistoryDayList.h"
#include "ui/kit/BarLayout.h"
#include "ui/kit/CentredColumn.h"
#include "ui/kit/FilterChip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyph.h"
#include "ui/kit/MessageBlock.h"
#include "ui/kit/PageScroll.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kSide = 32;

// The calendar refuses the days after its latest one but draws them like any other: draw the
// ones on the shown month's page in the disabled text colour, so they read as unavailable.
void dimDaysAfterLatest(QCalendarWidget *calendar)
{
    calendar->setDateTextFormat(QDate(), QTextCharFormat());   // forgets earlier marks
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    QTextCharFormat unavailable;
    unavailable.setForeground(calendar->palette().brush(QPalette::Disabled, QPalette::Text));
    // A page shows at most six weeks, starting in the week before the month's first day.
    for (QDate day = std::max(calendar->maximumDate().addDays(1), first.addDays(-7)); day <= first.addDays(42);
         day = day.addDays(1))
        calendar->setDateTextFormat(day, unavailable);
}
}

HistoryPage::HistoryPage(const PageEnv &env, QWidget *parent)
    : QWidget(parent)
    , m_history(env.history)
    , m_reload(this, [this] { reload(); })
{
    setObjectName(u"historyPage"_s);
    m_header = new SectionHeader(u"clock.arrow.circlepath"_s, u"History"_s, u"Apa yang di-clean, bila, dan berapa GB."_s,
                                 Palette::themeGlow(Theme::overview()), std::nullopt, std::nullopt, this);
    m_header->setObjectName(u"historyHeader"_s);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(u"historyStack"_s);
    m_loading = new QWidget(m_stack);
    m_loading->setObjectName(u"historyLoading"_s);
    centredColumn(m_loading, 0)->addWidget(new Spinner(Spinner::Large, m_loading), 0, Qt::AlignHCenter);
    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(u"historyEmpty"_s);
    centredColumn(m_empty, 0)
        ->addWidget(new MessageBlock(u"clock"_s, u"Belum ada history"_s,
                                     u"Setiap clean-up, buang worktree dan tindakan simulator akan direkod di sini."_s,
                                     m_empty),
                    0, Qt::AlignHCenter);
    m_main = new QWidget(m_stack);
    m_main->setObjectName(u"historyMain"_s);
    auto *main = new QVBoxLayout(m_main);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(buildControls());
    main->addWidget(buildBody(), 1);
    for (QWidget *w : {m_loading, m_empty, m_main})
        m_stack->addWidget(w);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_stack, 1);

    // Clean-ups, worktree removals and simulator actions all reach the log; a clean-up's end
    // also moves the state's flags, which the log has seen by the time the queued reload runs.
    connect(&m_history, &HistoryLog::historyChanged, this, [this] { m_reload.request(); });
    connect(&env.state, &AppState::cleaningChanged, this, [this] { m_reload.request(); });
    connect(&env.state, &AppState::cleanResultChanged, this, [this] { m_reload.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, &HistoryPage::refresh);

    reload();
}

// The range chips, and the date controls at the right while both fit on one line; on a narrower
// page the date controls take a line of their own, so nothing is pushed out of it.
QWidget *HistoryPage::buildControls()
{
    auto *bar = new QWidget(m_main);
    bar->setObjectName(u"historyControls"_s);
    auto *layout = new BarLayout(bar);
    layout->setContentsMargins(kSide, 0, kSide, 12);
    layout->setSpacing(8);
    for (HistoryRange range : HistoryRanges::all()) {
        auto *chip = new FilterChip(HistoryRanges::label(range), 0, false, bar);
        chip->setObjectName(u"range-"_s + QString::number(int(range)));
        connect(chip, &QAbstractButton::clicked, this, [this, range] { change([range](HistoryModel &m) { m.chooseRange(range); }); });
        layout->addLeading(chip);
        m_chips.append(chip);
    }

    // The pill comes first and keeps its place while hidden: showing it moves neither the date
    // field nor the chips (it is taller than they are).
    m_clearDay = new PillButton(u"Semua tarikh"_s, u"xmark"_s, false, Palette::pillTint, bar);
    m_clearDay->setObjectName(u"clearDay"_s);
    QSizePolicy keep = m_clearDay->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_clearDay->setSizePolicy(keep);
    connect(m_clearDay, &QAbstractButton::clicked, this, [this] { change([](HistoryModel &m) { m.clearDay(); }); });
    layout->addTrailing(m_clearDay);

    layout->addTrailing(textLabel(u"Tarikh tertentu"_s, Fonts::system(12.5), 0.7, bar));
    m_picker = new QDateEdit(bar);
    m_picker->setObjectName(u"dayPicker"_s);
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(u"d MMM yyyy"_s);
    m_picker->setFont(Fonts::system(12.5));
    const auto pick = [this](const QDate &day) { change([day](HistoryModel &m) { m.pickDay(day); }); };
    connect(m_picker, &QDateEdit::dateChanged, this, pick);
    // Choosing the day already shown (today, before any day is picked) changes no date.
    connect(m_picker->calendarWidget(), &QCalendarWidget::clicked, this, pick);
    connect(m_picker->calendarWidget(), &QCalendarWidget::currentPageChanged, this,
            [this] { dimDaysAfterLatest(m_picker->calendarWidget()); });
    layout->addTrailing(m_picker);
    return bar;
}

QWidget *HistoryPage::buildBody()
{
    auto *content = new QWidget;
    content->setObjectName(u"historyContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kSide, 0, kSide, 24);
    column->setSpacing(14);

    m_chartPanel = new Panel(content);
    m_chartPanel->setObjectName(u"chartPanel"_s);
    m_chartPanel->content()->setSpacing(8);
    m_chartPanel->addWidget(textLabel(u"GB dibebaskan setiap hari"_s, Fonts::system(15, QFont::DemiBold), 1.0, m_chartPanel));
    m_chart = new HistoryChart(m_chartPanel);
    m_chartPanel->addWidget(m_chart);
    column->addWidget(m_chartPanel);

    m_summaryPanel = new Panel(content);
    m_summaryPanel->setObjectName(u"pickedSummary"_s);
    auto *summary = new QHBoxLayout;
    summary->setSpacing(12);
    summary->addWidget(new Glyph(u"calendar"_s, 20, 1.0, m_summaryPanel));
    m_summary = textLabel(Fonts::system(15, QFont::DemiBold), 1.0, m_summaryPanel);
    m_summary->setObjectName(u"pickedSummaryText"_s);
    m_summary->setWordWrap(true);
    summary->addWidget(m_summary, 1);
    m_summaryPanel->addLayout(summary);
    column->addWidget(m_summaryPanel);

    m_days = new HistoryDayList(content);
    connect(m_days, &HistoryDayList::dayToggled, this,
            [this](const QDate &day) { change([day](HistoryModel &m) { m.toggleDay(day); }, false); });
    column->addWidget(m_days);
    column->addStretch(1);

    m_scroll = pageScroll(content, m_main);
    m_scroll->setObjectName(u"historyScroll"_s);
    return m_scroll;
}

void HistoryPage::reload()
{
    // Until the log has read the file, a few fresh appends are not the history: wait for it.
    if (!m_history.loaded())
        return refresh();
    m_model.reload(m_history.entries());
    refresh();
}

void HistoryPage::change(const std::function<void(HistoryModel &)> &action, bool toTop)
{
    action(m_model);
    refresh();
    // Another range or day is another list: it starts at its top, where its summary is.
    if (toTop)
        m_scroll->verticalScrollBar()->setValue(0);
}

void HistoryPage::refresh()
{
    const QList<DaySummary> days = m_model.days();
    qint64 total = 0;
    for (const DaySummary &d : days)
        total = Saturating::addBytes(total, d.freed());
    const bool any = !m_model.entries().isEmpty();
    m_header->setTrailing(any ? std::optional(formatBytes(total)) : std::nullopt, m_model.headerNote());

    if (m_model.firstLoad()) {
        m_stack->setCurrentWidget(m_loading);
    } else if (!any) {
        m_stack->setCurrentWidget(m_empty);
    } else {
        m_stack->setCurrentWidget(m_main);
        const QList<HistoryRange> ranges = HistoryRanges::all();
        for (qsizetype i = 0; i < ranges.size(); ++i) {
            m_chips.at(i)->setCount(m_model.chipCount(ranges.at(i)));
            m_chips.at(i)->setSelected(m_model.chipSelected(ranges.at(i)));
        }
        {
            const QSignalBlocker quiet(m_picker);
            // Month and day names in the interface language, as the day titles below them.
            const QLocale locale = interfaceLocale();
            if (m_picker->locale() != locale) {
                m_picker->setLocale(locale);
                m_picker->calendarWidget()->setLocale(locale);
                m_picker->calendarWidget()->setFirstDayOfWeek(locale.firstDayOfWeek());
            }
            m_picker->setMaximumDate(m_model.latestDay());
            m_picker->setDate(m_model.pickerValue());
            dimDaysAfterLatest(m_picker->calendarWidget());
        }
        m_clearDay->setVisible(m_model.picked().has_value());

        m_chartPanel->setVisible(m_model.showsChart());
        if (m_model.showsChart())
            m_chart->setPoints(m_model.chartDays());
        m_summaryPanel->setVisible(m_model.picked().has_value());
        m_summary->setText(Tr::text(m_model.pickedSummary()));
        QList<bool> open;
        open.reserve(days.size());
        for (const DaySummary &d : days)
            open.append(m_model.isOpen(d.day));
        m_days->setDays(days, open);
    }
    emit refreshed();
}
