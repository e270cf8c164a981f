/*
 * Builds the sidebar, the clean confirmation sheet and the tray content from a PageEnv. cleanSheet
 * passes on only env.state, together with the pending clean and the Trash flag.
 */
#include "ui/Pages.h"

#include "app/AppState.h"
#include "ui/cleaner/CleanSheet.h"
#include "ui/tray/TrayContent.h"
#include "ui/window/Sidebar.h"

QWidget *Pages::sidebar(const PageEnv &env, QWidget *parent)
{
    return new Sidebar(env, parent);
}

QDialog *Pages::cleanSheet(const PageEnv &env, const PendingClean &pending, bool toTrash, QWidget *parent)
{
    return new CleanSheet(env.state, pending, toTrash, parent);
}

QWidget *Pages::trayContent(const PageEnv &env, std::function<void()> openWindow, QWidget *parent)
{
    return new TrayContent(env, std::move(openWindow), parent);
}
