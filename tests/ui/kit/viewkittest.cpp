#include "TempHome.h"
#include "TestMain.h"

#include "engine/Catalog.h"
#include "engine/Lang.h"
#include "platform/Opener.h"
#include "ui/cleaner/ScanButton.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/EdgeFade.h"
#include "ui/kit/FilterChip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GlyphButton.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Icons.h"
#include "ui/kit/MenuButton.h"
#include "ui/kit/Opening.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/SearchBox.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/SelectionText.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TextButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"
#include "ui/window/ThemedBackground.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The widget painted on a transparent pixmap, without any window background.
QImage paintOf(QWidget *w)
{
    w->ensurePolished();
    if (!w->testAttribute(Qt::WA_Resized) && !w->parentWidget())
        w->resize(w->sizeHint());
    QPixmap pm(w->size());
    pm.fill(Qt::transparent);
    w->render(&pm, {}, {}, QWidget::DrawChildren);
    return pm.toImage().convertToFormat(QImage::Format_ARGB32);
}

void hover(QWidget *w)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &enter);
}

// Paints itself white without filling its background, as the app's lists and chip rows do. Qt
// 6.4 leaves the parent unpainted beneath a child that fills its background (an opaque one) even
// when an effect above it lets that show through, so an autofilled list would fade into whatever
// the pixmap held before, not into the black behind it.
class WhiteSheet final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::white); }
};

int inkedPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 40;
    return n;
}

bool near(QRgb actual, const QColor &expected, int tolerance = 4)
{
    return std::abs(qRed(actual) - expected.red()) <= tolerance && std::abs(qGreen(actual) - expected.green()) <= tolerance
        && std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// One of the buttons that draw their whole look, by the name the tables use.
std::unique_ptr<DrawnButton> drawnButton(const QString &kind)
{
    if (kind == u"pill")
        return std::make_unique<PillButton>(u"Scan semula"_s, u"arrow.clockwise"_s);
    if (kind == u"icon")
        return std::make_unique<IconButton>(u"xmark"_s, u"Benarkan semula (scan semula untuk nampak)"_s);
    if (kind == u"filter")
        return std::make_unique<FilterChip>(u"Semua"_s, 3, false);
    if (kind == u"scan")
        return std::make_unique<ScanButton>();
    if (kind == u"menu") {
        auto menu = std::make_unique<MenuButton>(u"clock"_s);
        menu->setLabel(u"Umur: semua"_s);
        return menu;
    }
    if (kind == u"text")
        return std::make_unique<TextButton>(u"Set semula tapisan"_s);
    if (kind == u"switch")
        return std::make_unique<Switch>();
    return std::make_unique<GlyphButton>(u"xmark.circle.fill"_s, 12, 0.6);
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

}

class ViewKitTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void iconsDraw_data();
    void iconsDraw();
    void unknownIcon();

    void sizes();
    void fills_data();
    void fills();
    void pillLabel_data();
    void pillLabel();
    void pressTarget_data();
    void pressTarget();
    void hoverFlag();
    void focusRingOnlyFromTheKeyboard_data();
    void focusRingOnlyFromTheKeyboard();
    void spinner_data();
    void spinner();
    void searchBox();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void headerTrailing();
    void panelTakesFullWidth();
    void iconButtonTooltip_data();
    void iconButtonTooltip();

    void background();
    void backgroundBlend();

    void roundedShape_data();
    void roundedShape();

    void edgeFadeDimsOnlyItsEdges_data();
    void edgeFadeDimsOnlyItsEdges();

    void clampedTextElidesAsWritten();

    void openingThatFailsSaysSo_data();
    void openingThatFailsSaysSo();
    void openerIsHeard_data();
    void openerIsHeard();

private:
    std::unique_ptr<TempHome> m_home;
};

void ViewKitTest::initTestCase()
{
    m_home = std::make_unique<TempHome>();
}

void ViewKitTest::iconsDraw_data()
{
    QTest::addColumn<QString>("symbol");
    for (const QString &name : Icons::names())
        QTest::newRow(qPrintable(name)) << name;
    // The catalogue names its own icons; each must be in the table too.
    for (const CleanCategory &c : Catalog::blank())
        QTest::newRow(qPrintable(u"category "_s + c.id)) << c.icon;
}

