#pragma once

#include "app/Selection.h"
#include "engine/CleanItem.h"

#include <QStringView>

#include <span>

class AppState;
class QWidget;
struct PageEnv;

/// Where a section's row sits in the sidebar.
enum class SidebarPlace { Top, Work, Cleaning, Bottom };

/// One section of the main window: how the sidebar shows it, which theme colours the window
/// while it is shown, and the page that shows it. A new page is one row here and one page class.
struct Section {
    Selection::Kind kind;
    /// Object-name stem of its sidebar row ("row-" + name; category rows add their id).
    QStringView name;
    QStringView icon;      // category rows take their category's
    QStringView title;     // Malay; category rows take their category's
    SidebarPlace place;
    /// The page's theme; nullptr: the shown category's own.
    const Theme &(*theme)();
    /// A fresh page with its starting values; the caller owns it.
    QWidget *(*page)(const PageEnv &env, const Selection &selection, QWidget *parent);
};

namespace Sections {
/// Every section, in sidebar order.
std::span<const Section> all();
const Section &of(Selection::Kind kind);
/// The theme of `selection`: its section's, or its category's (the overview's for an unknown id).
Theme theme(const Selection &selection, const AppState &state);
/// The theme of the section on show now.
Theme current(const AppState &state);
/// A fresh page for `selection`; the caller owns it.
QWidget *page(const Selection &selection, const PageEnv &env, QWidget *parent);
/// The object name of the sidebar row that selects `selection`.
QString rowName(const Selection &selection);
}
