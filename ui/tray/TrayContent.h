#pragma once

#include "app/Selection.h"
#include "ui/kit/Coalesced.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class HubState;
class Monitor;
class QPushButton;
class StatusLine;
struct PageEnv;

/// The tray panel's content: the product name, one status line per thing worth a glance (free
/// space, Docker, worktrees, apps, running simulators, an update) that opens the window at its
/// page, and the buttons to open the window, look at the hub again and quit. Shown while the
/// hub has no worktrees and none are loading, it starts the hub's loads.
class TrayContent final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 330;

    /// One status line as composed now.
    struct Line {
        Selection::Kind section;   ///< the page it opens
        QString icon;
        QString text;              ///< Malay source
        std::optional<QColor> color;
        friend bool operator==(const Line &, const Line &) = default;
    };

    /// `openWindow` shows the main window, raised and active.
    TrayContent(const PageEnv &env, std::function<void()> openWindow, QWidget *parent = nullptr);

    /// The lines shown now, top to bottom (the update line only while there is an update).
    QList<Line> lines() const;
    /// The line widget that opens `section`; nullptr when there is none.
    StatusLine *line(Selection::Kind section) const;

    /// State to widgets; idempotent. Runs queued, once per burst of changes.
    void refresh();

signals:
    /// A refresh has been applied (tests wait on it).
    void refreshed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void open(Selection::Kind section);
    void rescan();

    AppState &m_state;
    HubState &m_hub;
    Monitor &m_monitor;
    std::function<void()> m_openWindow;
    Coalesced m_refresh;
    QList<QPair<Selection::Kind, StatusLine *>> m_lines;
};
