#include "ui/kit/Icons.h"

#include "ui/kit/Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QRectF>
#include <QtMath>
#include <QtDebug>

using namespace Qt::Literals::StringLiterals;

// Resources of a static library are registered by hand; the call must sit outside any namespace.
static bool registerIconResource()
{
    Q_INIT_RESOURCE(icons);
    return true;
}

namespace Icons {

namespace {

struct Entry {
    const char16_t *symbol;
    const char16_t *glyph;
};

// SF Symbol -> Material Icons ligature. Every name a page or the catalogue asks for is here;
// the Material set is the filled one, so outline symbols take the nearest outlined glyph.
constexpr Entry kTable[] = {
    {u"arrow.clockwise", u"refresh"},
    {u"arrow.counterclockwise", u"replay"},
    {u"arrow.down.circle", u"download"},
    {u"arrow.down.circle.fill", u"arrow_circle_down"},
    {u"arrow.triangle.2.circlepath", u"sync"},
    {u"arrow.triangle.branch", u"alt_route"},
    {u"arrow.up.arrow.down", u"swap_vert"},
    {u"bubble.left.and.text.bubble.right.fill", u"forum"},
    {u"building.2.fill", u"business"},
    {u"calendar", u"calendar_today"},
    {u"checklist", u"checklist"},
    {u"checkmark.circle.fill", u"check_circle"},
    {u"checkmark.seal.fill", u"verified"},
    {u"checkmark.shield", u"verified_user"},
    {u"chevron.down", u"expand_more"},
    {u"chevron.left.forwardslash.chevron.right", u"code"},
    {u"chevron.right", u"chevron_right"},
    {u"circle", u"radio_button_unchecked"},
    {u"circle.dashed", u"data_usage"},
    {u"clock", u"schedule"},
    {u"clock.arrow.circlepath", u"history"},
    {u"cube.fill", u"view_in_ar"},
    {u"doc.fill", u"description"},
    {u"envelope.fill", u"mail"},
    {u"exclamationmark.triangle.fill", u"warning"},
    {u"folder", u"folder_open"},
    {u"gauge.with.dots.needle.67percent", u"speed"},
    {u"gearshape.fill", u"settings"},
    {u"globe", u"language"},
    {u"hammer.fill", u"hardware"},
    {u"house.fill", u"home"},
    {u"internaldrive", u"storage"},
    {u"iphone.gen3", u"phone_iphone"},
    {u"lock.fill", u"lock"},
    {u"lock.open", u"lock_open"},
    {u"lock.shield", u"security"},
    {u"magnifyingglass", u"search"},
    {u"minus", u"remove"},
    {u"play.fill", u"play_arrow"},
    {u"plus", u"add"},
    {u"power", u"power_settings_new"},
    {u"safari", u"explore"},
    {u"safari.fill", u"explore"},
    {u"shippingbox", u"inventory_2"},
    {u"shippingbox.circle", u"archive"},
    {u"shippingbox.fill", u"inventory_2"},
    {u"sparkles", u"auto_awesome"},
    {u"sparkles.rectangle.stack.fill", u"auto_awesome_motion"},
    {u"terminal", u"terminal"},
    {u"trash", u"delete_outline"},
    {u"trash.fill", u"delete"},
    {u"xmark", u"close"},
    {u"xmark.circle.fill", u"cancel"},
};

// Drawn for a name the table lacks, so the gap shows on screen instead of a blank.
constexpr auto kMissingGlyph = u"help_outline";

// SF Symbols sit larger than their point size suggests; Material glyphs fill 20 of 24 units of
// their em. This brings a Material glyph to the visual size of a symbol of the same point size.
constexpr qreal kScale = 1.2;

const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const Entry &e : kTable)
            m.insert(QString::fromUtf16(e.symbol), QString::fromUtf16(e.glyph));
        return m;
    }();
    return map;
}

QStringList &unknown()
{
    static QStringList names;
    return names;
}

// The family registered from the embedded font; empty when it could not be loaded.
const QString &embeddedFamily()
{
    static const QString loaded = [] {
        registerIconResource();
        const int id = QFontDatabase::addApplicationFont(u":/fonts/MaterialIcons-Regular.ttf"_s);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qWarning("Icons: the embedded Material Icons font could not be loaded");
            return QString();
        }
        return families.first();
    }();
    return loaded;
}

QString family()
{
    const QString &loaded = embeddedFamily();
    return loaded.isEmpty() ? u"Material Icons"_s : loaded;
}

QString glyphOrPlaceholder(const QString &symbol)
{
    if (auto g = glyph(symbol))
        return *g;
    if (!unknown().contains(symbol)) {
        unknown().append(symbol);
        qWarning("Icons: no glyph for \"%s\"", qUtf8Printable(symbol));
    }
    return QString::fromUtf16(kMissingGlyph);
}

}

std::optional<QString> glyph(const QString &symbol)
{
    const auto it = table().constFind(symbol);
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}

QStringList names()
{
    QStringList all = table().keys();
    all.sort();
    return all;
}

QFont font(qreal size, const QPaintDevice *device)
{
    QFont f(family());
    Fonts::setSize(f, size * kScale, device);
    f.setStyleStrategy(QFont::NoFontMerging);   // a wrong ligature must not fall back to letters
    return f;
}

bool fontLoaded()
{
    return !embeddedFamily().isEmpty();
}

void paint(QPainter &painter, const QRectF &rect, const QString &symbol, qreal size, const QColor &color)
{
    const QString text = glyphOrPlaceholder(symbol);
    painter.save();
    painter.setFont(font(size, painter.device()));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);   // the font's em box is its line: ascent 1 em, no descent
    painter.restore();
}

QPixmap pixmap(const QString &symbol, qreal size, const QColor &color, qreal devicePixelRatio)
{
    const int side = qCeil(size * kScale * devicePixelRatio);
    QPixmap pm(side, side);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, QRectF(0, 0, side / devicePixelRatio, side / devicePixelRatio), symbol, size, color);
    return pm;
}

QIcon icon(const QString &symbol, const QColor &color, qreal size)
{
    QIcon result;
    for (qreal dpr : {1.0, 2.0})
        result.addPixmap(pixmap(symbol, size, color, dpr));
    return result;
}

QStringList unknownNames()
{
    return unknown();
}

}