void ViewKitTest::iconsDraw()
{
    QFETCH(QString, symbol);
    QVERIFY(Icons::fontLoaded());
    const std::optional<QString> glyph = Icons::glyph(symbol);
    QVERIFY2(glyph, qPrintable(symbol));

    // A misspelt ligature would shape into one glyph per letter (or draw nothing at all).
    QTextLayout layout(*glyph, Icons::font(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes().size();
    QCOMPARE(glyphs, qsizetype(1));

    QVERIFY(inkedPixels(Icons::pixmap(symbol, 24, Qt::white).toImage()) > 20);
    QVERIFY(!Icons::unknownNames().contains(symbol));
}

void ViewKitTest::unknownIcon()
{
    const QString name = u"no.such.symbol"_s;
    QVERIFY(!Icons::glyph(name));
    QTest::ignoreMessage(QtWarningMsg, "Icons: no glyph for \"no.such.symbol\"");
    // Drawn as a visible placeholder, and remembered for the checks that list gaps.
    QVERIFY(inkedPixels(Icons::pixmap(name, 24, Qt::white).toImage()) > 20);
    QVERIFY(Icons::unknownNames().contains(name));
}

void ViewKitTest::sizes()
{
    // Laid out in a page with room to spare, each keeps its own size: nothing stretches a
    // button or a chip, and the header takes the whole width but only its own height.
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new SectionHeader(u"gearshape.fill"_s, u"Settings"_s, u"Update, monitoring, kecualian dan history."_s,
                                     Palette::themeGlow(Theme::overview()), u"12 GB"_s, u"dibebaskan sepanjang masa"_s);
    column->addWidget(header);
    auto *icon = new IconButton(u"trash"_s, u"Padam peranti"_s);
    auto *chip = new Chip(u"CI lulus"_s, Palette::okColor);
    auto *filter = new FilterChip(u"Semua"_s, 12, true);
    auto *pill = new PillButton(u"Scan semula"_s, u"arrow.clockwise"_s);
    auto *row = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(icon), static_cast<QWidget *>(chip), static_cast<QWidget *>(filter),
                       static_cast<QWidget *>(pill)})
        row->addWidget(w);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QCOMPARE(icon->size(), QSize(28, 28));
    // 52 above, the 58-high tile row, 16 below, whatever the trailing column holds.
    QCOMPARE(header->geometry(), QRect(0, 0, 900, 126));

    // Capsules: padding around one line of text, never thinner than the padding plus the font,
    // and the painted capsule fills the widget to its edges, its corners left clear.
    const struct {
        QWidget *widget;
        int padY;
        qreal fontSize;
    } capsules[] = {{chip, 3, 11}, {filter, 6, 12.5}, {pill, 11, 14}};
    for (const auto &c : capsules) {
        const char *name = c.widget->metaObject()->className();
        const QSize size = c.widget->size();
        QVERIFY2(size == c.widget->sizeHint(), name);
        QVERIFY2(size.height() >= 2 * c.padY + c.fontSize && size.height() <= 2 * c.padY + 2 * c.fontSize, name);
        QVERIFY2(size.width() > size.height(), name);
        const QImage img = paintOf(c.widget);
        const int midX = img.width() / 2, midY = img.height() / 2;
        for (QPoint edge : {QPoint(midX, 0), QPoint(midX, img.height() - 1), QPoint(0, midY), QPoint(img.width() - 1, midY)})
            QVERIFY2(qAlpha(img.pixel(edge)) > 0,
                     qPrintable(u"%1 at %2,%3"_s.arg(QString::fromLatin1(name)).arg(edge.x()).arg(edge.y())));
        QVERIFY2(qAlpha(img.pixel(0, 0)) == 0, name);
    }
}

void ViewKitTest::fills_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("flag");       // filled / selected, as the kind has it
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<qreal>("opacity");   // of the white fill where no text is drawn

    QTest::newRow("pill filled") << u"pill"_s << true << false << true << 1.0;
    QTest::newRow("pill filled, hovered") << u"pill"_s << true << true << true << 0.92;
    QTest::newRow("pill") << u"pill"_s << false << false << true << 0.12;
    QTest::newRow("pill hovered") << u"pill"_s << false << true << true << 0.2;
    QTest::newRow("pill disabled keeps its look") << u"pill"_s << false << false << false << 0.12;
    QTest::newRow("filter selected") << u"filter"_s << true << false << true << 0.24;
    QTest::newRow("filter") << u"filter"_s << false << false << true << 0.09;
    QTest::newRow("filter hovered: no effect") << u"filter"_s << false << true << true << 0.09;
    QTest::newRow("icon button") << u"icon"_s << false << false << true << 0.1;
    QTest::newRow("icon button hovered") << u"icon"_s << false << true << true << 0.2;
    QTest::newRow("icon button disabled") << u"icon"_s << false << false << false << 0.35 * 0.1;
}

