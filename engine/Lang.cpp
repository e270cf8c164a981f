#include "engine/Lang.h"

#include "engine/LangTable.h"
#include "engine/Prefs.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString s_separator = u" · "_s;

bool isKnown(const QString &code)
{
    return code == u"ms"_s || code == u"en"_s;
}

struct Pattern {
    QRegularExpression re;
    QString english;
    qsizetype literal = 0;   // characters of the key outside its placeholders
};

struct Table {
    QHash<QString, QString> exact;
    std::vector<Pattern> patterns;
};

const Table &table()
{
    static const Table t = [] {
        Table built;
        static const QRegularExpression placeholder(u"\\{\\d+\\}"_s);
        for (const LangPair &pair : langPairs()) {
            const QString malay = QString::fromUtf16(pair.malay);
            const QString english = QString::fromUtf16(pair.english);
            if (!malay.contains(u'{')) {
                built.exact.insert(malay, english);   // a later row with the same key wins
                continue;
            }
            QString expression = u"^"_s;
            qsizetype from = 0, literal = malay.size();
            QRegularExpressionMatchIterator it = placeholder.globalMatch(malay);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                expression += QRegularExpression::escape(malay.mid(from, m.capturedStart() - from)) + u"(.+?)"_s;
                from = m.capturedEnd();
                literal -= m.capturedLength();
            }
            expression += QRegularExpression::escape(malay.mid(from)) + u"$"_s;
            QRegularExpression re(expression, QRegularExpression::DotMatchesEverythingOption);
            if (!re.isValid())
                continue;
            re.optimize();
            built.patterns.push_back({std::move(re), english, literal});
        }
        // The most specific key is tried first, whatever the table's order: "Erase 3 simulator"
        // is the "Erase {1} simulator" text, not the name "3 simulator" in "Erase {1}". Keys
        // with as much fixed text keep their order in the table.
        std::stable_sort(built.patterns.begin(), built.patterns.end(),
                         [](const Pattern &a, const Pattern &b) { return a.literal > b.literal; });
        return built;
    }();
    return t;
}

// Translations are looked up from the GUI thread and, now and then, from scans and tests.
QMutex s_cacheLock;
QHash<QString, QString> s_cache;
// Matching is cheap; one lock keeps the shared compiled expressions out of any doubt.
QMutex s_matchLock;

void clearCache()
{
    QMutexLocker locker(&s_cacheLock);
    s_cache.clear();
}

// The template with each "{n}" (n up to the number of captures) replaced by the translation of
// capture n, in one pass: an inserted value is never searched for placeholders again.
QString fill(const QString &english, const QStringList &captures)
{
    QString out;
    out.reserve(english.size());
    qsizetype i = 0;
    while (i < english.size()) {
        if (english.at(i) == u'{') {
            const qsizetype close = english.indexOf(u'}', i + 1);
            if (close > i + 1) {
                const QString digits = english.mid(i + 1, close - i - 1);
                bool ok = false;
                const int n = digits.toInt(&ok);
                if (ok && n >= 1 && n <= captures.size() && digits == QString::number(n)) {
                    out += Lang::translate(captures.at(n - 1));
                    i = close + 1;
                    continue;
                }
            }
        }
        out += english.at(i);
        ++i;
    }
    return out;
}

bool isDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Details keep the dates their scan wrote, in the language of that moment ("15 Mac 2024"), and the
// scan cache keeps them so. An English window shows such a date as an English scan writes it.
std::optional<QString> englishShortDate(const QString &s)
{
    static const QStringList malayMonths = [] {
        const QLocale ms(u"ms_MY"_s);
        QStringList names;
        for (int month = 1; month <= 12; ++month)
            names.append(ms.toString(QDate(2001, month, 15), u"MMM"_s));
        return names;
    }();
    const QStringList parts = s.split(u' ');
    if (parts.size() != 3 || parts.at(0).size() > 2 || parts.at(2).size() != 4 || !isDigits(parts.at(0))
        || !isDigits(parts.at(2)))
        return std::nullopt;
    const qsizetype month = malayMonths.indexOf(parts.at(1));
    if (month < 0)
        return std::nullopt;
    const QDate date(parts.at(2).toInt(), int(month) + 1, parts.at(0).toInt());
    if (!date.isValid())
        return std::nullopt;
    // en_MY, as the scanners use: it writes September "Sept".
    return QLocale(u"en_MY"_s).toString(date, u"d MMM yyyy"_s);
}

