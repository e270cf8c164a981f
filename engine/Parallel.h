#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

/// Parallel loops on a thread pool of the engine's own. The application state's category jobs fill
/// the global pool, so fan-out from inside them must not queue behind them there.
namespace Parallel {
/// Calls `body(i)` for every i in [0, n) on the engine's pool and returns when all calls ended.
/// The calling thread takes a share of the work itself, so a busy pool slows the loop but never
/// stalls it.
void forEach(qsizetype n, const std::function<void(qsizetype)> &body);
/// Threads of the engine's pool.
int width();

/// Jobs that may add more jobs as they learn what is left to do (git runs that depend on
/// another's answer), run on the engine's pool `width` at a time.
class Jobs
{
public:
    Jobs();
    ~Jobs();
    Jobs(const Jobs &) = delete;
    Jobs &operator=(const Jobs &) = delete;
    /// Queues `job`; from any thread, also from inside a running job.
    void add(std::function<void()> job);
    /// Runs the queued jobs and every job they add, the calling thread included, and returns when
    /// all have ended.
    void run(int width);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
}
