#include "engine/Parallel.h"

#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>

namespace Parallel {

namespace {

QThreadPool &pool()
{
    // git runs and cold folder walks spend most of their time waiting on processes and the disk,
    // so twice the cores keeps them busy.
    static QThreadPool p;
    static const bool sized = [] {
        p.setMaxThreadCount(std::max(8, 2 * QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(sized);
    return p;
}

struct Loop {
    qsizetype n = 0;
    std::function<void(qsizetype)> body;
    std::atomic<qsizetype> next{0};
    QMutex lock;
    QWaitCondition allDone;
    qsizetype done = 0;

    // Claims indices until none are left. A helper that starts after the caller has returned
    // finds nothing to claim and never touches `body`.
    void work()
    {
        for (qsizetype i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
            body(i);
            QMutexLocker locker(&lock);
            if (++done == n)
                allDone.wakeAll();
        }
    }
};

}

int width()
{
    return pool().maxThreadCount();
}

void forEach(qsizetype n, const std::function<void(qsizetype)> &body)
{
    if (n <= 0)
        return;
    if (n == 1) {
        body(0);
        return;
    }
    auto loop = std::make_shared<Loop>();
    loop->n = n;
    loop->body = body;
    const qsizetype helpers = std::min<qsizetype>(n - 1, pool().maxThreadCount());
    for (qsizetype h = 0; h < helpers; ++h)
        pool().start([loop] { loop->work(); });
    loop->work();
    QMutexLocker locker(&loop->lock);
    while (loop->done < n)
        loop->allDone.wait(&loop->lock);
}

struct Jobs::State {
    QMutex lock;
    QWaitCondition changed;
    std::deque<std::function<void()>> queue;
    qsizetype unfinished = 0;   // queued or running

    void work()
    {
        QMutexLocker locker(&lock);
        for (;;) {
            while (queue.empty() && unfinished > 0)
                changed.wait(&lock);
            if (queue.empty())
                return;
            std::function<void()> job = std::move(queue.front());
            queue.pop_front();
            locker.unlock();
            job();
            job = nullptr;
            locker.relock();
            if (--unfinished == 0)
                changed.wakeAll();
        }
    }
};

Jobs::Jobs()
    : m_state(std::make_unique<State>())
{
}

Jobs::~Jobs() = default;

void Jobs::add(std::function<void()> job)
{
    QMutexLocker locker(&m_state->lock);
    m_state->queue.push_back(std::move(job));
    ++m_state->unfinished;
    m_state->changed.wakeOne();
}

void Jobs::run(int width)
{
    // Every worker returns only once nothing is queued or running, so none outlives this call.
    forEach(std::max(1, width), [this](qsizetype) { m_state->work(); });
}

}
