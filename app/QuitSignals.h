#pragma once

#include <QObject>

#include <thread>

class QSocketNotifier;

/// Turns the signals a session sends to end a program (SIGTERM at logout or from `kill`, SIGHUP
/// when the terminal goes, SIGINT from Ctrl-C) into the application's own quit, so a clean-up in
/// flight stops after the item in hand and is recorded before the process ends. A second such
/// signal while the first is being honoured ends the process at once, as it would have without us,
/// and every running tool with it, with everything the tool started (a worktree removal's git and
/// what git runs). One at a time, made on the GUI thread of the window application; the terminal
/// modes keep the default handling.
class QuitSignals final : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    /// Puts back the handling that was in place before.
    ~QuitSignals() override;

private:
    void take();

    QSocketNotifier *m_notifier = nullptr;
    std::thread m_forced;   // ends the tools on a second signal
};