void ViewKitTest::fills()
{
    QFETCH(QString, kind);
    QFETCH(bool, flag);
    QFETCH(bool, hovered);
    QFETCH(bool, enabled);
    QFETCH(qreal, opacity);

    std::unique_ptr<QWidget> w;
    if (kind == u"pill")
        w = std::make_unique<PillButton>(u"Clean"_s, u"sparkles"_s, flag, Palette::themeA(Theme::overview()));
    else if (kind == u"filter")
        w = std::make_unique<FilterChip>(u"Semua"_s, 0, flag);
    else
        w = std::make_unique<IconButton>(u"trash"_s, u"Padam"_s);
    w->setEnabled(enabled);
    if (hovered)
        hover(w.get());

    const QImage img = paintOf(w.get());
    // Left of the content, inside the shape's straight or round edge: fill only.
    const QRgb px = img.pixel(6, img.height() / 2);
    QVERIFY2(std::abs(qAlpha(px) - qRound(opacity * 255)) <= 2,
             qPrintable(u"alpha %1, expected %2"_s.arg(qAlpha(px)).arg(qRound(opacity * 255))));
    QVERIFY(near(px, Qt::white, 2));
    // The rounded corner itself is left clear.
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
}

void ViewKitTest::pillLabel_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("labelInTint");
    QTest::newRow("filled") << true << false << true;
    QTest::newRow("filled, hovered") << true << true << true;
    QTest::newRow("not filled ignores the tint") << false << false << false;
    QTest::newRow("not filled, hovered") << false << true << false;
}

void ViewKitTest::pillLabel()
{
    QFETCH(bool, filled);
    QFETCH(bool, hovered);
    QFETCH(bool, labelInTint);
    PillButton pill(u"Clean"_s, u"sparkles"_s, filled, QColor(220, 0, 0));
    if (hovered)
        hover(&pill);
    const QImage img = paintOf(&pill);
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            red += qAlpha(px) > 200 && qRed(px) > 150 && qGreen(px) < 90 && qBlue(px) < 90;
        }
    QCOMPARE(red > 10, labelInTint);
}

void ViewKitTest::pressTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("cornerPresses");   // whether a press just inside the rectangle's corner counts
    QTest::newRow("pill: capsule") << u"pill"_s << false;
    QTest::newRow("icon button: rounded tile") << u"icon"_s << false;
    QTest::newRow("filter chip: capsule") << u"filter"_s << false;
    QTest::newRow("scan button: disc") << u"scan"_s << false;
    QTest::newRow("menu label: whole rectangle") << u"menu"_s << true;
    QTest::newRow("text button: whole rectangle") << u"text"_s << true;
    QTest::newRow("switch: whole rectangle") << u"switch"_s << true;
    QTest::newRow("glyph button: whole rectangle") << u"glyph"_s << true;
}

void ViewKitTest::pressTarget()
{
    QFETCH(QString, kind);
    QFETCH(bool, cornerPresses);
    const std::unique_ptr<DrawnButton> b = drawnButton(kind);
    b->resize(b->sizeHint());
    QSignalSpy clicked(b.get(), &QAbstractButton::clicked);
    QTest::mouseClick(b.get(), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(clicked.count(), cornerPresses ? 1 : 0);
    QTest::mouseClick(b.get(), Qt::LeftButton, {}, b->rect().center());
    QCOMPARE(clicked.count(), cornerPresses ? 2 : 1);
    const int before = int(clicked.count());
    b->setEnabled(false);
    QTest::mouseClick(b.get(), Qt::LeftButton, {}, b->rect().center());
    QCOMPARE(clicked.count(), before);
    if (kind == u"icon")
        QVERIFY(!b->toolTip().isEmpty());   // a disabled button keeps its tooltip
}

void ViewKitTest::hoverFlag()
{
    PillButton pill(u"Scan semula"_s, u"arrow.clockwise"_s);
    pill.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pill));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&pill, &leave);
    QVERIFY(!pill.hovered());
    hover(&pill);
    QVERIFY(pill.hovered());
    QApplication::sendEvent(&pill, &leave);
    QVERIFY(!pill.hovered());
    // Hidden under the pointer it gets no leave event, and must not come back lit.
    hover(&pill);
    pill.hide();
    QVERIFY(!pill.hovered());
}

void ViewKitTest::focusRingOnlyFromTheKeyboard_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : {u"pill"_s, u"icon"_s, u"filter"_s, u"scan"_s, u"menu"_s, u"switch"_s})
        QTest::newRow(qPrintable(kind)) << kind;
}

