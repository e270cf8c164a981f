#pragma once

#include "engine/CleanItem.h"

#include <QWidget>

#include <functional>

class AppState;
class HubState;
class Monitor;
class SimState;
class QDialog;
struct PendingClean;

/// The objects every view of the window and the tray panel is built against: the three states,
/// and the monitor beside the application state (disk watch, scheduled scans, update checks).
struct PageEnv {
    AppState &state;
    HubState &hub;
    SimState &sims;
    Monitor &monitor;
};

/// What the window shows where: one entry per section, so each page that arrives replaces its
/// own line and nothing else. Every call builds a fresh widget with its starting values (empty
/// filters, nothing expanded, nothing pending); the caller owns it.
namespace Pages {

/// The page of `selection`. A category page starts with an empty filter sorted by size.
QWidget *page(const Selection &selection, const PageEnv &env, QWidget *parent);

/// The window's left column; it sets AppState::selection to navigate.
QWidget *sidebar(const PageEnv &env, QWidget *parent);

/// The confirmation of `pending`, its Trash switch starting at `toTrash`. The window opens it
/// with open() and clears AppState::pending when it finishes, whichever way it closes; the sheet
/// itself confirms through AppState::confirmClean (after storing the switch) and then accepts,
/// or rejects to cancel.
QDialog *cleanSheet(const PageEnv &env, const PendingClean &pending, bool toTrash, QWidget *parent);

/// The tray panel's content. `openWindow` brings the main window back.
QWidget *trayContent(const PageEnv &env, std::function<void()> openWindow, QWidget *parent);

}
