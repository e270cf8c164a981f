#include "app/QuitSignals.h"

#include "engine/Shell.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int s_signals[] = {SIGTERM, SIGHUP, SIGINT};

// A signal handler may only touch lock-free atomics and call async-signal-safe functions: it
// writes the signal's number into a pipe, and the GUI thread reads it from there. A second signal
// goes into a pipe of its own, to a thread that ends the tools (which takes /proc, memory and
// locks, none of them a handler's to touch) before the process goes.
std::atomic<int> s_writeEnd = -1;
std::atomic<int> s_forcedEnd = -1;
std::atomic<int> s_received = 0;
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction s_previous[std::size(s_signals)];

void takeDefault(int signal)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
}

extern "C" void onQuitSignal(int signal)
{
    const int savedErrno = errno;
    if (s_received.exchange(signal) != 0) {
        // Already quitting and asked again: the default action once the tools are ended, and at
        // once for any signal after this one.
        for (int each : s_signals)
            takeDefault(each);
        const char byte = char(signal);
        if (write(s_forcedEnd.load(), &byte, 1) != 1)
            raise(signal);   // no thread to end the tools: once this handler returns
    } else {
        const char byte = char(signal);
        [[maybe_unused]] const ssize_t written = write(s_writeEnd.load(), &byte, 1);
    }
    errno = savedErrno;
}

// The thread of a forced quit: waits for the second signal, ends every running tool with all it
// started (what git started for a worktree removal would otherwise outlive us: only git itself
// dies with us), then lets the signal end the process as it would have without us.
void endForced(int readEnd)
{
    char byte = 0;
    ssize_t got = 0;
    do
        got = read(readEnd, &byte, 1);
    while (got < 0 && errno == EINTR);
    close(readEnd);
    if (got != 1)
        return;   // no second signal came: the handling is being taken down
    Shell::endAll(2000);
    const int signal = byte;
    takeDefault(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

bool closeOnExecNonBlocking(int fd)
{
    return fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
}

}

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(s_writeEnd.load() == -1);
    int ends[2];
    if (pipe(ends) != 0)
        return;   // no pipe, no handler: the signals keep their default action
    if (!closeOnExecNonBlocking(ends[0]) || !closeOnExecNonBlocking(ends[1])) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    s_received = 0;
    s_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::take);
    // Without it, a second signal ends the process at once, the tools' helpers left running.
    int forced[2];
    if (pipe(forced) == 0) {
        if (fcntl(forced[0], F_SETFD, FD_CLOEXEC) == 0 && closeOnExecNonBlocking(forced[1])) {
            s_forcedEnd = forced[1];
            m_forced = std::thread(endForced, forced[0]);
        } else {
            close(forced[0]);
            close(forced[1]);
        }
    }

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : s_signals)   // one handler runs at a time, whichever signal came
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(s_signals); ++i)
        sigaction(s_signals[i], &action, &s_previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(s_signals); ++i)
        sigaction(s_signals[i], &s_previous[i], nullptr);
    const int readEnd = int(m_notifier->socket());
    delete m_notifier;
    close(readEnd);
    close(s_writeEnd.exchange(-1));
    // Its pipe closed, the thread ends; one that is ending the tools ends the process instead.
    if (const int forced = s_forcedEnd.exchange(-1); forced >= 0)
        close(forced);
    if (m_forced.joinable())
        m_forced.join();
}

void QuitSignals::take()
{
    char byte = 0;
    bool got = false;
    while (read(int(m_notifier->socket()), &byte, 1) == 1)
        got = true;
    // The same quit as the window's and the panel's: a clean-up in flight is finished first.
    if (got)
        QCoreApplication::quit();
}
