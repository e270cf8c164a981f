#include "ui/TidraApp.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Modes.h"
#include "app/Monitor.h"
#include "app/QuitSignals.h"
#include "app/Updater.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "engine/Shell.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Tr.h"
#include "ui/tray/TrayPanel.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QThreadPool>

using namespace Qt::Literals::StringLiterals;

namespace {

TidraApp::ShotHook &shotHook()
{
    static TidraApp::ShotHook hook;
    return hook;
}

}

LaunchPlan TidraApp::plan(const QStringList &args, std::optional<double> cacheAge)
{
    LaunchPlan plan;
    const qsizetype at = args.indexOf(u"--shot"_s);
    // The folder is taken as written, even when it looks like an option; a "--shot" with
    // nothing after it is ignored.
    if (at >= 0 && at + 1 < args.size()) {
        plan.shotFolder = args.at(at + 1);
        return plan;
    }
    plan.rescan = !cacheAge || *cacheAge >= staleScanSeconds;
    plan.startMonitor = true;
    return plan;
}

void TidraApp::setShotHook(ShotHook hook)
{
    shotHook() = std::move(hook);
}

TidraApp::TidraApp(const QStringList &args, const PageEnv &env, bool trayAvailable, QObject *parent)
    : QObject(parent)
    , m_args(args)
    , m_env(env)
    , m_window(std::make_unique<MainWindow>(env))
    , m_tray(std::make_unique<TrayPanel>(env, [this] { openWindow(); }, trayAvailable))
{
    // With a tray icon the application outlives its window; without one the window is the only
    // way in, so closing it ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(!trayAvailable);
    connect(m_window.get(), &MainWindow::contentShown, this, &TidraApp::launch);
    qApp->installEventFilter(this);
    // A download would keep the process alive for its time limit after the window has gone; so
    // would a tool that hangs, while the states wait for their probes to end.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Updater::stopDownloads);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Shell::endProbes);
}

TidraApp::~TidraApp() = default;

bool TidraApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Quit && watched == qApp && m_env.state.cleaning()) {
        // Quitting now would drop the clean-up's result on the floor: what it already removed
        // would be missing from the history and the scan cache would still list it.
        event->ignore();
        finishCleanThenQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TidraApp::finishCleanThenQuit()
{
    if (m_quitPending)
        return;
    m_quitPending = true;
    m_tray->hidePanel();
    connect(&m_env.state, &AppState::cleaningChanged, this, [this] {
        // The clean-up's end step has saved the scan cache and recorded the history entry by
        // the time it announces that it stopped.
        if (!m_env.state.cleaning())
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    m_env.state.stopClean();
}

void TidraApp::openWindow()
{
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TidraApp::launch()
{
    if (!std::exchange(m_launched, true))
        noticeUnreadableSettings();
    m_env.hub.loadWorktrees();
    m_env.hub.loadApps();
    m_env.hub.refreshLive();
    const LaunchPlan what = plan(m_args, m_env.state.cacheAge());
    if (what.shotFolder) {
        if (const ShotHook &hook = shotHook())
            hook(*what.shotFolder, m_env);
        return;
    }
    if (what.rescan)
        m_env.state.scan(true);
    if (what.startMonitor)
        m_env.monitor.start();
}

void TidraApp::noticeUnreadableSettings()
{
    // The never-touch list went with the rest: a folder the user excluded would be offered again.
    // Said once, before any cleaning, with where the old file is kept so it can be put back.
    SettingsStore &store = Prefs::defaults();
    store.keepAsideNow();
    const std::optional<QString> kept = store.unreadableFile();
    if (!kept)
        return;
    const QString text = *kept != store.file()
        ? u"Fail tetapan tak dapat dibaca, jadi ia diketepikan sebagai "_s + *kept
            + u". Senarai Jangan sentuh kosong sekarang: pulihkan fail itu sebelum clean."_s
        : u"Fail tetapan "_s + *kept
            + u" tak dapat dibaca dan tak dapat diketepikan. Senarai Jangan sentuh kosong sekarang: betulkan fail itu sebelum clean."_s;
    // The platform shows alert titles as given, so the title is translated here.
    const QString title = Tr::text(u"Tetapan tak dapat dibaca"_s);
    auto *notice = new QMessageBox(m_window.get());
    notice->setObjectName(u"settingsNotice"_s);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setIcon(QMessageBox::Warning);
    notice->setWindowTitle(title);
    notice->setText(title);
    notice->setInformativeText(Tr::text(text));
    notice->addButton(Tr::text(u"OK"_s), QMessageBox::AcceptRole);
    notice->open();
}

int TidraApp::run(int &argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Tidra"_s);
    QApplication::setApplicationVersion(QString::fromUtf16(Updater::appVersion));
    QApplication::setPalette(Palette::darkPalette());
    QApplication::setWindowIcon(Icons::icon(u"sparkles"_s, Palette::text, 64));
    // Logging out, `kill` and Ctrl-C quit as the window does; it outlives the states it waits for.
    const QuitSignals quitSignals;
    const QStringList args = QApplication::arguments();
    if (const std::optional<QString> code = Modes::langOption(args))
        Lang::shared().setCodeForRun(*code);

    // One of each for the life of the process, in this order.
    AppState state;
    state.start();
    HubState hub;
    SimState sims;
    Monitor monitor(state);
    HistoryLog history;
    history.reload();
    const PageEnv env{state, hub, sims, monitor, history};

    TidraApp tidra(args, env, QSystemTrayIcon::isSystemTrayAvailable());
    tidra.openWindow();
    const int status = QApplication::exec();
    // Work on the global pool (an update's download) ends here, while the application object
    // lives: once its destructor begins, no thread's events are delivered any more, so a download
    // whose abort had not yet arrived would never end, and the destructor waits for the pool.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
