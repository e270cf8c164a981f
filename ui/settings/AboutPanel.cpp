/*
 * Builds the settings page's About card in one pass, keeping nothing for later updates. A top row
 * puts the window icon, or a drawn symbol when none is set, beside the name, version and tagline.
 * A one-pixel divider follows. Then comes one row per entry of a fixed table of symbol, title,
 * shown text and optional address, and a final notice line. Captions go through the textLabel
 * overload that translates and follows the interface language.
 */
#include "ui/settings/AboutPanel.h"

#include "app/Updater.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyph.h"
#include "ui/kit/Icons.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/TextLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Who makes Tidra and where to reach them: fixed with the program, never read from settings.
namespace Maker {
// Fixed texts and addresses for the contact rows and the notice, stored as null-terminated UTF-16
// so they can sit in constexpr tables.
constexpr char16_t company[] = u"Oskrenta";
constexpr char16_t website[] = u"oskrenta.com";
constexpr char16_t websiteURL[] = u"https://oskrenta.com";
constexpr char16_t email[] = u"hello@oskrenta.com";
constexpr char16_t emailURL[] = u"mailto:hello@oskrenta.com?subject=Tidra";
constexpr char16_t productPage[] = u"oskrenta.com/tidra";
constexpr char16_t productURL[] = u"https://oskrenta.com/tidra";
constexpr char16_t repository[] = u"github.com/oskrenta/Tidra";
constexpr char16_t releasesURL[] = u"https://github.com/oskrenta/Tidra/releases";
constexpr char16_t issuesURL[] = u"https://github.com/oskrenta/Tidra/issues";
constexpr char16_t notice[] = u"\u00A9 2025 Oskrenta";
}

// Reads the UTF-16 text up to its terminating zero into a QString.
QString str(const char16_t *s)
{
    return QString::fromUtf16(s);
}

} // namespace

Panel *aboutPanel(QWidget *parent)
{
    auto *panel = new Panel(parent);
    panel->setObjectName(u"aboutPanel"_s);
    panel->content()->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    auto *icon = new QLabel(panel);
    icon->setObjectName(u"appIcon"_s);
    icon->setFixedSize(56, 56);
    // The pixmap is requested at the screen's pixel ratio so the 56-point image stays sharp on
    // high-density displays.
    const qreal ratio = panel->devicePixelRatioF();
    // With no application window icon set, a symbol in the text colour is drawn instead at the
    // same size.
    QPixmap image = QApplication::windowIcon().isNull() ? Icons::pixmap(u"sparkles"_s, 56, Palette::text, ratio)
                                                        : QApplication::windowIcon().pixmap(QSize(56, 56), ratio);
    icon->setPixmap(image);
    // Fits whatever pixmap size comes back into the fixed 56x56 box.
    icon->setScaledContents(true);
    top->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(textLabel(u"Tidra"_s, Fonts::rounded(20, QFont::Bold), 1.0, panel));
    names->addWidget(textLabel(u"Versi "_s + str(Updater::appVersion), Fonts::system(12.5), 0.7, panel));
    names->addWidget(textLabel(u"Cleaner Mac dan hab kerja untuk developer."_s, Fonts::system(12), 0.6, panel));
    top->addLayout(names, 1);
    panel->addLayout(top);

    // The divider is a 1 px auto-filled widget whose Window colour is translucent white, stretched
    // across the card.
    auto *divider = new QWidget(panel);
    divider->setFixedHeight(1);
    divider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, Palette::white(0.3));
    divider->setPalette(pal);
    panel->addWidget(divider);

    // Rows with a null address show their value as plain text; every other row turns it into a
    // link to that address.
    struct Row {
        const char16_t *symbol, *title, *shown, *address;
    };
    const Row rows[] = {
        {u"building.2.fill", u"Pembangun", Maker::company, nullptr},
        {u"globe", u"Laman pembangun", Maker::website, Maker::websiteURL},
        {u"envelope.fill", u"Hubungi", Maker::email, Maker::emailURL},
        {u"safari.fill", u"Laman Tidra", Maker::productPage, Maker::productURL},
        {u"shippingbox.fill", u"Keluaran", Maker::repository, Maker::releasesURL},
        {u"bubble.left.and.text.bubble.right.fill", u"Maklum balas", u"Lapor isu atau idea", Maker::issuesURL},
    };
    const QFont rowFont = Fonts::system(12.5);
    // Each row is glyph, title, a stretch, then the value, so titles line up on the left and
    // values on the right.
    for (const Row &r : rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *symbol = new Glyph(str(r.symbol), 11, 0.6, panel);
        line->addWidget(symbol);
        // Pads every glyph out to a 16 px column, whatever each symbol's own width, so the titles
        // start at the same x.
        line->addSpacing(16 - symbol->width());
        line->addWidget(textLabel(str(r.title), rowFont, 0.65, panel));
        line->addSpacing(8);
        line->addStretch(1);
        if (r.address) {
            // A link reads as written in either language, the feedback line included.
            auto *link = new LinkButton(str(r.shown), str(r.address), rowFont, panel);
            // Each link's object name is built from the row's Malay title, which differs for every
            // row.
            link->setObjectName(u"link-"_s + str(r.title));
            line->addWidget(link);
        } else {
            line->addWidget(textLabel(str(r.shown), rowFont, 1.0, panel));
        }
        panel->addLayout(line);
    }
    // The notice closes the card in smaller, dimmer text than the rows.
    panel->addWidget(textLabel(str(Maker::notice), Fonts::system(11.5), 0.55, panel));
    return panel;
}
