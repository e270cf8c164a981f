/*
 * Builds a page for any Selection. The header comes from sectionOf(): a fixed table for the
 * built-in kinds and the category's own data for Category. Overview also gets a scan button, a
 * clean button and scan progress; Category gets an item count and a clean button. Four AppState
 * signals each ask for a refresh through m_refresh, and refresh() reads the state again to set the
 * header total, titles, visibility and enabled states. Controls a kind does not have stay null,
 * and refresh() checks each before use.
 */
#include "ui/PlaceholderPage.h"

#include "app/AppState.h"
#include "engine/ByteFormat.h"
#include "engine/Saturating.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PillButton.h"
#include "ui/ScanProgress.h"
#include "ui/SectionHeader.h"
#include "ui/TextLabel.h"
#include "ui/Tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The icon name, title, subtitle and theme the page header is built from.
struct Section {
    QString icon, title, subtitle;
    Theme theme;
};

// An unknown category id still gets a header: the sparkles icon, the id as its title and no
// subtitle. The empty return after the switch covers values outside the enum.
Section sectionOf(const AppState &state, const Selection &s)
{
    switch (s.kind) {
    case Selection::Overview:
        return {u"sparkles.rectangle.stack.fill"_s, u"Ringkasan cleaner"_s,
                u"Scan untuk cari cache, fail build, worktree lama dan fail besar."_s, Theme::overview()};
    case Selection::Worktrees:
        return {u"arrow.triangle.branch"_s, u"Worktree dan sesi"_s,
                u"Semua git worktree merentas projek kau, dengan status sebenar."_s, Theme::worktrees()};
    case Selection::Builds:
        return {u"shippingbox.fill"_s, u"Build dan release"_s,
                u"Versi dan nombor build setiap app, status CI dan senarai semak sebelum submit."_s, Theme::builds()};
    case Selection::Dev:
        return {u"gauge.with.dots.needle.67percent"_s, u"Dev"_s,
                u"Docker, simulator, emulator dan ruang disk di satu tempat."_s, Theme::dev()};
    case Selection::Simulators:
        return {u"iphone.gen3"_s, u"Simulator"_s,
                u"Data peranti dan runtime iOS. Biasanya yang paling besar di Mac developer."_s, Theme::sims()};
    case Selection::Settings:
        return {u"gearshape.fill"_s, u"Settings"_s, u"Update, monitoring, kecualian dan history."_s, Theme::overview()};
    case Selection::History:
        return {u"clock.arrow.circlepath"_s, u"History"_s, u"Apa yang di-clean, bila, dan berapa GB."_s, Theme::overview()};
    case Selection::Category:
        if (const CleanCategory *c = state.category(s.categoryId))
            return {c->icon, c->title, c->subtitle, c->theme};
        return {u"sparkles"_s, s.categoryId, QString(), Theme::overview()};
    }
    return {};
}

// With no id this is the state's total over all selections. With an id, the category's selected
// item sizes are added through Saturating::addBytes; an unknown id gives 0.
qint64 selectedBytes(const AppState &state, const std::optional<QString> &categoryId)
{
    if (!categoryId)
        return state.totalSelected();
    qint64 sum = 0;
    if (const CleanCategory *c = state.category(*categoryId))
        for (const CleanItem &item : c->selectedItems())
            sum = Saturating::addBytes(sum, item.size);
    return sum;
}

}

