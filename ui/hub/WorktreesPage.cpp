/*
 * Builds the worktree page: a header with the total size and count, status chips with a repository
 * picker and rescan button, a stack showing loading, empty or the rows, and a bottom bar with the
 * hub's message and the bulk-removal button. The chip and repository choices are the page's own
 * state, and everything else is read from HubState. Hub and settings signals, chip clicks and
 * picker choices only request a refresh through m_refresh. refresh() then derives everything again
 * through WorktreeFilter. Removal goes through one confirmation at a time, held in m_confirm, and
 * the removal itself is left to HubState::remove.
 */
#include "ui/hub/WorktreesPage.h"

#include "engine/ByteFormat.h"
#include "engine/Exclusions.h"
#include "engine/Prefs.h"
#include "hub/HubState.h"
#include "platform/Opener.h"
#include "ui/hub/Confirmation.h"
#include "ui/hub/KeyedRows.h"
#include "ui/hub/PageStates.h"
#include "ui/hub/PickerButton.h"
#include "ui/hub/ScrollColumn.h"
#include "ui/hub/WorktreeRow.h"
#include "ui/kit/BarLayout.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/FilterChip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Opening.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/Shade.h"
#include "ui/kit/Tr.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kSide = 32;
constexpr int kPickerWidth = 170;
}

WorktreesPage::WorktreesPage(HubState &hub, QWidget *parent, WTFilter filter, const QString &repo)
    : QWidget(parent)
    , m_hub(hub)
    , m_filter(filter)
    , m_repo(repo)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"worktreesPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new SectionHeader(u"arrow.triangle.branch"_s, u"Worktree dan sesi"_s,
                                 u"Semua git worktree merentas projek kau, dengan status sebenar."_s,
                                 Palette::themeGlow(Theme::worktrees()), std::nullopt, std::nullopt, this);
    m_header->setObjectName(u"worktreesHeader"_s);
    layout->addWidget(m_header);
    layout->addWidget(buildFilterBar());
    layout->addWidget(buildContent(), 1);
    layout->addWidget(buildBottomBar());
    connectState();
    // Called directly rather than through m_refresh, so the page is filled before the constructor
    // returns.
    refresh();
}

// The four status chips, the repository picker and the rescan button.
QWidget *WorktreesPage::buildFilterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"filterBar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(kSide, 0, kSide, 12);
    row->setSpacing(8);
    // Chips are appended in all() order. refresh relies on m_chips[i] matching all()[i].
    for (WTFilter f : WorktreeFilter::all()) {
        auto *chip = new FilterChip(WorktreeFilter::title(f), 0, f == m_filter, bar);
        // Named by the enumerator's integer, for example chip:2 for Merged.
        chip->setObjectName(u"chip:"_s + QString::number(int(f)));
        connect(chip, &QAbstractButton::clicked, this, [this, f] { setFilter(f); });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    row->addStretch(1);
    m_picker = new PickerButton(kPickerWidth, bar);
    m_picker->setObjectName(u"repoPicker"_s);
    // A pick only stores the repository and requests a refresh. refresh resets the picker's
    // entries every time.
    connect(m_picker, &PickerButton::picked, this, &WorktreesPage::setRepo);
    row->addWidget(m_picker);
    m_rescan = new IconButton(u"arrow.clockwise"_s, u"Scan semula"_s, bar);
    m_rescan->setObjectName(u"rescan"_s);
    // refresh disables this button while the hub is loading, so a rescan cannot be asked for twice
    // at once.
    connect(m_rescan, &QAbstractButton::clicked, this, [this] { m_hub.loadWorktrees(); });
    row->addWidget(m_rescan);
    return bar;
}

// Loading, nothing in view, or the rows.
QWidget *WorktreesPage::buildContent()
{
    m_content = new QStackedWidget(this);
    m_content->setObjectName(u"content"_s);

    m_loadingPage = PageStates::loading(u"Membaca status git"_s, m_content);
    m_loadingPage->setObjectName(u"loading"_s);
    m_content->addWidget(m_loadingPage);

    m_emptyPage = PageStates::notice(u"Tiada worktree dalam paparan ini."_s, m_content);
    m_emptyPage->setObjectName(u"empty"_s);
    m_content->addWidget(m_emptyPage);

    auto *scroll = new ScrollColumn(8, m_content, 16);
    scroll->setObjectName(u"list"_s);
    // Rows go into the scroll column's layout, which syncRows keeps in step with m_shown.
    m_rowsLayout = scroll->column();
    m_listPage = scroll;
    m_content->addWidget(m_listPage);
    return m_content;
}

