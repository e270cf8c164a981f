#include "app/TerminalScan.h"

#include "engine/ByteFormat.h"
#include "engine/Catalog.h"
#include "engine/Dedupe.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "engine/Saturating.h"
#include "engine/ScanRun.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace TerminalScan {

namespace {

void print(const QString &line)
{
    const QByteArray text = (line + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);   // timings show while the scan goes on
}

qint64 total(const QList<CleanCategory> &categories)
{
    qint64 sum = 0;
    for (const CleanCategory &c : categories)
        sum = Saturating::addBytes(sum, c.total());
    return sum;
}

QString safetyName(Safety s)
{
    switch (s) {
    case Safety::Safe: return u"safe"_s;
    case Safety::Review: return u"review"_s;
    case Safety::Locked: break;
    }
    return u"locked"_s;
}

}

QString checkLine(const QList<CleanCategory> &categories)
{
    QStringList paths;
    for (const CleanCategory &c : categories) {
        for (const CleanItem &item : c.items) {
            if (item.safety != Safety::Locked && item.action.isContainer())
                paths.append(item.path);
        }
    }
    const QSet<QString> distinct(paths.cbegin(), paths.cend());

    // A path lies inside another exactly when that one is one of its own "/"-ended beginnings,
    // so looking those up replaces comparing every pair.
    int overlapping = 0;
    for (const QString &path : std::as_const(paths)) {
        for (qsizetype slash = path.indexOf(u'/'); slash >= 0; slash = path.indexOf(u'/', slash + 1)) {
            if (distinct.contains(path.left(slash))) {
                ++overlapping;
                break;
            }
        }
    }
    return u"Semakan: "_s + (distinct.size() == paths.size() ? u"tiada laluan pendua"_s : u"ADA laluan pendua"_s)
        + u", "_s + QString::number(overlapping) + u" item bertindih"_s;
}

QStringList report(QList<CleanCategory> &categories, bool all)
{
    const qint64 before = total(categories);
    const int removed = Dedupe::apply(categories);
    const qint64 after = total(categories);

    QStringList lines;
    const qsizetype shown = all ? 500 : 4;
    for (const CleanCategory &c : std::as_const(categories)) {
        lines.append(u"== "_s + c.id + u": "_s + QString::number(c.items.size()) + u" item, "_s + formatBytes(c.total())
                     + u" boleh dibuang"_s);
        for (const CleanItem &item : c.items.first(std::min(shown, c.items.size())))
            lines.append(u"   "_s + formatBytes(item.size) + u'\t' + safetyName(item.safety) + u'\t' + item.name + u'\t'
                         + item.detail);
    }
    lines.append(u"Jumlah sebelum nyah-pendua: "_s + formatBytes(before) + u", selepas: "_s + formatBytes(after) + u", "_s
                 + QString::number(removed) + u" item dibuang daripada senarai"_s);
    lines.append(checkLine(categories));
    return lines;
}

int run(const QStringList &args)
{
    // The scan runs without the never-touch list then: folders the user excluded are listed again.
    // It only says so; the window, which cleans, sets the file aside.
    if (const std::optional<QString> file = Prefs::defaults().unreadableFile()) {
        QString line = u"Tetapan dalam "_s + *file + u" tak dapat dibaca: senarai Jangan sentuh tak digunakan dalam imbasan ini."_s;
        if (Lang::shared().isEnglish())
            line = Lang::translate(line);
        std::fputs((line + u'\n').toUtf8().constData(), stderr);
    }
    const bool big = args.contains(u"--big"_s);
    QList<CleanCategory> categories = Catalog::blank();
    QStringList ids;
    for (const CleanCategory &c : std::as_const(categories))
        if (c.id != CategoryId::big || big)
            ids.append(c.id);

    // The categories run at once, as in the window, so the run lasts as long as its slowest
    // category instead of all of them added up; each line still gives that category's own time,
    // in catalogue order, printed as soon as the categories before it have ended.
    struct Result {
        bool done = false;
        double seconds = 0;
        QList<CleanItem> items;
    };
    QList<Result> results(ids.size());
    QMutex lock;
    QWaitCondition ended;
    const ScanRun scanRun;
    QThreadPool pool;
    pool.setMaxThreadCount(int(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        pool.start([&, i] {
            QElapsedTimer clock;
            clock.start();
            QList<CleanItem> items = scanRun.scan(ids.at(i));
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            QMutexLocker locker(&lock);
            results[i] = {true, seconds, std::move(items)};
            ended.wakeAll();
        });
    }
    for (qsizetype i = 0; i < ids.size(); ++i) {
        Result result;
        {
            QMutexLocker locker(&lock);
            while (!results.at(i).done)
                ended.wait(&lock);
            result = std::move(results[i]);
        }
        print(u"   masa "_s + ids.at(i) + u": "_s + QString::number(result.seconds, 'f', 1) + u" saat"_s);
        for (CleanCategory &c : categories)
            if (c.id == ids.at(i))
                c.items = std::move(result.items);
    }
    pool.waitForDone();
    for (const QString &line : report(categories, args.contains(u"--all"_s)))
        print(line);
    return 0;
}

}
