#include "engine/GitIndex.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace GitIndex {

namespace {

// Flags of an entry as stored.
constexpr quint16 assumeValidFlag = 0x8000;
constexpr quint16 extendedFlag = 0x4000;
constexpr quint16 nameMask = 0x0FFF;
constexpr quint16 skipWorktreeFlag = 0x4000;   // in the extended flags (version 3 and later)

// ctime, mtime, dev, ino, mode, uid, gid and size come before the object name.
constexpr qsizetype statSize = 40;
constexpr qsizetype modeOffset = 24;
constexpr quint32 typeMask = 0170000;
constexpr quint32 gitlinkType = 0160000;

// The names kept of marked entries and gitlinks, all together: an index whose every entry is
// marked (a checkout made under core.ignoreStat) keeps as much as its names, which version 4
// can make many times the file's size. Past this it is left to git.
constexpr qsizetype keptLimit = 32 * 1024 * 1024;

quint16 be16(const char *p) { return qFromBigEndian<quint16>(p); }
quint32 be32(const char *p) { return qFromBigEndian<quint32>(p); }

// git's own variable-length number of version 4 (varint.c): nothing on overflow or past `end`.
std::optional<quint64> varint(const char *&p, const char *end)
{
    if (p >= end)
        return std::nullopt;
    unsigned char c = static_cast<unsigned char>(*p++);
    quint64 value = c & 127;
    while (c & 128) {
        value += 1;
        if (value == 0 || (value >> 57) != 0 || p >= end)
            return std::nullopt;
        c = static_cast<unsigned char>(*p++);
        value = (value << 7) + (c & 127);
    }
    return value;
}

// Whether the file ends with the checksum of what comes before it, as git checks on reading
// (all zeros when index.skipHash left it out). A file cut short can otherwise still read as one
// whose last entries or extensions are the checksum.
bool checksumHolds(const QByteArray &index, qsizetype hashSize)
{
    const QByteArrayView trailer = QByteArrayView(index).last(hashSize);
    if (trailer == QByteArray(hashSize, '\0'))
        return true;
    const auto algorithm = hashSize == 20 ? QCryptographicHash::Sha1 : QCryptographicHash::Sha256;
    return QCryptographicHash::hash(QByteArrayView(index).first(index.size() - hashSize), algorithm) == trailer;
}

}

std::optional<QList<Entry>> flagged(const QByteArray &index, qsizetype hashSize)
{
    if ((hashSize != 20 && hashSize != 32) || !index.startsWith("DIRC") || index.size() < 12 + hashSize)
        return std::nullopt;
    const quint32 version = be32(index.constData() + 4);
    if (version < 2 || version > 4 || !checksumHolds(index, hashSize))
        return std::nullopt;
    const char *const begin = index.constData();
    const char *const end = begin + index.size() - hashSize;   // the checksum closes the file
    const quint32 count = be32(begin + 8);
    const char *p = begin + 12;
    // Version 4 writes each name as a change of the one before: the name is changed in place,
    // so reading costs what the file holds, not what its names would add up to.
    QByteArray path;
    QList<Entry> marked;
    qsizetype kept = 0;
    for (quint32 i = 0; i < count; ++i) {
        const char *const start = p;
        if (end - p < statSize + hashSize + 2)
            return std::nullopt;
        const bool gitlink = (be32(p + modeOffset) & typeMask) == gitlinkType;
        p += statSize + hashSize;
        const quint16 flags = be16(p);
        p += 2;
        quint16 extended = 0;
        if (flags & extendedFlag) {
            if (version < 3 || end - p < 2)
                return std::nullopt;
            extended = be16(p);
            p += 2;
        }
        if (version == 4) {
            const std::optional<quint64> strip = varint(p, end);
            if (!strip || *strip > quint64(path.size()))
                return std::nullopt;
            const char *nul = static_cast<const char *>(memchr(p, 0, end - p));
            if (!nul || path.size() - qsizetype(*strip) + (nul - p) > nameLimit)
                return std::nullopt;
            path.truncate(path.size() - qsizetype(*strip));
            path.append(p, nul - p);
            p = nul + 1;
        } else {
            const char *nul = static_cast<const char *>(memchr(p, 0, end - p));
            if (!nul || nul - p > nameLimit)
                return std::nullopt;
            path = QByteArray(p, nul - p);
            // One to eight NULs end the name, so that the entry fills a multiple of 8 bytes.
            const qsizetype used = nul - start;
            const char *next = start + ((used + 8) & ~qsizetype(7));
            if (next > end)
                return std::nullopt;
            for (const char *z = nul; z < next; ++z)
                if (*z != 0)
                    return std::nullopt;
            p = next;
        }
        const qsizetype stored = flags & nameMask;
        if (path.isEmpty() || (stored < nameMask ? path.size() != stored : path.size() < nameMask))
            return std::nullopt;
        const bool assume = flags & assumeValidFlag;
        const bool skip = extended & skipWorktreeFlag;
        if (assume || skip || gitlink) {
            kept += path.size();
            if (kept > keptLimit)
                return std::nullopt;
            marked.append({path, assume, skip, gitlink});
        }
    }
    // Extensions follow, each a signature and a length, up to the checksum.
    while (p < end) {
        if (end - p < 8)
            return std::nullopt;
        const quint32 size = be32(p + 4);
        // "link": a split index, whose entries above are only the changes to a shared index.
        if (memcmp(p, "link", 4) == 0 || quint64(end - p - 8) < size)
            return std::nullopt;
        p += 8 + qsizetype(size);
    }
    return marked;
}

}