void ViewKitTest::focusRingOnlyFromTheKeyboard()
{
    QFETCH(QString, kind);
    QWidget window;   // a child, as on a page: the scan button's glow needs a parent to draw into
    const std::unique_ptr<DrawnButton> owned = drawnButton(kind);
    DrawnButton *b = owned.get();
    b->setParent(&window);
    b->resize(b->sizeHint());
    window.resize(b->size() + QSize(20, 20));
    b->move(10, 10);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto shot = [&] { return window.grab().toImage(); };
    b->clearFocus();   // the window may have given it the focus on showing
    const QImage idle = shot();

    b->setFocus(Qt::MouseFocusReason);
    QVERIFY(b->hasFocus());
    QCOMPARE(shot(), idle);   // a click gives focus but no ring
    b->clearFocus();
    b->setFocus(Qt::TabFocusReason);
    const QImage ring = shot();
    QVERIFY(ring != idle);
    // Focus coming back from a menu (the menu label's own) keeps the ring.
    b->clearFocus();
    b->setFocus(Qt::PopupFocusReason);
    QCOMPARE(shot(), ring);
    b->setParent(nullptr);
}

void ViewKitTest::spinner_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qreal>("side");   // 0: the kind's own
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << int(Spinner::Small) << 0.0 << QSize(14, 14);
    QTest::newRow("small, 13") << int(Spinner::Small) << 13.0 << QSize(13, 13);
    QTest::newRow("large") << int(Spinner::Large) << 0.0 << QSize(32, 32);
}

void ViewKitTest::spinner()
{
    QFETCH(int, kind);
    QFETCH(qreal, side);
    QFETCH(QSize, size);
    std::unique_ptr<Spinner> s = side > 0 ? std::make_unique<Spinner>(Spinner::Kind(kind), side)
                                          : std::make_unique<Spinner>(Spinner::Kind(kind));
    QCOMPARE(s->size(), size);
    QCOMPARE(s->sizeHint(), size);
    QVERIFY(!s->spinning());   // nothing turns off screen

    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.get()));
    QVERIFY(s->spinning());
    const QImage first = paintOf(s.get());
    QVERIFY(inkedPixels(first) > 0);
    QTRY_VERIFY(paintOf(s.get()) != first);   // it turns
    s->hide();
    QVERIFY(!s->spinning());
}

void ViewKitTest::searchBox()
{
    SearchBox box(u"Cari nama"_s);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.width(), 230);
    auto *field = box.findChild<QLineEdit *>(u"search"_s);
    auto *clear = box.findChild<QAbstractButton *>(u"clearSearch"_s);
    QVERIFY(field && clear);
    QCOMPARE(field->placeholderText(), u"Cari nama"_s);
    QVERIFY(!clear->isVisible());
    QSignalSpy edited(&box, &SearchBox::textEdited);

    QTest::keyClicks(field, u"zip"_s);
    QCOMPARE(edited.count(), 3);
    QCOMPARE(edited.last().first().toString(), u"zip"_s);
    QVERIFY(clear->isVisible());

    // The clear button empties the field and says so, like typing would.
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    QCOMPARE(box.text(), QString());
    QCOMPARE(edited.count(), 4);
    QCOMPARE(edited.last().first().toString(), QString());
    QVERIFY(!clear->isVisible());

    // The owner bringing the field in line is not an edit.
    box.setText(u"file"_s);
    QCOMPARE(field->text(), u"file"_s);
    QVERIFY(clear->isVisible());
    QCOMPARE(edited.count(), 4);

    Lang::shared().setCodeForRun(u"en"_s);
    QCOMPARE(field->placeholderText(), u"Search names"_s);
}

void ViewKitTest::textsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("malay");
    QTest::addColumn<QString>("english");
    QTest::newRow("label with a fixed text") << u"label"_s << u"Tiada apa untuk dibuang di sini."_s << u"Nothing to remove here."_s;
    QTest::newRow("text button") << u"text"_s << u"Set semula tapisan"_s << u"Reset filters"_s;
    QTest::newRow("menu label, pieces translated alone") << u"menu"_s << u"Isih: Nama"_s << u"Sort: Name"_s;
    QTest::newRow("selection text, pieces translated alone")
        << u"selection"_s << u"2 dipilih (1 tersembunyi oleh tapisan)"_s << u"2 selected (1 hidden by filters)"_s;
}

