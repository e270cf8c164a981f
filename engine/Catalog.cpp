/*
 * Holds the fixed category table: each entry pairs an id with its display texts, icon, three theme
 * colours, scan function and ordering choice. entry finds a row by id, blank turns every row into
 * a fresh CleanCategory, and ids lists the ids, each in table order. The preset themes are
 * function-local statics built on first use and handed out by reference.
 */
#include "engine/Catalog.h"

#include "engine/Scanner.h"

#include <algorithm>

namespace {
// Converts the UTF-16 literal id into the QString that Theme holds.
Theme theme(const char16_t *id, quint32 a, quint32 b, quint32 glow)
{
    return Theme{QString::fromUtf16(id), a, b, glow};
}
}

// Built once on first call; every caller shares the same object.
const Theme &Theme::overview() { static const Theme t = theme(u"overview", 0x6B1A5E, 0x1E0A2B, 0xF05CC0); return t; }
const Theme &Theme::worktrees() { static const Theme t = theme(u"worktrees", 0x0B4A63, 0x03161F, 0x38BDF8); return t; }
const Theme &Theme::builds() { static const Theme t = theme(u"builds", 0x4B2A85, 0x140A28, 0xA78BFA); return t; }
const Theme &Theme::dev() { static const Theme t = theme(u"dev", 0x14532D, 0x03150B, 0x4ADE80); return t; }
const Theme &Theme::sims() { static const Theme t = theme(u"sims", 0x0E4D5C, 0x031A20, 0x22D3EE); return t; }

namespace Catalog {

namespace {
// Row order is the catalogue order used for scanning and listing. The texts are views of string
// literals, so they stay valid for the whole program. Only the worktree, home and downloads rows
// sort by safety first.
const Entry s_entries[] = {
    {CategoryId::system, u"Sampah sistem", u"Cache aplikasi, log dan Trash.", u"trash.fill",
     0x0F5A36, 0x051D11, 0x2ECC71, &Scanner::system, false},
    {CategoryId::xcode, u"Xcode", u"Fail build, simbol peranti dan data simulator.", u"hammer.fill",
     0x0C3F85, 0x05122B, 0x3B9BFF, &Scanner::xcode, false},
    {CategoryId::dev, u"Cache developer", u"Gradle, npm, model AI dan emulator Android.", u"shippingbox.fill",
     0x7F3D0C, 0x261004, 0xFF9A3B, &Scanner::dev, false},
    {CategoryId::node, u"node_modules", u"Boleh dipasang semula dengan npm install.", u"cube.fill",
     0x0B5F64, 0x041D20, 0x2ED3C6, &Scanner::nodeModules, false},
    {CategoryId::worktree, u"Worktree git", u"Salinan projek daripada sesi Claude Code dan git worktree lain.",
     u"arrow.triangle.branch", 0x5C1466, 0x1C0622, 0xE056FD, &Scanner::worktrees, true},
    {CategoryId::home, u"Folder home", u"Folder besar dalam folder pengguna, sandaran lama dan data alat.", u"house.fill",
     0x33415C, 0x0D1424, 0x8FA3C7, &Scanner::homeFolders, true},
    {CategoryId::downloads, u"Downloads", u"Pemasang, pendua dan fail lama dalam folder Downloads.",
     u"arrow.down.circle.fill", 0x6E5607, 0x211A03, 0xEAB308, &Scanner::downloads, true},
    {CategoryId::big, u"Fail besar", u"Fail melebihi 300 MB dalam Desktop, Documents dan Movies.", u"doc.fill",
     0x7D143B, 0x270612, 0xFF5C8A, &Scanner::bigFiles, false},
};
}

std::span<const Entry> entries()
{
    return s_entries;
}

const Entry *entry(QStringView id)
{
    // Linear search over the rows; the first row whose id matches is returned.
    const auto it = std::find_if(std::begin(s_entries), std::end(s_entries), [id](const Entry &e) { return e.id == id; });
    // An unknown id gives nullptr rather than a row.
    return it == std::end(s_entries) ? nullptr : it;
}

QList<CleanCategory> blank()
{
    QList<CleanCategory> out;
    for (const Entry &e : s_entries) {
        // Each category starts with no items and scanned left false.
        CleanCategory c;
        c.id = e.id.toString();
        c.title = e.title.toString();
        c.subtitle = e.subtitle.toString();
        c.icon = e.icon.toString();
        // The theme takes the category's id, and since themes compare by id, a category's theme
        // equals another's only when their ids do.
        c.theme = Theme{c.id, e.a, e.b, e.glow};
        out.append(std::move(c));
    }
    return out;
}

QStringList ids()
{
    QStringList out;
    for (const Entry &e : s_entries)
        out.append(e.id.toString());
    return out;
}

}
