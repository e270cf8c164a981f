/*
 * Small text helpers: strict integers, epoch seconds, UTF-8 file text, regex captures and the last
 * component of a path. Each gives nothing rather than a partial value when its input does not fit.
 */
#include "hub/HubText.h"

#include "engine/SmallFile.h"

#include <QStringDecoder>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace HubText {

std::optional<qint64> decimalInteger(const QString &text)
{
    // A lone sign or empty text fails the size check; digits that overflow 64 bits pass the loop
    // but fail toLongLong.
    const qsizetype from = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (text.size() <= from)
        return std::nullopt;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QDateTime> epochDate(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // The 1e14 bound keeps seconds times 1000 well inside the 64-bit range; "1.5" becomes 1500 ms
    // after rounding.
    if (!ok || !std::isfinite(seconds) || std::abs(seconds) > 1e14)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC);
}

std::optional<QString> readText(const QString &file)
{
    const std::optional<QByteArray> bytes = SmallFile::read(file);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> firstGroup(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpressionMatch m = pattern.match(text);
    // A start below zero means group 1 took no part in the match, which is told apart from a group
    // that matched empty text.
    if (!m.hasMatch() || m.capturedStart(1) < 0)
        return std::nullopt;
    return m.captured(1);
}

QRegularExpression pattern(const QString &text, bool lines)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (lines)
        options |= QRegularExpression::MultilineOption;
    return QRegularExpression(text, options);
}

QString lastComponent(const QString &path)
{
    QString p = path;
    // "/a/b//" is trimmed to "/a/b" and gives "b"; "///" stops at "/" and returns it whole; text
    // with no slash comes back unchanged, since lastIndexOf gives -1.
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    if (p == u"/"_s)
        return p;
    return p.mid(p.lastIndexOf(u'/') + 1);
}

}
