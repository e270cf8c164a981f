/*
 * Maps each Selection kind to one row of a fixed Section table. Each row sets the sidebar order,
 * the row's name, icon, title and place, its theme getter and a factory that builds its page.
 * Sections::of finds a row by a linear search on kind, and theme, page and rowName all go through
 * it. Category is the one row with no icon, title or theme getter: its theme comes from the
 * selected category in AppState, and its row name adds the category id.
 */
#include "ui/Sections.h"

#include "app/AppState.h"
#include "ui/Pages.h"
#include "ui/cleaner/CategoryPage.h"
#include "ui/cleaner/OverviewPage.h"
#include "ui/history/HistoryPage.h"
#include "ui/hub/BuildsPage.h"
#include "ui/hub/DevPage.h"
#include "ui/hub/SimulatorsPage.h"
#include "ui/hub/WorktreesPage.h"
#include "ui/settings/SettingsPage.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QWidget *overview(const PageEnv &env, const Selection &, QWidget *parent)
{
    return new OverviewPage(env, parent);
}

// The only factory that reads the selection, since the page is tied to one category id.
QWidget *category(const PageEnv &env, const Selection &selection, QWidget *parent)
{
    return new CategoryPage(env.state, selection.categoryId, parent);
}

QWidget *builds(const PageEnv &env, const Selection &, QWidget *parent)
{
    return new BuildsPage(env, parent);
}

QWidget *dev(const PageEnv &env, const Selection &, QWidget *parent)
{
    return new DevPage(env, parent);
}

QWidget *history(const PageEnv &env, const Selection &, QWidget *parent)
{
    return new HistoryPage(env, parent);
}

QWidget *settings(const PageEnv &env, const Selection &, QWidget *parent)
{
    return new SettingsPage(env, parent);
}

// Worktrees and Simulators take only their own state object from env; the other pages get the
// whole env.
QWidget *worktrees(const PageEnv &env, const Selection &, QWidget *parent)
{
    return new WorktreesPage(env.hub, parent);
}

QWidget *simulators(const PageEnv &env, const Selection &, QWidget *parent)
{
    return new SimulatorsPage(env.sims, parent);
}

// The order here is the sidebar order that all() returns. of() takes the first row whose kind
// matches.
const Section s_sections[] = {
    {Selection::Overview, u"overview", u"sparkles.rectangle.stack.fill", u"Ringkasan cleaner", SidebarPlace::Top,
     &Theme::overview, &overview},
    {Selection::Worktrees, u"worktrees", u"arrow.triangle.branch", u"Worktree", SidebarPlace::Work, &Theme::worktrees,
     &worktrees},
    {Selection::Builds, u"builds", u"shippingbox.fill", u"Build dan release", SidebarPlace::Work, &Theme::builds,
     &builds},
    {Selection::Dev, u"dev", u"gauge.with.dots.needle.67percent", u"Dev", SidebarPlace::Work, &Theme::dev, &dev},
    {Selection::Simulators, u"simulators", u"iphone.gen3", u"Simulator", SidebarPlace::Work, &Theme::sims, &simulators},
    {Selection::Category, u"category-", {}, {}, SidebarPlace::Cleaning, nullptr, &category},
    {Selection::History, u"history", u"clock.arrow.circlepath", u"History", SidebarPlace::Bottom, &Theme::overview,
     &history},
    {Selection::Settings, u"settings", u"gearshape.fill", u"Settings", SidebarPlace::Bottom, &Theme::overview,
     &settings},
};

}

namespace Sections {

std::span<const Section> all()
{
    return s_sections;
}

const Section &of(Selection::Kind kind)
{
    // Linear search over eight rows. A kind with no row trips the assert in debug builds.
    const auto it = std::find_if(std::begin(s_sections), std::end(s_sections), [kind](const Section &s) { return s.kind == kind; });
    Q_ASSERT(it != std::end(s_sections));
    return *it;
}

Theme theme(const Selection &selection, const AppState &state)
{
    // A section with its own theme getter wins. Only Category has none, so only it falls through
    // to the category lookup.
    if (const auto own = of(selection.kind).theme)
        return own();
    // An unknown category id gives nullptr and falls back to the overview theme.
    if (const CleanCategory *c = state.category(selection.categoryId))
        return c->theme;
    return Theme::overview();
}

Theme current(const AppState &state)
{
    return theme(state.selection(), state);
}

QWidget *page(const Selection &selection, const PageEnv &env, QWidget *parent)
{
    return of(selection.kind).page(env, selection, parent);
}

QString rowName(const Selection &selection)
{
    const QString stem = u"row-"_s + of(selection.kind).name.toString();
    // Example: a Category selection with id "x" gives "row-category-x", and Overview gives
    // "row-overview".
    return selection.kind == Selection::Category ? stem + selection.categoryId : stem;
}

}