void ViewKitTest::textsFollowTheLanguage()
{
    QFETCH(QString, kind);
    QFETCH(QString, malay);
    QFETCH(QString, english);
    std::unique_ptr<QWidget> w;
    std::function<QString()> shown;
    if (kind == u"label") {
        QLabel *label = textLabel(u"Tiada apa untuk dibuang di sini."_s, Fonts::system(13), 0.7, nullptr);
        w.reset(label);
        shown = [label] { return label->text(); };
        QCOMPARE(label->textFormat(), Qt::PlainText);   // names and paths show as written
    } else if (kind == u"text") {
        auto *button = new TextButton(u"Set semula tapisan"_s);
        w.reset(button);
        shown = [button] { return button->text(); };
    } else if (kind == u"menu") {
        auto *menu = new MenuButton(u"arrow.up.arrow.down"_s);
        menu->setLabel(QStringList{u"Isih: "_s, u"Nama"_s});
        w.reset(menu);
        shown = [menu] { return menu->accessibleName(); };
    } else {
        auto *text = new SelectionText;
        text->set(u"2 dipilih"_s, u" (1 tersembunyi oleh tapisan)"_s, Palette::warnColor);
        w.reset(text);
        shown = [text] {
            // The whole text is also the tooltip once the second piece is there.
            return text->toolTip() == text->accessibleName() ? text->accessibleName() : QString();
        };
    }
    QCOMPARE(shown(), malay);
    Lang::shared().setCodeForRun(u"en"_s);
    QCOMPARE(shown(), english);
}

void ViewKitTest::headerTrailing()
{
    const QColor glow = Palette::themeGlow(Theme::sims());
    auto render = [&](std::optional<QString> trailing, std::optional<QString> note) {
        SectionHeader h(u"iphone.gen3"_s, u"Simulator"_s, u"Data peranti dan runtime iOS."_s, glow, trailing, note);
        h.resize(800, h.sizeHint().height());
        return paintOf(&h);
    };
    const QImage bare = render(std::nullopt, std::nullopt);
    // A note without a figure shows nothing at all.
    QCOMPARE(render(std::nullopt, u"daripada 500 GB"_s), bare);
    const QImage figure = render(u"41 GB"_s, std::nullopt);
    QVERIFY(figure != bare);
    QVERIFY(render(u"41 GB"_s, u"daripada 500 GB"_s) != figure);

    // The tile: glow at 0.85 behind the icon, its own continuous corner left clear.
    const QRgb tile = bare.pixel(32 + 4, 52 + 29);
    QVERIFY(std::abs(qAlpha(tile) - qRound(0.85 * 255)) <= 2);
    QVERIFY(near(tile, glow));
    QCOMPARE(qAlpha(bare.pixel(32, 52)), 0);
}

void ViewKitTest::panelTakesFullWidth()
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new Panel;
    auto *narrow = new QLabel(u"x"_s);
    narrow->setFixedSize(100, 20);
    auto *row = new QLabel(u"row"_s);   // may grow: stretched to the card's inner width
    panel->addWidget(narrow);
    panel->addWidget(row);
    layout->addWidget(panel);
    layout->addStretch();
    page.resize(600, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QCOMPARE(panel->width(), 600);
    QCOMPARE(narrow->geometry().topLeft(), QPoint(14, 14));
    QCOMPARE(row->x(), 14);
    QCOMPARE(row->width(), 600 - 28);

    const QImage img = paintOf(panel);
    QVERIFY(std::abs(qAlpha(img.pixel(img.width() / 2, img.height() - 5)) - qRound(0.08 * 255)) <= 2);
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
}

void ViewKitTest::iconButtonTooltip_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("english");
    QTest::newRow("in the table") << u"Scan semula"_s << u"Rescan"_s;
    QTest::newRow("not in the table: stays Malay") << u"Teks ini tiada dalam jadual"_s << u"Teks ini tiada dalam jadual"_s;
}

void ViewKitTest::iconButtonTooltip()
{
    QFETCH(QString, help);
    QFETCH(QString, english);
    IconButton button(u"arrow.clockwise"_s, help);
    QLabel *label = Tr::label(help);
    std::unique_ptr<QLabel> owner(label);
    QCOMPARE(button.toolTip(), help);
    QCOMPARE(label->text(), help);

    // Both follow a change of language.
    Lang::shared().setCodeForRun(u"en"_s);
    QCOMPARE(button.toolTip(), english);
    QCOMPARE(label->text(), english);

    button.setEnabled(false);
    QCOMPARE(button.toolTip(), english);
}

