#include "ui/kit/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>

using namespace Qt::Literals::StringLiterals;

namespace Fonts {

namespace {
qreal dpiOf(const QPaintDevice *device)
{
    if (device && device->logicalDpiY() > 0)
        return device->logicalDpiY();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96;
}

QString roundedFamily()
{
    static const QString family = [] {
        for (const QString &f : {u"SF Pro Rounded"_s, u"Nunito"_s, u"Varela Round"_s, u"Quicksand"_s})
            if (QFontDatabase::hasFamily(f))
                return f;
        return QString();
    }();
    return family;
}
}

void setSize(QFont &font, qreal size, const QPaintDevice *device)
{
    // Point sizes scale with DPI (96 on Linux, 72 on macOS, 72 for a fresh QImage); the layout's
    // points are pixels, so convert through the device that will draw the text.
    font.setPointSizeF(size * 72.0 / dpiOf(device));
}

QFont system(qreal size, QFont::Weight weight, const QPaintDevice *device)
{
    QFont font = QGuiApplication::font();
    font.setWeight(weight);
    setSize(font, size, device);
    return font;
}

QFont rounded(qreal size, QFont::Weight weight, const QPaintDevice *device)
{
    QFont font = system(size, weight, device);
    if (const QString family = roundedFamily(); !family.isEmpty())
        font.setFamilies({family, font.family()});
    return font;
}

}
