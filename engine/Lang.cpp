// Placeholder: the translation table arrives with its own change.
#include "engine/Lang.h"

using namespace Qt::Literals::StringLiterals;

Lang::Lang() = default;
Lang &Lang::shared() { static Lang *lang = new Lang; return *lang; }
QString Lang::code() const { return u"ms"_s; }
void Lang::setCode(const QString &) {}
void Lang::setCodeForRun(const QString &) {}
QString Lang::translate(const QString &malay) { return malay; }
QString Lang::text(const QString &malay) { return malay; }
