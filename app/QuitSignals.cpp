#include "app/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int s_signals[] = {SIGTERM, SIGHUP, SIGINT};

// A signal handler may only touch lock-free atomics and call async-signal-safe functions: it
// writes the signal's number into a pipe, and the GUI thread reads it from there.
std::atomic<int> s_writeEnd = -1;
std::atomic<int> s_received = 0;
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction s_previous[std::size(s_signals)];

extern "C" void onQuitSignal(int signal)
{
    const int savedErrno = errno;
    if (s_received.exchange(signal) != 0) {
        // Already quitting and asked again: the default action, once this handler returns.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        raise(signal);
    } else {
        const char byte = char(signal);
        [[maybe_unused]] const ssize_t written = write(s_writeEnd.load(), &byte, 1);
    }
    errno = savedErrno;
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