void ViewKitTest::background()
{
    // Large enough that the glow (radius 560 around 55 %, 35 %) does not reach the corners.
    ThemedBackground bg;
    bg.setTheme(Theme::dev(), false);
    bg.resize(1240, 840);
    const QImage img = bg.grab().toImage();
    QCOMPARE(img.size(), QSize(1240, 840));

    const QColor a = Palette::themeA(Theme::dev()), b = Palette::themeB(Theme::dev());
    QVERIFY(near(img.pixel(0, 0), a));
    QVERIFY(near(img.pixel(1239, 839), b));
    // The gradient runs corner to corner in the area's unit square; the glow adds 0.45 of its
    // colour at its centre.
    const QColor under = mix(a, b, (0.55 + 0.35) / 2);
    const QColor lit = mix(under, Palette::themeGlow(Theme::dev()), 0.45);
    QVERIFY2(near(img.pixel(qRound(1240 * 0.55), qRound(840 * 0.35)), lit, 5),
             qPrintable(QColor(img.pixel(qRound(1240 * 0.55), qRound(840 * 0.35))).name() + u" vs "_s + lit.name()));
}

void ViewKitTest::backgroundBlend()
{
    ThemedBackground bg;
    bg.resize(1240, 840);
    bg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bg));
    QCOMPARE(bg.theme(), Theme::overview());

    // Same id: nothing changes.
    bg.setTheme(Theme{Theme::overview().id, 0x000000, 0x000000, 0x000000});
    QVERIFY(!bg.blending());
    QVERIFY(near(bg.grab().toImage().pixel(0, 0), Palette::themeA(Theme::overview())));

    bg.setTheme(Theme::sims());
    QVERIFY(bg.blending());
    QTRY_VERIFY(!bg.blending());
    QVERIFY(near(bg.grab().toImage().pixel(0, 0), Palette::themeA(Theme::sims())));
}

void ViewKitTest::roundedShape_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<bool>("cornerClear");
    QTest::newRow("plain") << QRectF(10, 20, 200, 100) << 0.0 << false;
    QTest::newRow("card") << QRectF(10, 20, 200, 100) << 14.0 << true;
    QTest::newRow("near capsule") << QRectF(0, 0, 100, 30) << 12.0 << true;
    QTest::newRow("capsule") << QRectF(0, 0, 120, 30) << 15.0 << true;
    QTest::newRow("radius too large") << QRectF(0, 0, 120, 30) << 100.0 << true;
}

void ViewKitTest::roundedShape()
{
    QFETCH(QRectF, rect);
    QFETCH(qreal, radius);
    QFETCH(bool, cornerClear);
    const QPainterPath path = RoundedShape::rect(rect, radius);
    for (int i = 0; i < path.elementCount(); ++i)
        QVERIFY(std::isfinite(path.elementAt(i).x) && std::isfinite(path.elementAt(i).y));

    const QRectF box = path.boundingRect();
    QVERIFY2(std::abs(box.left() - rect.left()) < 0.01 && std::abs(box.right() - rect.right()) < 0.01
                 && std::abs(box.top() - rect.top()) < 0.01 && std::abs(box.bottom() - rect.bottom()) < 0.01,
             qPrintable(u"%1,%2 %3x%4"_s.arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    QVERIFY(path.contains(rect.center()));
    // Just inside the middle of each edge.
    for (QPointF p : {QPointF(rect.center().x(), rect.top() + 0.5), QPointF(rect.center().x(), rect.bottom() - 0.5),
                      QPointF(rect.left() + 0.5, rect.center().y()), QPointF(rect.right() - 0.5, rect.center().y())})
        QVERIFY(path.contains(p));
    for (QPointF corner : {rect.topLeft() + QPointF(1, 1), rect.topRight() + QPointF(-1, 1),
                           rect.bottomLeft() + QPointF(1, -1), rect.bottomRight() + QPointF(-1, -1)})
        QCOMPARE(path.contains(corner), !cornerClear);

    // Continuous corners ease in earlier than a circular arc of the same radius: at the point
    // where the arc would leave the top edge, the shape has already turned away from it.
    if (cornerClear && radius * 1.6 <= std::min(rect.width(), rect.height()) / 2)
        QVERIFY(!path.contains(QPointF(rect.left() + radius, rect.top() + 0.05)));
}

void ViewKitTest::edgeFadeDimsOnlyItsEdges_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::newRow("vertical") << Qt::Vertical;
    QTest::newRow("horizontal") << Qt::Horizontal;
}

// A white list longer than its area, on black: scrolled to the start, the far edge fades out, the
// near edge and the middle are drawn at full strength; in the middle of the list both edges fade.
void ViewKitTest::edgeFadeDimsOnlyItsEdges()
{
    QFETCH(Qt::Orientation, orientation);
    const bool vertical = orientation == Qt::Vertical;
    QWidget holder;
    holder.setAutoFillBackground(true);
    QPalette black = holder.palette();
    black.setColor(QPalette::Window, Qt::black);
    holder.setPalette(black);
    holder.resize(200, 200);
    auto *area = new QScrollArea(&holder);
    area->setGeometry(holder.rect());
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    auto *content = new WhiteSheet;
    content->setFixedSize(vertical ? QSize(200, 1000) : QSize(1000, 200));
    area->setWidget(content);
    content->setAutoFillBackground(false);   // setWidget() turned it on
    auto *fade = new EdgeFade(area, orientation, 24);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));

    auto shade = [&](int along) {
        const QImage image = holder.grab().toImage();
        const QPoint at = vertical ? QPoint(100, along) : QPoint(along, 100);
        return qRed(image.pixel(at));
    };
    QTRY_COMPARE(fade->edges(), Qt::Edges(vertical ? Qt::BottomEdge : Qt::RightEdge));
    QCOMPARE(shade(2), 255);     // nothing behind the start: sharp
    QCOMPARE(shade(100), 255);   // the middle: full strength
    QVERIFY(shade(188) < 150);   // more behind the end: faded

    QScrollBar *bar = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QTRY_COMPARE(fade->edges(), vertical ? Qt::Edges(Qt::TopEdge | Qt::BottomEdge) : Qt::Edges(Qt::LeftEdge | Qt::RightEdge));
    QVERIFY(shade(12) < 150);
    QCOMPARE(shade(100), 255);
    QVERIFY(shade(188) < 150);
}

