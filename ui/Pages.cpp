#include "ui/Pages.h"

#include "app/AppState.h"
#include "ui/CategoryPage.h"
#include "ui/CleanSheet.h"
#include "ui/OverviewPage.h"
#include "ui/PlaceholderPage.h"
#include "ui/PlaceholderTrayContent.h"
#include "ui/Sidebar.h"

QWidget *Pages::page(const Selection &selection, const PageEnv &env, QWidget *parent)
{
    switch (selection.kind) {
    case Selection::Overview: return new OverviewPage(env.state, env.hub, env.sims, parent);
    case Selection::Worktrees: return new PlaceholderPage(env, selection, parent);
    case Selection::Builds: return new PlaceholderPage(env, selection, parent);
    case Selection::Dev: return new PlaceholderPage(env, selection, parent);
    case Selection::Simulators: return new PlaceholderPage(env, selection, parent);
    case Selection::Settings: return new PlaceholderPage(env, selection, parent);
    case Selection::History: return new PlaceholderPage(env, selection, parent);
    case Selection::Category: return new CategoryPage(env.state, selection.categoryId, parent);
    }
    return new PlaceholderPage(env, selection, parent);
}

QWidget *Pages::sidebar(const PageEnv &env, QWidget *parent)
{
    return new Sidebar(env.state, env.hub, env.sims, parent);
}

QDialog *Pages::cleanSheet(const PageEnv &env, const PendingClean &pending, bool toTrash, QWidget *parent)
{
    return new CleanSheet(env.state, pending, toTrash, parent);
}

QWidget *Pages::trayContent(const PageEnv &env, std::function<void()> openWindow, QWidget *parent)
{
    return new PlaceholderTrayContent(env, std::move(openWindow), parent);
}