PlaceholderPage::PlaceholderPage(const PageEnv &env, const Selection &selection, QWidget *parent)
    : QWidget(parent)
    , m_env(env)
    , m_selection(selection)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"placeholderPage"_s);
    // The header is built once, from the selection given at construction; refresh() later changes
    // only its trailing text.
    const Section section = sectionOf(m_env.state, m_selection);
    m_header = new SectionHeader(section.icon, section.title, section.subtitle, Palette::themeGlow(section.theme),
                                 std::nullopt, std::nullopt, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(32, 8, 32, 32);
    body->setSpacing(16);
    column->addLayout(body, 1);

    const bool overview = m_selection.kind == Selection::Overview;
    const bool category = m_selection.kind == Selection::Category;
    // Only Overview and Category get the action row; every other kind shows just the header above
    // the stretch.
    if (overview || category) {
        auto *actions = new QHBoxLayout;
        actions->setSpacing(10);
        if (overview) {
            m_scan = new PillButton(u"Scan"_s, u"magnifyingglass"_s, true, Palette::pillTint, this);
            m_scan->setObjectName(u"scanButton"_s);
            connect(m_scan, &QAbstractButton::clicked, this, [this] { m_env.state.scan(false); });
            actions->addWidget(m_scan);
        } else {
            m_count = textLabel(Fonts::system(13, QFont::DemiBold), 0.8, this);
            actions->addWidget(m_count);
        }
        // The clean button starts with an empty title; refresh() fills it in with the selected
        // size.
        m_clean = new PillButton(QString(), u"trash.fill"_s, !overview, Palette::pillTint, this);
        m_clean->setObjectName(u"cleanButton"_s);
        connect(m_clean, &QAbstractButton::clicked, this, [this] {
            // A category page limits the clean to its own category; the overview passes nullopt,
            // which covers all of them.
            m_env.state.requestClean(m_selection.kind == Selection::Category ? std::optional(m_selection.categoryId)
                                                                              : std::nullopt);
        });
        actions->addWidget(m_clean);
        actions->addStretch(1);
        body->addLayout(actions);
    }
    if (overview) {
        m_progress = new ScanProgress(m_env.state, this);
        body->addWidget(m_progress, 0, Qt::AlignLeft);
    }
    body->addStretch(1);

    // The handlers call m_refresh.request() instead of refresh(), so signals that arrive together
    // go through the Coalesced member.
    connect(&m_env.state, &AppState::scanningChanged, this, [this] { m_refresh.request(); });
    connect(&m_env.state, &AppState::cleaningChanged, this, [this] { m_refresh.request(); });
    connect(&m_env.state, &AppState::categoriesChanged, this, [this] { m_refresh.request(); });
    connect(&m_env.state, &AppState::scanResultChanged, this, [this] { m_refresh.request(); });
    // A direct first refresh gives the widgets their values before the page is first shown.
    refresh();
}

QString PlaceholderPage::title() const
{
    return m_header->title();
}

void PlaceholderPage::refresh()
{
    const AppState &state = m_env.state;
    const bool busy = state.scanning() || state.cleaning();
    if (m_selection.kind == Selection::Category) {
        const CleanCategory *c = state.category(m_selection.categoryId);
        const qint64 total = c ? c->total() : 0;
        // The total shows only for a category that exists, has been scanned and is above zero; a
        // scanned total of 0 clears it.
        m_header->setTrailing(c && c->scanned && total > 0 ? std::optional(formatBytes(total)) : std::nullopt);
        if (m_count)
            m_count->setText(Tr::text(QString::number(c ? c->items.size() : 0) + u" item"_s));
    }
    if (m_scan) {
        // While a scan or clean runs, the buttons are disabled and drawn at half opacity.
        m_scan->setTitle(state.hasScanned() ? u"Scan semula"_s : u"Scan"_s);
        m_scan->setEnabled(!busy);
        m_scan->setOpacity(busy ? 0.5 : 1.0);
    }
    if (m_clean) {
        const std::optional<QString> id =
            m_selection.kind == Selection::Category ? std::optional(m_selection.categoryId) : std::nullopt;
        // With nothing selected the bytes are 0 and the clean button hides; its title is "Clean "
        // followed by formatBytes of the sum.
        const qint64 bytes = selectedBytes(state, id);
        m_clean->setTitle(u"Clean "_s + formatBytes(bytes));
        m_clean->setVisible(bytes > 0);
        m_clean->setEnabled(!busy);
        m_clean->setOpacity(busy ? 0.5 : 1.0);
    }
    // The progress widget is visible only while a scan runs.
    if (m_progress)
        m_progress->setVisible(state.scanning());
}