// A paragraph cut to one line keeps its text as written up to the cut: where it had wrapped (after
// a hyphen or a slash of a path, say) no space is put in. Tried at many widths, so some wrap
// falls inside the part shown.
void ViewKitTest::clampedTextElidesAsWritten()
{
    const QString first = u"alpha-detached: fatal: '/home/u/projects/shop/worktrees/alpha-detached-feature-x/build-output' "
                          "contains modified or untracked files, use --force to delete it"_s;
    const QString second = u"beta: fatal: cannot remove a locked worktree"_s;
    ClampedText text(Fonts::system(12.5), Palette::text, 2, Qt::ElideRight);
    text.setText(first + u'\n' + second);
    int cut = 0;
    for (int width = 120; width <= 600; width += 3) {
        const QStringList lines = text.shownLines(width);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].startsWith(u"beta: "_s), qPrintable(lines.join(u" | "_s)));
        if (!lines[0].endsWith(u'…'))
            continue;
        ++cut;
        QVERIFY2(first.startsWith(lines[0].chopped(1).trimmed()), qPrintable(u"%1: "_s.arg(width) + lines[0]));
    }
    QVERIFY(cut > 100);
}

// Every way of opening another application says so when nothing opened, in the interface
// language, with the one alert the file manager's failure uses.
void ViewKitTest::openingThatFailsSaysSo_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    const QString folder = u"/w/my tree"_s;
    const QString address = u"https://github.com/a/b/actions"_s;
    QTest::newRow("terminal ms") << u"terminal"_s << u"ms"_s << u"terminalFailed"_s << u"Tak dapat buka terminal"_s
                                 << u"Tiada terminal yang dapat dibuka di /w/my tree."_s;
    QTest::newRow("terminal en") << u"terminal"_s << u"en"_s << u"terminalFailed"_s << u"Couldn't open a terminal"_s
                                 << u"No terminal could be opened in /w/my tree."_s;
    QTest::newRow("editor ms") << u"editor"_s << u"ms"_s << u"editorFailed"_s << u"Tak dapat buka editor"_s
                               << u"Tiada editor yang dapat buka /w/my tree."_s;
    QTest::newRow("editor en") << u"editor"_s << u"en"_s << u"editorFailed"_s << u"Couldn't open the editor"_s
                               << u"No editor could open /w/my tree."_s;
    QTest::newRow("browser ms") << u"browser"_s << u"ms"_s << u"browserFailed"_s << u"Tak dapat buka pelayar"_s
                                << u"Tiada pelayar yang dapat buka "_s + address + u'.';
    QTest::newRow("browser en") << u"browser"_s << u"en"_s << u"browserFailed"_s << u"Couldn't open the browser"_s
                                << u"No browser could open "_s + address + u'.';
    QTest::newRow("docker ms") << u"docker"_s << u"ms"_s << u"dockerFailed"_s << u"Tak dapat buka Docker"_s
                               << u"Docker Desktop tak dapat dimulakan di komputer ini."_s;
    QTest::newRow("docker en") << u"docker"_s << u"en"_s << u"dockerFailed"_s << u"Couldn't open Docker"_s
                               << u"Docker Desktop couldn't be started on this computer."_s;
    QTest::newRow("file manager en") << u"reveal"_s << u"en"_s << u"revealFailed"_s << u"Couldn't open the file manager"_s
                                     << u"No file manager could show /w/my tree."_s;
}

