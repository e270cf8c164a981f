#pragma once

#include <QString>

struct PageEnv;

/// The screenshot tour ("--shot <folder>"): drives the running window through its pages with the
/// user's own scan (the large-files category left out, the scan cache never saved), the hub and
/// simulator loads, a demonstration history in a folder of its own and a clean preview, writes a
/// PNG of the window at each stop into the folder, then ends the process with status 0. Every
/// wait is a timer, so the window keeps drawing while the scan and the loads go on.
namespace ScreenshotTour {
/// Starts the tour on the running application; the launch work calls it when the window's
/// content is shown. A tour already running is not started again.
void start(const QString &folder, const PageEnv &env);
/// Writes a PNG of the clean confirmation when one is shown, else of the main window. Failures
/// (no window, an unwritable folder) write nothing and are not reported.
void snapshot(const QString &path);
}
