/*
 * Drives the running window through a fixed series of screenshots, as a chain of single-shot
 * timers. The steps are a scan, an overview once it ends, the hub and simulator loads, the five
 * pages of s_pages, two categories, a demonstration history and a clean preview; then the
 * application exits. Tour holds the page environment and runs every step: it selects through the
 * state, waits, saves a picture through ScreenshotTour::snapshot and schedules the next step.
 * s_running allows one tour per process. demoHistory supplies the entries written under a
 * temporary support override that is removed right after its picture.
 */
#include "devmodes/ScreenshotTour.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "engine/AppSupport.h"
#include "engine/Catalog.h"
#include "engine/History.h"
#include "engine/Store.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/Pages.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row of the demonstration history: item name, category label and bytes freed.
struct DemoItem {
    const char16_t *name;
    const char16_t *category;
    qint64 size;
};
constexpr DemoItem s_demoItems[] = {
    {u"DerivedData", u"Xcode", 6'200'000'000},
    {u"Cache Gradle", u"Cache developer", 3'100'000'000},
    {u"vantor_mobile/fix-login", u"Worktree git", 1'400'000'000},
};
// Days back from now, one entry each; the two zeros give two entries on the same day.
constexpr std::array s_dayOffsets{0, 0, 1, 3, 4, 7, 9, 12, 15, 21};

struct PageStop {
    Selection::Kind kind;
    const char16_t *name;
};
constexpr PageStop s_pages[] = {
    {Selection::Worktrees, u"worktrees"}, {Selection::Builds, u"builds"}, {Selection::Dev, u"dev"},
    {Selection::Simulators, u"simulators"}, {Selection::Settings, u"settings"},
};

// About 300 polls of half a second each fit in this ceiling.
constexpr double s_readyCeiling = 150;   // seconds the tour waits for the hub and the simulators

// The eleven entries of the demonstration history, in the order they are saved.
QList<HistoryEntry> demoHistory(const QDateTime &now)
{
    QList<HistoryEntry> entries;
    for (const int d : s_dayOffsets) {
        HistoryEntry e;
        // Each entry is also pushed back by (d*997) mod 7200 seconds; for d=7 that is 6979 s, just
        // under two hours.
        e.date = now.addDays(-d).addSecs(-((qint64(d) * 997) % 7200));
        QList<HistoryItem> items;
        // Over these offsets d%3 is only 0 or 1, so an entry has two or three rows and stays
        // within s_demoItems. d=7 gives three rows, halved because 7 is odd, so freed is
        // (6.2e9+3.1e9+1.4e9)/2 = 5.35e9.
        const int shown = d % 3 + 2;
        for (int row = 0; row < shown; ++row) {
            const DemoItem &demo = s_demoItems[row];
            items.append({QString::fromUtf16(demo.name), QString::fromUtf16(demo.category), u"Dipadam terus"_s,
                          demo.size / (d % 2 + 1)});
            e.freed += items.last().size;
        }
        e.count = items.size();
        e.note = u"Cleaner"_s;
        e.items = items;
        entries.append(e);
    }
    HistoryEntry worktree;
    // 2,592,000 seconds is thirty days back.
    worktree.date = now.addSecs(-2'592'000);
    worktree.freed = 2'000'000'000;
    worktree.count = 1;
    worktree.note = u"Worktree"_s;
    entries.append(worktree);
    return entries;
}

// One tour: each step schedules the next on a timer of its own, so nothing blocks the event loop.
class Tour final : public QObject
{
public:
    // Parented to qApp; nothing else deletes it, so it lasts until the application goes.
    Tour(const QString &folder, const PageEnv &env)
        : QObject(qApp)
        , m_folder(folder)
        , m_env(env)
    {
    }

    void run()
    {
        m_env.state.setSkipIds({CategoryId::big.toString()});
        m_env.state.scan(false);
        // The scanning picture is taken only if the scan is still running after 2.5 s.
        after(2500, [this] {
            if (m_env.state.scanning())
                shot(u"0-scanning.png"_s);
            waitForScan();
        });
    }

private:
    void after(int ms, std::function<void()> next) { QTimer::singleShot(ms, this, std::move(next)); }
    void shot(const QString &name) const { ScreenshotTour::snapshot(m_folder + u'/' + name); }
    void select(const Selection &selection) { m_env.state.setSelection(selection); }

    void waitForScan()
    {
        // Polls every 300 ms, then waits 900 ms after the scan before taking the overview and
        // starting the hub and simulator loads.
        if (m_env.state.scanning()) {
            after(300, [this] { waitForScan(); });
            return;
        }
        after(900, [this] {
            shot(u"1-overview.png"_s);
            m_env.hub.loadWorktrees();
            m_env.hub.loadApps();
            m_env.hub.refreshLive();
            m_env.sims.refresh();
            after(500, [this] { waitForLoads(); });
        });
    }

    bool loadsDone() const
    {
        // Ready only when no hub or simulator load or sizing runs and every worktree has a size.
        const HubState &hub = m_env.hub;
        if (hub.loadingWT() || hub.loadingApps() || m_env.sims.loading() || m_env.sims.sizing())
            return false;
        return std::all_of(hub.worktrees().cbegin(), hub.worktrees().cend(), [](const WorktreeInfo &w) { return w.size.has_value(); });
    }

    void waitForLoads()
    {
        if (!loadsDone()) {
            // Counts half seconds. On the poll that brings m_waited to 149.5, 149.5+0.5 is not
            // below 150, so the pages start whether or not the loads are done.
            m_waited += 0.5;
            if (m_waited + 0.5 < s_readyCeiling) {
                after(500, [this] { waitForLoads(); });
                return;
            }
        }
        showPage(0);
    }

    void showPage(qsizetype position)
    {
        // Past the last page, the downloads and worktree categories follow, and then the history.
        if (position >= qsizetype(std::size(s_pages))) {
            showCategory(CategoryId::downloads.toString(), u"9-downloads.png"_s, [this] {
                showCategory(CategoryId::worktree.toString(), u"9b-worktree.png"_s, [this] { showHistory(); });
            });
            return;
        }
        const PageStop &stop = s_pages[position];
        select({stop.kind, {}});
        after(1500, [this, position, stop] {
            // Pictures are numbered from 2: worktrees gives 2-worktrees.png and settings
            // 6-settings.png.
            shot(QString::number(position + 2) + u'-' + QString::fromUtf16(stop.name) + u".png"_s);
            showPage(position + 1);
        });
    }

    void showCategory(const QString &id, const QString &image, std::function<void()> next)
    {
        select(Selection::category(id));
        after(1500, [this, image, next = std::move(next)] {
            shot(image);
            next();
        });
    }

    // The demonstration history lives in a support folder of its own, so the user's history file
    // is never read or written for it.
    void showHistory()
    {
        // A fresh temporary folder becomes the support override before the history file is saved
        // and reloaded, so the History page shows only demoHistory's entries.
        m_demo = QDir::tempPath() + u"/tidra-demo-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(m_demo);
        AppSupport::setOverride(m_demo);
        Store::save(History::toJson(demoHistory(QDateTime::currentDateTime())), QString::fromUtf16(History::fileName));
        m_env.history.reload();
        select({Selection::History, {}});
        after(1800, [this] {
            shot(u"8-history.png"_s);
            // The override is removed and the folder deleted before the preview, so later steps
            // use the normal support folder.
            AppSupport::setOverride(std::nullopt);
            QDir(m_demo).removeRecursively();
            showPreview();
        });
    }

    void showPreview()
    {
        // Previews the first category that has selected items, then clears the pending preview
        // before exiting.
        for (const CleanCategory &c : m_env.state.categories()) {
            if (c.selectedItems().isEmpty())
                continue;
            select(Selection::category(c.id));
            m_env.state.requestClean(c.id);
            after(1200, [this] {
                shot(u"7-preview.png"_s);
                m_env.state.clearPending();
                QCoreApplication::exit(0);
            });
            return;
        }
        // With nothing selected anywhere, the tour ends without a preview picture.
        QCoreApplication::exit(0);
    }

    QString m_folder;
    PageEnv m_env;
    double m_waited = 0;
    QString m_demo;
};

// Never reset after a tour starts, so start works once per process.
Tour *s_running = nullptr;

}

namespace ScreenshotTour {

void start(const QString &folder, const PageEnv &env)
{
    if (s_running)
        return;
    s_running = new Tour(folder, env);
    s_running->run();
}

void snapshot(const QString &path)
{
    // The confirmation sheet is a window of its own; shown, it is the picture.
    QWidget *sheet = nullptr;
    QWidget *window = nullptr;
    // Of the visible top-level widgets, the last dialog seen wins, and only the first main window
    // is kept.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (qobject_cast<QDialog *>(w))
            sheet = w;
        else if (!window && qobject_cast<QMainWindow *>(w))
            window = w;
    }
    QWidget *target = sheet ? sheet : window;
    if (!target)
        return;
    // grab renders the widget into a pixmap; the result of save is not checked.
    target->grab().save(path, "PNG");
}

}