// The hub's last removal result and the bulk removal.
QWidget *WorktreesPage::buildBottomBar()
{
    auto *bar = new Shade(this);
    bar->setObjectName(u"bottomBar"_s);
    auto *layout = new BarLayout(bar);
    layout->setContentsMargins(kSide, 16, kSide, 16);
    layout->setSpacing(12);
    layout->setLineSpacing(10);
    m_message = new ClampedText(Fonts::system(12.5), Palette::white(0.85), 2, Qt::ElideRight, bar);
    m_message->setObjectName(u"message"_s);
    // Long errors take what the bar leaves beside the pill, not the width they would like.
    QSizePolicy policy = m_message->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    m_message->setSizePolicy(policy);
    layout->addLeading(m_message);
    // The starting title is bulkTitle's text for a list with nothing merged; the first refresh
    // replaces it.
    m_bulkButton = new PillButton(u"Tiada yang dah merge"_s, u"sparkles"_s, true, Palette::themeA(Theme::worktrees()), bar);
    m_bulkButton->setObjectName(u"bulkRemove"_s);
    connect(m_bulkButton, &QAbstractButton::clicked, this, &WorktreesPage::askRemoveBulk);
    layout->addTrailing(m_bulkButton);
    return bar;
}

void WorktreesPage::connectState()
{
    // All four hub signals lead to the same full refresh, because refresh reads every part of the
    // hub the page shows.
    auto later = [this] { m_refresh.request(); };
    connect(&m_hub, &HubState::worktreesChanged, this, later);
    connect(&m_hub, &HubState::loadingChanged, this, later);
    connect(&m_hub, &HubState::busyChanged, this, later);
    connect(&m_hub, &HubState::messageChanged, this, later);
    // The bulk set leaves out excluded paths, which the settings page can also change.
    connect(&Prefs::changes(), &SettingsChanges::changed, this, [this](const QString &key) {
        // An empty key counts as a change to any setting. Changes to keys other than the
        // exclusions are ignored.
        if (key.isEmpty() || key == Prefs::exclusions.key())
            m_refresh.request();
    });
}

void WorktreesPage::setFilter(WTFilter filter)
{
    // Only the choice is stored here; the chips, rows and bulk button catch up in refresh.
    m_filter = filter;
    m_refresh.request();
}

void WorktreesPage::setRepo(const QString &repo)
{
    m_repo = repo;
    m_refresh.request();
}

void WorktreesPage::refresh()
{
    // A reference to the hub's current list; everything below is derived from it in this call.
    const QList<WorktreeInfo> &all = m_hub.worktrees();
    const bool ready = WorktreeFilter::sizesReady(all);

    // With no worktrees the header's trailing text is cleared rather than showing a zero total.
    if (all.isEmpty())
        m_header->setTrailing(std::nullopt);
    else
        m_header->setTrailing(ready ? formatBytes(WorktreeFilter::totalSize(all)) : u"Mengira saiz"_s,
                              QString::number(all.size()) + u" worktree"_s);

    // The counts cover every worktree, whatever repository is chosen.
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const WTFilter f = WorktreeFilter::all()[i];
        m_chips[i]->setCount(WorktreeFilter::count(all, f));
        m_chips[i]->setSelected(f == m_filter);
    }
    // The entries come from the whole list, so a repository whose rows the chip hides can still be
    // picked.
    m_picker->setEntries(WorktreeFilter::repos(all));
    m_picker->setCurrent(m_repo);
    m_rescan->setEnabled(!m_hub.loadingWT());

    // Kept as members because syncRows and the bulk confirmation texts read them.
    m_shown = WorktreeFilter::shown(all, m_filter, m_repo);
    m_bulk = WorktreeFilter::bulk(m_shown);
    // Loading shows only when there is nothing to list yet. A rescan over 12 known worktrees keeps
    // showing the list or the empty notice.
    if (m_hub.loadingWT() && all.isEmpty())
        m_content->setCurrentWidget(m_loadingPage);
    else if (m_shown.isEmpty())
        m_content->setCurrentWidget(m_emptyPage);
    else
        m_content->setCurrentWidget(m_listPage);
    syncRows();

    const std::optional<QString> message = m_hub.message();
    // When the hub has no message, the label is hidden rather than left empty.
    m_message->setText(message ? Tr::lines(*message) : QString());
    m_message->setVisible(message.has_value());

    // The count comes from m_shown, but the size is added only when every worktree in the hub's
    // list has a known size.
    m_bulkButton->setTitle(WorktreeFilter::bulkTitle(m_shown, ready));
    // Disabled and dimmed when nothing shown is removable or a removal is already running.
    const bool canBulk = !m_bulk.isEmpty() && !m_hub.busy();
    m_bulkButton->setEnabled(canBulk);
    m_bulkButton->setOpacity(canBulk ? 1.0 : 0.5);

    // An open bulk question says how many its "Buang" would remove now, and what stays of them.
    if (m_confirm && m_confirmIsBulk) {
        Confirmation::setTitle(m_confirm, bulkConfirmTitle());
        Confirmation::setMessage(m_confirm, bulkConfirmMessage());
    }
}