void ViewKitTest::openingThatFailsSaysSo()
{
    QFETCH(QString, what);
    QFETCH(QString, lang);
    QFETCH(QString, alert);
    QFETCH(QString, title);
    QFETCH(QString, message);
    Lang::shared().setCodeForRun(lang);
    // Installed, but nothing starts: the editor and the terminal are found and refuse; the Docker
    // service says it cannot start.
    Opener::setFinder([](const QString &name) -> QString { return u"/usr/bin/"_s + name; });
    Opener::setLauncher([](const Opener::Launch &) { return false; });
    fakeTool(m_home->path() + u"/fake"_s, u"/usr/bin/systemctl"_s, "exit 5\n");
    fakeTool(m_home->path() + u"/fake"_s, u"/usr/bin/open"_s, "exit 1\n");
    QWidget window;
    auto *child = new QWidget(&window);
    window.show();
    const QString folder = u"/w/my tree"_s;
    if (what == u"terminal"_s)
        openTerminal(child, folder);
    else if (what == u"editor"_s)
        openEditor(child, folder);
    else if (what == u"browser"_s)
        openAddress(child, u"https://github.com/a/b/actions"_s);
    else if (what == u"docker"_s)
        startDocker(child);
    else
        showInFileManager(child, folder);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = window.findChild<QMessageBox *>(alert)));
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), title);
    QCOMPARE(box->informativeText(), message);
    QCOMPARE(box->buttons().size(), 1);
    if (const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR"); !dir.isEmpty())
        QVERIFY(box->grab().save(dir + u'/' + alert + u'-' + lang + u".png"_s));
    box->buttons().first()->click();
    QTRY_VERIFY(!window.findChild<QMessageBox *>(alert));   // gone once closed
}

void ViewKitTest::openerIsHeard_data()
{
    QTest::addColumn<QString>("what");   // "browser" or "reveal"
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("alert");   // empty: none
    QTest::addColumn<QString>("opened");
    const QString address = u"https://github.com/a/b/actions"_s;
    QTest::newRow("browser opened") << u"browser"_s << 0 << QString() << address;
    QTest::newRow("no browser set up") << u"browser"_s << 3 << u"browserFailed"_s << address;
    // No file manager on the bus: the folder is handed to the opener.
    QTest::newRow("folder opened") << u"reveal"_s << 0 << QString() << u"file:///w/my tree"_s;
    QTest::newRow("no file manager set up") << u"reveal"_s << 3 << u"revealFailed"_s << u"file:///w/my tree"_s;
}

// xdg-open is there but nothing takes what it is given: it says so with its exit status, and so
// does the window.
void ViewKitTest::openerIsHeard()
{
    QFETCH(QString, what);
    QFETCH(int, exit);
    QFETCH(QString, alert);
    QFETCH(QString, opened);
    const QString folder = m_home->path() + u"/openers"_s;
    const QString log = m_home->path() + u"/opened.log"_s;
    QFile::remove(log);
    // The opener the desktop would find on PATH, as Qt's own opening looks for it too.
    const QString opener = fakeTool(folder, u"/usr/bin/xdg-open"_s,
                                    "printf '%s\\n' \"$@\" > '" + log.toUtf8() + "'\nexit " + QByteArray::number(exit) + '\n');
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder));
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    Opener::setFinder([opener](const QString &name) { return name == u"xdg-open"_s ? opener : QString(); });

    QWidget window;
    auto *child = new QWidget(&window);
    window.show();
    if (what == u"browser"_s)
        openAddress(child, u"https://github.com/a/b/actions"_s);
    else
        showInFileManager(child, u"/w/my tree/notes.txt"_s);
    QTRY_VERIFY(QFile::exists(log));
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), opened.toUtf8() + '\n');   // one argument, as given
    if (alert.isEmpty()) {
        QTest::qWait(300);   // room for a wrong alert
        QVERIFY(!window.findChild<QMessageBox *>());
    } else {
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = window.findChild<QMessageBox *>(alert)));
        QTRY_VERIFY(box->isVisible());
        box->buttons().first()->click();
    }
}

TIDRA_TEST_MAIN(ViewKitTest)
#include "viewkittest.moc"
