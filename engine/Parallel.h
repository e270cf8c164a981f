#pragma once

#include <QtGlobal>

#include <functional>

/// Parallel loops on a thread pool of the engine's own. The application state's category jobs fill
/// the global pool, so fan-out from inside them must not queue behind them there.
namespace Parallel {
/// Calls `body(i)` for every i in [0, n) on the engine's pool and returns when all calls ended.
/// The calling thread takes a share of the work itself, so a busy pool slows the loop but never
/// stalls it.
void forEach(qsizetype n, const std::function<void(qsizetype)> &body);
/// Threads of the engine's pool.
int width();
}
