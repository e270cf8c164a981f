#pragma once

#include "ui/Pages.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MainWindow;
class TrayPanel;

/// What the launch work does, decided from the command line and the age of the last scan.
struct LaunchPlan {
    /// Set when "--shot" is followed by a folder: the screenshot tour takes over, nothing else runs.
    std::optional<QString> shotFolder;
    /// A background rescan: no scan result yet, or one at least 1800 seconds old.
    bool rescan = false;
    bool startMonitor = false;

    friend bool operator==(const LaunchPlan &, const LaunchPlan &) = default;
};

/// The window application: it owns nothing but borrows the three state objects, shows them in
/// the main window and the tray panel, and runs the launch work each time the window's content
/// is shown.
class TidraApp final : public QObject
{
    Q_OBJECT
public:
    static constexpr double staleScanSeconds = 1800;

    /// Creates the QApplication, takes "--lang" for this run, creates AppState, HubState and
    /// SimState in that order, opens the window and runs until the user quits.
    static int run(int &argc, char **argv);

    /// The launch work's choices for `args` (program path first) and the age of the last scan
    /// in seconds (nothing: no scan result).
    static LaunchPlan plan(const QStringList &args, std::optional<double> cacheAge);

    /// Takes over the running application for the screenshot tour with its folder.
    using ShotHook = std::function<void(const QString &folder, const PageEnv &env)>;
    /// Sets the tour (the program's entry does; nothing set: the window stays as it is).
    static void setShotHook(ShotHook hook);

    /// `trayAvailable`: whether the desktop shows tray icons. Without one, closing the window
    /// quits; with one, the window only hides and the tray panel brings it back.
    TidraApp(const QStringList &args, const PageEnv &env, bool trayAvailable, QObject *parent = nullptr);
    ~TidraApp() override;

    MainWindow &window() const { return *m_window; }
    TrayPanel &tray() const { return *m_tray; }

    /// Shows the main window (again) and brings it to the front.
    void openWindow();
    /// The launch work: hub loads and live status, then the tour or the rescan rule and the
    /// monitor. Runs each time the window's content comes on screen; each step guards itself.
    /// The first time, when the settings could not be read, it sets them aside and says so.
    void launch();
    /// True once a quit has been asked for during a clean-up, until the application ends.
    bool quitPending() const { return m_quitPending; }

protected:
    /// Every way of quitting (the panel's and the tray menu's "Keluar", closing the last window
    /// without a tray, the desktop ending the session, a quit signal through QuitSignals) reaches
    /// the application as one Quit event; during a clean-up it is held back until the item in
    /// hand is done and recorded. Once it goes through, running downloads and probes end.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishCleanThenQuit();
    void noticeUnreadableSettings();

    QStringList m_args;
    PageEnv m_env;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<TrayPanel> m_tray;
    bool m_quitPending = false;
    bool m_launched = false;
};