QString compute(const QString &s)
{
    const Table &t = table();
    if (const auto found = t.exact.constFind(s); found != t.exact.cend())
        return *found;
    if (std::optional<QString> date = englishShortDate(s))
        return *date;

    for (const Pattern &p : t.patterns) {
        QRegularExpressionMatch m;
        {
            QMutexLocker locker(&s_matchLock);
            m = p.re.match(s);
        }
        if (!m.hasMatch())
            continue;
        QStringList captures;
        for (int n = 1; n <= p.re.captureCount(); ++n)
            captures.append(m.captured(n));
        const QString filled = fill(p.english, captures);
        if (filled != s)
            return filled;
        break;   // the first matching pattern decides, even when it changes nothing
    }

    if (s.contains(s_separator)) {
        QStringList pieces = s.split(s_separator);
        for (QString &piece : pieces)
            piece = Lang::translate(piece);
        return pieces.join(s_separator);
    }
    return s;
}

}

Lang::Lang()
{
    std::optional<QString> start;
    if (QCoreApplication::instance())
        start = codeFromArguments(QCoreApplication::arguments());
    if (start)
        m_english.store(*start == u"en"_s);
    else
        reload();
}

Lang &Lang::shared()
{
    static Lang *lang = new Lang;
    return *lang;
}

QString Lang::code() const
{
    return isEnglish() ? u"en"_s : u"ms"_s;
}

void Lang::setCode(const QString &code)
{
    apply(code, true);
}

void Lang::setCodeForRun(const QString &code)
{
    apply(code, false);
}

void Lang::apply(const QString &code, bool store)
{
    if (!isKnown(code))
        return;
    if (store)
        Prefs::set(Prefs::language, code);
    clearCache();
    const bool english = code == u"en"_s;
    if (m_english.exchange(english) != english)
        emit codeChanged();
}

void Lang::reload()
{
    const bool english = Prefs::get(Prefs::language) == u"en"_s;
    clearCache();
    if (m_english.exchange(english) != english)
        emit codeChanged();
}

std::optional<QString> Lang::codeFromArguments(const QStringList &args)
{
    const qsizetype at = args.indexOf(u"--lang"_s);
    if (at < 0 || at + 1 >= args.size() || !isKnown(args.at(at + 1)))
        return std::nullopt;
    return args.at(at + 1);
}

QString Lang::translate(const QString &malay)
{
    {
        QMutexLocker locker(&s_cacheLock);
        if (const auto found = s_cache.constFind(malay); found != s_cache.cend())
            return *found;
    }
    const QString result = compute(malay);
    QMutexLocker locker(&s_cacheLock);
    s_cache.insert(malay, result);
    return result;
}

QString Lang::text(const QString &malay)
{
    return shared().isEnglish() ? translate(malay) : malay;
}

QString Lang::text(const QString &malay, qsizetype count)
{
    if (!shared().isEnglish())
        return malay;
    if (count != 1) {
        static const QHash<QString, QString> plurals = [] {
            QHash<QString, QString> map;
            for (const LangPair &pair : langPlurals())
                map.insert(QString::fromUtf16(pair.malay), QString::fromUtf16(pair.english));
            return map;
        }();
        if (const auto found = plurals.constFind(malay); found != plurals.cend())
            return *found;
    }
    return translate(malay);
}

bool Lang::isCached(const QString &malay)
{
    QMutexLocker locker(&s_cacheLock);
    return s_cache.contains(malay);
}
