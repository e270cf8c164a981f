#include "ui/cleaner/ScanText.h"

#include "ui/kit/Tr.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace ScanText {

qint64 elapsedSeconds(const std::optional<QDateTime> &start, const QDateTime &now)
{
    if (!start)
        return 0;
    // A clock set back while the scan runs would give a negative count.
    return qMax<qint64>(0, start->msecsTo(now) / 1000);
}

QString elapsed(int done, int total, qint64 seconds)
{
    return u"Scanning "_s + QString::number(done) + u" daripada "_s + QString::number(total) + u" kategori · "_s
        + QString::number(seconds) + u" saat"_s;
}

QString percent(double fraction)
{
    // Cut, not rounded; the small allowance keeps 0.29 * 100 (28.999…) at 29.
    const double whole = std::trunc(fraction * 100.0 + 1e-9);
    return QString::number(qint64(whole)) + u'%';
}

QString pill(int done, int total)
{
    return u"Scanning "_s + QString::number(done) + u'/' + QString::number(total);
}

QString stillRunning(const QStringList &pending)
{
    if (pending.isEmpty())
        return {};
    // The table knows the prefix and each category title, not their joined forms.
    QStringList titles;
    for (const QString &title : pending)
        titles.append(Tr::text(title));
    return Tr::text(u"Masih berjalan: "_s) + titles.join(u", "_s);
}

}
