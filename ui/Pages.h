#pragma once

#include "app/Selection.h"

#include <QWidget>

#include <functional>

class AppState;
class HistoryLog;
class HubState;
class Monitor;
class SimState;
class QDialog;
struct PendingClean;

/// The objects every view of the window and the tray panel is built against: the three states,
/// the monitor beside the application state (disk watch, scheduled scans, update checks) and
/// the clean history.
struct PageEnv {
    AppState &state;
    HubState &hub;
    SimState &sims;
    Monitor &monitor;
    HistoryLog &history;
};

/// The window's parts around the pages (the pages themselves come from the section table,
/// ui/Sections). Every call builds a fresh widget with its starting values; the caller owns it.
namespace Pages {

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