// One row per path.
void WorktreesPage::syncRows()
{
    // Worked out once per sync and passed to every row's set().
    const bool hasEditor = Opener::editorURL().has_value();
    const bool busy = m_hub.busy();
    // Keyed by path, with m_rows holding the rows. The factory creates and wires a row, and the
    // updater calls set() with this sync's busy and editor flags.
    syncKeyedRows(
        m_rowsLayout, 0, m_rows, m_shown, [](const WorktreeInfo &wt) { return wt.path; },
        [this] {
            auto *row = new WorktreeRow(m_listPage);
            connect(row, &WorktreeRow::terminalRequested, this, [this](const QString &path) { openTerminal(this, path); });
            connect(row, &WorktreeRow::editorRequested, this, [this](const QString &path) { openEditor(this, path); });
            connect(row, &WorktreeRow::revealRequested, this, [this](const QString &path) { showInFileManager(this, path); });
            // Removal and exclusion come back to the page, which asks first or records. The open
            // actions go straight to the platform helpers.
            connect(row, &WorktreeRow::removeRequested, this, &WorktreesPage::askRemoveOne);
            connect(row, &WorktreeRow::excludeRequested, this, &WorktreesPage::exclude);
            return row;
        },
        [busy, hasEditor](WorktreeRow *row, const WorktreeInfo &wt) { row->set(wt, busy, hasEditor); });
}

void WorktreesPage::askRemoveOne(const WorktreeInfo &wt)
{
    // One question at a time: a request while one is open is dropped, not queued.
    if (m_confirm)
        return;
    m_confirmIsBulk = false;
    // The alert keeps its own copy: whatever the list does meanwhile, "Buang" removes this one.
    // A detached worktree has no branch to keep: what keeps its commits is said instead.
    const QString what = wt.isDetached()
        ? u". HEAD terlepas, jadi tiada branch yang kekal; semua commit-nya ada pada branch lain atau remote."_s
        : u". Branch kekal dalam repo."_s;
    // The captured copy of wt is what gets removed, passed as a one-element list.
    m_confirm = Confirmation::open(this, u"Buang worktree ini?"_s, wt.name + u" dalam "_s + wt.repoName + what,
                                   u"Buang"_s, [this, wt] { m_hub.remove({wt}); });
    forgetWhenAnswered();
}

QString WorktreesPage::bulkConfirmTitle() const
{
    // For example, "Buang 3 worktree?" when three worktrees are in m_bulk.
    return u"Buang "_s + QString::number(m_bulk.size()) + u" worktree?"_s;
}

QString WorktreesPage::bulkConfirmMessage() const
{
    // A detached worktree has no branch that could stay: said of those as the single question does.
    const qsizetype detached = std::count_if(m_bulk.cbegin(), m_bulk.cend(), [](const WorktreeInfo &wt) { return wt.isDetached(); });
    // There are three wordings: none detached, all detached, or a mix that gives the detached
    // count. For example, 4 in the bulk set with 1 detached gives the mixed text with 1.
    if (detached == 0)
        return u"Semuanya dah merge dan bersih. Folder dibuang, branch kekal dalam repo."_s;
    if (detached == m_bulk.size())
        return u"Semuanya dah merge dan bersih. Folder dibuang. HEAD semuanya terlepas, jadi tiada branch yang kekal; semua commit-nya ada pada branch lain atau remote."_s;
    return u"Semuanya dah merge dan bersih. Folder dibuang, branch kekal dalam repo; "_s + QString::number(detached)
        + u" dengan HEAD terlepas tiada branch, dan semua commit-nya ada pada branch lain atau remote."_s;
}

void WorktreesPage::askRemoveBulk()
{
    if (m_confirm)
        return;
    m_confirmIsBulk = true;
    // The set is taken when "Buang" is pressed, from the list and the choices of that moment.
    m_confirm = Confirmation::open(this, bulkConfirmTitle(), bulkConfirmMessage(), u"Buang"_s,
                                   [this] {
                                       // Worked out again from the hub's list and the page's chip
                                       // and repository at the moment of the press, not taken from
                                       // m_bulk.
                                       m_hub.remove(WorktreeFilter::bulk(
                                           WorktreeFilter::shown(m_hub.worktrees(), m_filter, m_repo)));
                                   });
    forgetWhenAnswered();
}

// Answered is gone, even before the alert itself is deleted.
void WorktreesPage::forgetWhenAnswered()
{
    // Cleared on finished, so a new question can open and refresh stops retitling this one.
    connect(m_confirm, &QMessageBox::finished, this, [this] {
        m_confirm = nullptr;
        m_confirmIsBulk = false;
    });
}

void WorktreesPage::exclude(const QString &path)
{
    // The worktree stays listed. It is no longer removable, because WorktreeFilter::removable
    // checks the exclusion list.
    Exclusions::add(path);
    m_hub.announce();
}

QMessageBox *WorktreesPage::confirmation() const
{
    // Null when no question is open.
    return m_confirm;
}
