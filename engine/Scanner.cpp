// Placeholder: the scanner core arrives with its own change.
#include "engine/Scanner.h"

namespace Scanner {
QString home() { return {}; }
const QSet<QString> &skipTop() { static const QSet<QString> s; return s; }
double sizeMaxAge() { return 10800; }
void setSizeMaxAge(double) {}
QList<CleanItem> scan(const QString &) { return {}; }
qint64 size(const QString &) { return 0; }
SizeMap sizes(const QStringList &) { return {}; }
SizeMap cachedSizes(const QStringList &, double) { return {}; }
QStringList children(const QString &) { return {}; }
}
