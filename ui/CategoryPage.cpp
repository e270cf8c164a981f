/*
 * Builds the page for one category, picked by its id in AppState: a header, a filter bar (search
 * field, sort and age menus, reset button, visible count and a row of kind and safety chips), a
 * stacked content area and a bottom bar with selection buttons and Clean. Controls either change
 * the page's own ItemFilter through updateFilter or call AppState directly. Both filter edits and
 * AppState signals only request a refresh. refresh then reads the category again, runs the filter
 * over shownItems and pushes the result into every widget. retranslate sets the fixed texts from
 * Malay keys through Tr::text and then refreshes. rebuildChips keeps the chip widgets across
 * refreshes until the set of kinds or levels changes.
 */
#include "ui/CategoryPage.h"

#include "app/AppState.h"
#include "engine/ByteFormat.h"
#include "engine/Clock.h"
#include "engine/Lang.h"
#include "ui/FilterChip.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ItemList.h"
#include "ui/Palette.h"
#include "ui/PillButton.h"
#include "ui/RoundedShape.h"
#include "ui/SafetyChip.h"
#include "ui/SectionHeader.h"
#include "ui/Spinner.h"
#include "ui/Tr.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Horizontal margin on both sides of the filter bar, the no-match note, the message columns and
// the bottom bar, so their contents line up.
constexpr int kSide = 32;

// The age menu's entries: the entry text and the days it stands for.
struct AgeEntry {
    // Malay text of the entry; retranslate passes it to Tr::text.
    const char16_t *title;
    // Zero means no age limit; refresh then labels the button "Umur: semua" instead of a day
    // count.
    qint64 days;
};
// The order matters: retranslate pairs the age actions with these entries by index, which holds
// because the constructor adds one action per entry in this same order.
constexpr AgeEntry kAges[] = {
    {u"Semua umur", 0},
    {u"Tak digunakan > 30 hari", 30},
    {u"Tak digunakan > 90 hari", 90},
    {u"Tak digunakan > 180 hari", 180},
    {u"Tak digunakan > 1 tahun", 365},
};

// One shared "Lain" string, built on the first call and returned by reference; shownItems gives it
// to every item that has no kind.
const QString &otherKind()
{
    static const QString lain = u"Lain"_s;
    return lain;
}

// Creates a label whose WindowText colour is `color` at the given opacity, so the text tint comes
// from the palette rather than a style sheet.
QLabel *makeLabel(QWidget *parent, const QFont &font, qreal opacity, const QColor &color = Palette::text)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Palette::withOpacity(color, opacity));
    label->setPalette(pal);
    return label;
}

// Skips setText when the text is unchanged, so a refresh that changes nothing leaves the label
// alone.
void setLabelText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// A symbol drawn at a size and opacity, for the search box and the message blocks.
class Glyph final : public QWidget
{
public:
    // The widget is a square of ceil(size × 1.25) so the symbol has room around it; size 12 gives
    // 15 px, size 40 gives 50 px.
    Glyph(const QString &icon, qreal size, qreal opacity, QWidget *parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_size(size)
        , m_opacity(opacity)
    {
        const int side = qCeil(size * 1.25);
        setFixedSize(side, side);
    }
    // Replaces the symbol and repaints; the size stays fixed.
    void setIcon(const QString &icon)
    {
        m_icon = icon;
        update();
    }

protected:
    // Paints the symbol over the whole widget in white at the stored opacity.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        Icons::paint(p, rect(), m_icon, m_size, Palette::white(m_opacity));
    }

private:
    QString m_icon;
    qreal m_size, m_opacity;
};

// A borderless icon button (the search field's clear button).
class GlyphButton final : public QAbstractButton
{
public:
    // Sized like Glyph. NoFocus keeps it out of the tab chain, and a press does not take keyboard
    // focus from wherever it was.
    GlyphButton(const QString &icon, qreal size, qreal opacity, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_size(size)
        , m_opacity(opacity)
    {
        const int side = qCeil(size * 1.25);
        setFixedSize(side, side);
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Brightens by 0.2 while held down, so 0.6 becomes 0.8.
        Icons::paint(p, rect(), m_icon, m_size, Palette::white(isDown() ? m_opacity + 0.2 : m_opacity));
    }

private:
    QString m_icon;
    qreal m_size, m_opacity;
};

// The label of the sort and age menus: an icon and a text on a soft rounded tile.
class MenuLabel final : public QAbstractButton
{
public:
    // Fixed size policy keeps the button at its size hint, which follows the label text.
    MenuLabel(const QString &icon, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
    }
    // refresh calls this on every pass, so an unchanged text returns early. Otherwise the
    // accessible name follows the text and updateGeometry lets the layout pick up the new width.
    void setLabel(const QString &text)
    {
        if (m_text == text)
            return;
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QString label() const { return m_text; }

    // Width is left padding + icon side + spacing + text advance + right padding. Height is the
    // taller of the text and the icon font, plus top and bottom padding. The icon side is the line
    // height of the icon font at size 11.
    QSize sizeHint() const override
    {
        const QFontMetricsF tm(textFont(this), this);
        const qreal iconSide = QFontMetricsF(Icons::font(kIcon, this), this).height();
        return QSize(qCeil(kPadX + iconSide + kSpacing + tm.horizontalAdvance(m_text) + kPadX),
                     qCeil(std::max(tm.height(), iconSide) + 2 * kPadY));
    }

protected:
    // The tile is white at 0.1, or 0.16 while pressed. The focus ring is inset by 0.75 so the
    // 1.5-wide pen lies inside the widget.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillPath(RoundedShape::rect(rect(), 9), Palette::white(isDown() ? 0.16 : 0.1));
        if (hasFocus())
            p.strokePath(RoundedShape::rect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 9), QPen(Palette::white(0.5), 1.5));
        // The icon sits after the left padding and is centred vertically; the text starts after
        // the icon and the spacing.
        const qreal iconSide = QFontMetricsF(Icons::font(kIcon, p.device()), p.device()).height();
        Icons::paint(p, QRectF(kPadX, (height() - iconSide) / 2, iconSide, iconSide), m_icon, kIcon, Palette::text);
        p.setFont(textFont(p.device()));
        p.setPen(Palette::text);
        p.drawText(QRectF(kPadX + iconSide + kSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    // Shared by sizeHint and paintEvent, so the painted layout matches the size the button asks
    // for.
    static constexpr qreal kPadX = 10, kPadY = 7, kSpacing = 6, kIcon = 11;
    static QFont textFont(const QPaintDevice *d) { return Fonts::system(12.5, QFont::Medium, d); }

    QString m_icon;
    QString m_text;
};

// A plain text button ("Set semula tapisan").
class TextButton final : public QAbstractButton
{
public:
    // Shows QAbstractButton::text(); the page sets it in retranslate.
    explicit TextButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // The text's width plus 2 px by the font's height, with no padding.
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font12(this), this);
        return QSize(qCeil(fm.horizontalAdvance(text())) + 2, qCeil(fm.height()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font12(p.device()));
        // Full white while pressed, 0.8 otherwise.
        p.setPen(Palette::white(isDown() ? 1.0 : 0.8));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static QFont font12(const QPaintDevice *d) { return Fonts::system(12, QFont::Medium, d); }
};

// The search box: magnifying glass, field and clear button on a soft rounded tile, 230 wide.
class SearchBox final : public QWidget
{
public:
    // Only paints the rounded tile. The glyph, field and clear button are laid out on it by the
    // page's constructor, inside this fixed width.
    explicit SearchBox(QWidget *parent)
        : QWidget(parent)
    {
        setFixedWidth(230);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(RoundedShape::rect(rect(), 9), Palette::white(0.1));
    }
};

// The bottom bar's shade, edge to edge.
class Shade final : public QWidget
{
public:
    explicit Shade(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    // Fills the bar with black at 0.22.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::black(0.22)); }
};

// The thin line between the kind chips and the safety chips.
class Divider final : public QWidget
{
public:
    // A 1 × 18 line placed between the kind chips and the safety chips.
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(1, 18);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::white(0.2)); }
};

// The bottom bar's selection text: "<s> dipilih" and, when the filter hides selected items,
// " (<h> tersembunyi oleh tapisan)". On one line when there is room; on a narrow window the
// second piece moves to a second line, and a line that still does not fit loses its end.
class SelectionText final : public QWidget
{
public:
    explicit SelectionText(QWidget *parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Does nothing when all three values match, since refresh calls it on every pass. The tooltip
    // is set only when a second piece exists, because only then can the text wrap or lose its end.
    void set(const QString &first, const QString &second, const QColor &color)
    {
        if (m_first == first && m_second == second && m_color == color)
            return;
        m_first = first;
        m_second = second;
        m_color = color;
        setAccessibleName(first + second);
        setToolTip(second.isEmpty() ? QString() : first + second);
        updateGeometry();
        update();
    }
    // Asks for the whole text on one line but always for two lines of height, so moving to two
    // lines never changes the bar's height.
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(textFont(this), this);
        return QSize(qCeil(fm.horizontalAdvance(m_first + m_second)) + 1, qCeil(2 * fm.height()));
    }
    // Only the first piece has to fit. The layout may therefore give less than the whole text, and
    // paintEvent then moves the second piece down.
    QSize minimumSizeHint() const override
    {
        const QFontMetricsF fm(textFont(this), this);
        return QSize(qCeil(fm.horizontalAdvance(m_first)) + 1, qCeil(2 * fm.height()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = textFont(p.device());
        const QFontMetricsF fm(font, p.device());
        p.setFont(font);
        p.setPen(m_color);
        const QString whole = m_first + m_second;
        // One line when there is no second piece or the whole fits. If the width is 200 and the
        // whole measures 260 with a second piece, the two-line branch below runs instead. A lone
        // first piece that is too wide is cut at its end.
        if (m_second.isEmpty() || fm.horizontalAdvance(whole) <= width()) {
            p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, fm.elidedText(whole, Qt::ElideRight, width()));
            return;
        }
        // The two lines are centred together as a block within the height.
        const qreal h = fm.height();
        const qreal top = (height() - 2 * h) / 2;
        p.drawText(QRectF(0, top, width(), h), Qt::AlignRight | Qt::AlignVCenter,
                   fm.elidedText(m_first, Qt::ElideRight, width()));
        p.drawText(QRectF(0, top + h, width(), h), Qt::AlignRight | Qt::AlignVCenter,
                   fm.elidedText(m_second.trimmed(), Qt::ElideRight, width()));
    }

private:
    static QFont textFont(const QPaintDevice *d) { return Fonts::system(13, QFont::Normal, d); }

    QString m_first, m_second;
    // The normal colour; refresh switches to the warning colour while items are hidden.
    QColor m_color = Palette::white(0.75);
};

// Turns off background filling and returns the same widget, so it can wrap a construction
// expression.
QWidget *transparent(QWidget *w)
{
    w->setAutoFillBackground(false);
    return w;
}

} // namespace

// Builds every widget first, then connects the signals, then calls retranslate and refresh.
// retranslate writes to widgets created here, so it must come after them.
CategoryPage::CategoryPage(AppState &state, QString categoryId, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_categoryId(std::move(categoryId))
{
    setObjectName(u"categoryPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: the kit's header, two more below it.
    m_header = new SectionHeader(this);
    m_header->setObjectName(u"categoryHeader"_s);
    layout->addWidget(m_header);
    layout->addSpacing(2);

    // Filter bar.
    m_filterBar = new QWidget(this);
    m_filterBar->setObjectName(u"filterBar"_s);
    auto *bar = new QVBoxLayout(m_filterBar);
    // Only the bottom gets a margin (10), separating the bar from the content below it.
    bar->setContentsMargins(kSide, 0, kSide, 10);
    bar->setSpacing(8);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(10);
    bar->addLayout(controls);

    auto *searchBox = new SearchBox(m_filterBar);
    auto *search = new QHBoxLayout(searchBox);
    search->setContentsMargins(10, 7, 10, 7);
    search->setSpacing(6);
    search->addWidget(new Glyph(u"magnifyingglass"_s, 12, 0.6, searchBox));
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(u"search"_s);
    m_search->setFrame(false);
    m_search->setFont(Fonts::system(13));
    // Turns off the macOS focus ring on the field; the tile behind it is its only frame.
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    {
        QPalette pal = m_search->palette();
        // A transparent base lets the SearchBox tile show through the field.
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, Palette::text);
        pal.setColor(QPalette::PlaceholderText, Palette::white(0.45));
        m_search->setPalette(pal);
    }
    search->addWidget(m_search, 1);
    m_clearSearch = new GlyphButton(u"xmark.circle.fill"_s, 12, 0.6, searchBox);
    m_clearSearch->setObjectName(u"clearSearch"_s);
    search->addWidget(m_clearSearch);
    controls->addWidget(searchBox);

    m_sortButton = new MenuLabel(u"arrow.up.arrow.down"_s, m_filterBar);
    m_sortButton->setObjectName(u"sortMenu"_s);
    // The menus and exclusive action groups are parented to the page and never placed in a layout;
    // the buttons pop them up on click.
    m_sortMenu = new QMenu(this);
    m_sortGroup = new QActionGroup(this);
    // Each action keeps its ItemSort as an int in its data, which the triggered handler and
    // refresh read back. Texts are filled in by retranslate.
    for (ItemSort sort : allItemSorts()) {
        QAction *action = m_sortMenu->addAction(QString());
        action->setCheckable(true);
        action->setData(int(sort));
        action->setObjectName(u"sort:"_s + itemSortLabel(sort));
        m_sortGroup->addAction(action);
    }
    controls->addWidget(m_sortButton);

    m_ageButton = new MenuLabel(u"clock"_s, m_filterBar);
    m_ageButton->setObjectName(u"ageMenu"_s);
    m_ageMenu = new QMenu(this);
    m_ageGroup = new QActionGroup(this);
    // Each action keeps its day count in its data, and its object name carries the same number,
    // e.g. "age:90".
    for (const AgeEntry &age : kAges) {
        QAction *action = m_ageMenu->addAction(QString());
        action->setCheckable(true);
        action->setData(age.days);
        action->setObjectName(u"age:"_s + QString::number(age.days));
        m_ageGroup->addAction(action);
    }
    controls->addWidget(m_ageButton);
    controls->addStretch(1);

    m_reset = new TextButton(m_filterBar);
    m_reset->setObjectName(u"resetFilter"_s);
    controls->addWidget(m_reset);
    // Shows "<visible> daripada <all>", set by refresh.
    m_count = makeLabel(m_filterBar, Fonts::system(12), 0.6);
    m_count->setObjectName(u"visibleCount"_s);
    controls->addWidget(m_count);

    auto *chipScroll = new QScrollArea(m_filterBar);
    chipScroll->setObjectName(u"chipRow"_s);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    transparent(chipScroll);
    transparent(chipScroll->viewport());
    // Created without a parent; setWidget below reparents the row into the scroll area's viewport.
    m_chipRow = transparent(new QWidget);
    m_chipLayout = new QHBoxLayout(m_chipRow);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(8);
    chipScroll->setWidget(m_chipRow);
    m_chipRow->setAutoFillBackground(false);   // setWidget() turned it on
    bar->addWidget(chipScroll);
    m_chipScroll = chipScroll;
    layout->addWidget(m_filterBar);

    // Content.
    m_content = new QStackedWidget(this);
    m_content->setObjectName(u"content"_s);
    layout->addWidget(m_content, 1);

    // m_listStack holds the list at index 0 and the no-match note at index 1. refresh switches by
    // index, so this adding order must stay.
    m_listPage = new QWidget(m_content);
    auto *listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_listStack = new QStackedWidget(m_listPage);
    listLayout->addWidget(m_listStack);
    m_list = new ItemList(m_listStack);
    m_listStack->addWidget(m_list);
    auto *noMatchPage = new QWidget(m_listStack);
    auto *noMatchLayout = new QVBoxLayout(noMatchPage);
    noMatchLayout->setContentsMargins(kSide, 30, kSide, 16);
    m_noMatch = makeLabel(noMatchPage, Fonts::system(13), 0.65);
    m_noMatch->setObjectName(u"noMatch"_s);
    // Each (label, Malay key) pair in m_fixedTexts gets its text from retranslate, not here.
    m_fixedTexts.append({m_noMatch, u"Tiada item yang sepadan dengan tapisan."_s});
    noMatchLayout->addWidget(m_noMatch, 0, Qt::AlignHCenter);
    noMatchLayout->addStretch(1);
    m_listStack->addWidget(noMatchPage);
    m_content->addWidget(m_listPage);

    // A message block: icon, title and text, centred.
    auto message = [this](QWidget *page, QVBoxLayout *column, const QString &icon, const QString &title, const QString &text) {
        auto *glyph = new Glyph(icon, 40, 0.9, page);
        column->addWidget(glyph, 0, Qt::AlignHCenter);
        auto *t = makeLabel(page, Fonts::rounded(20, QFont::Bold), 1.0);
        t->setAlignment(Qt::AlignHCenter);
        m_fixedTexts.append({t, title});
        column->addWidget(t, 0, Qt::AlignHCenter);
        auto *x = makeLabel(page, Fonts::system(13), 0.7);
        x->setAlignment(Qt::AlignHCenter);
        m_fixedTexts.append({x, text});
        column->addWidget(x, 0, Qt::AlignHCenter);
    };
    // Installs on `page` an outer layout with equal stretches above and below, and returns the
    // inner column placed between them, so whatever the caller adds stays vertically centred.
    auto centredColumn = [](QWidget *page, int spacing) {
        auto *outer = new QVBoxLayout(page);
        outer->setContentsMargins(kSide, 0, kSide, 0);
        outer->addStretch(1);
        auto *column = new QVBoxLayout;
        column->setSpacing(spacing);
        outer->addLayout(column);
        outer->addStretch(1);
        return column;
    };

    m_cleanPage = new QWidget(m_content);
    m_cleanPage->setObjectName(u"cleanMessage"_s);
    message(m_cleanPage, centredColumn(m_cleanPage, 8), u"checkmark.seal.fill"_s, u"Bersih"_s,
            u"Tiada apa untuk dibuang di sini."_s);
    m_content->addWidget(m_cleanPage);

    m_scanningPage = new QWidget(m_content);
    m_scanningPage->setObjectName(u"scanningMessage"_s);
    {
        QVBoxLayout *column = centredColumn(m_scanningPage, 12);
        column->addWidget(new Spinner(Spinner::Large, m_scanningPage), 0, Qt::AlignHCenter);
        auto *text = makeLabel(m_scanningPage, Fonts::system(14), 0.7);
        m_fixedTexts.append({text, u"Scanning"_s});
        column->addWidget(text, 0, Qt::AlignHCenter);
    }
    m_content->addWidget(m_scanningPage);

    m_notScannedPage = new QWidget(m_content);
    m_notScannedPage->setObjectName(u"notScannedMessage"_s);
    {
        // The icon, title and text sit in their own block with spacing 8, inside a column with
        // spacing 16, so the button stands further from the text than the lines stand from each
        // other.
        QVBoxLayout *column = centredColumn(m_notScannedPage, 16);
        auto *block = new QVBoxLayout;
        block->setSpacing(8);
        message(m_notScannedPage, block, u"magnifyingglass"_s, u"Belum di-scan"_s,
                u"Scan dulu untuk lihat apa yang boleh dibuang."_s);
        column->addLayout(block);
        m_scanNow = new PillButton(u"Scan sekarang"_s, u"sparkles"_s, true, Palette::pillTint, m_notScannedPage);
        m_scanNow->setObjectName(u"scanNow"_s);
        column->addWidget(m_scanNow, 0, Qt::AlignHCenter);
    }
    m_content->addWidget(m_notScannedPage);

    // A blank page, shown when AppState has no category with this page's id.
    m_emptyPage = new QWidget(m_content);
    m_content->addWidget(m_emptyPage);

    // Bottom bar.
    m_bottomBar = new Shade(this);
    m_bottomBar->setObjectName(u"bottomBar"_s);
    auto *bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(kSide, 16, kSide, 16);
    bottom->setSpacing(10);
    m_selectSafe = new PillButton(u"Pilih yang selamat"_s, u"checkmark.shield"_s, false, Palette::pillTint, m_bottomBar);
    m_selectSafe->setObjectName(u"selectSafe"_s);
    m_selectAll = new PillButton(u"Pilih semua"_s, u"checklist"_s, false, Palette::pillTint, m_bottomBar);
    m_selectAll->setObjectName(u"selectAll"_s);
    m_selectNone = new PillButton(u"Kosongkan"_s, u"xmark"_s, false, Palette::pillTint, m_bottomBar);
    m_selectNone->setObjectName(u"selectNone"_s);
    m_selection = new SelectionText(m_bottomBar);
    m_selection->setObjectName(u"selectionText"_s);
    m_clean = new PillButton(u"Clean"_s, u"sparkles"_s, true, Palette::pillTint, m_bottomBar);
    m_clean->setObjectName(u"cleanButton"_s);
    bottom->addWidget(m_selectSafe);
    bottom->addWidget(m_selectAll);
    bottom->addWidget(m_selectNone);
    // The selection text takes the stretch, so it absorbs spare width and is the first to narrow.
    bottom->addWidget(m_selection, 1);
    bottom->addWidget(m_clean);
    layout->addWidget(m_bottomBar);

    // Controls edit the page's filter or call the state; the page redraws on its next turn.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        updateFilter([&](ItemFilter &f) { f.query = text; });
    });
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] { updateFilter([](ItemFilter &f) { f.query.clear(); }); });
    // The menu opens left-aligned, 4 px below its button.
    connect(m_sortButton, &QAbstractButton::clicked, this,
            [this] { m_sortMenu->popup(m_sortButton->mapToGlobal(QPoint(0, m_sortButton->height() + 4))); });
    connect(m_ageButton, &QAbstractButton::clicked, this,
            [this] { m_ageMenu->popup(m_ageButton->mapToGlobal(QPoint(0, m_ageButton->height() + 4))); });
    // The chosen action's data becomes the filter's sort or, below, its idle-day limit.
    connect(m_sortGroup, &QActionGroup::triggered, this, [this](QAction *a) {
        updateFilter([a](ItemFilter &f) { f.sort = ItemSort(a->data().toInt()); });
    });
    connect(m_ageGroup, &QActionGroup::triggered, this, [this](QAction *a) {
        updateFilter([a](ItemFilter &f) { f.idleDays = a->data().toLongLong(); });
    });
    // Runs as one updateFilter call, so the reset and the kept sort lead to a single refresh.
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        updateFilter([](ItemFilter &f) {
            const ItemSort sort = f.sort;   // the order is not a filter: it stays
            f = ItemFilter();
            f.sort = sort;
        });
    });
    // Item actions go straight to AppState; the page sees their effect only through the state's
    // change signals below.
    connect(m_list, &ItemList::toggleRequested, this, [this](const QUuid &id) { m_state.toggle(m_categoryId, id); });
    connect(m_list, &ItemList::excludeRequested, this, [this](const QString &path) { m_state.exclude(path); });
    connect(m_selectSafe, &QAbstractButton::clicked, this, [this] { selectVisible(true); });
    connect(m_selectAll, &QAbstractButton::clicked, this, [this] { selectVisible(false); });
    // Passes a predicate that is false for every item of this category.
    connect(m_selectNone, &QAbstractButton::clicked, this,
            [this] { m_state.select(m_categoryId, [](const CleanItem &) { return false; }); });
    connect(m_clean, &QAbstractButton::clicked, this, [this] { m_state.requestClean(m_categoryId); });
    // Starts a scan through AppState; the false argument is passed as it stands.
    connect(m_scanNow, &QAbstractButton::clicked, this, [this] { m_state.scan(false); });

    // State changes arrive in bursts (a scan publishes every category, a clean-up every item);
    // one queued refresh takes them all.
    connect(&m_state, &AppState::categoryChanged, this, [this](const QString &id) {
        if (id == m_categoryId)
            scheduleRefresh();
    });
    connect(&m_state, &AppState::scanningChanged, this, &CategoryPage::scheduleRefresh);
    connect(&m_state, &AppState::selectionChanged, this, &CategoryPage::scheduleRefresh);
    // A language change retranslates at once instead of through the scheduled refresh.
    connect(&Lang::shared(), &Lang::codeChanged, this, &CategoryPage::retranslate);

    retranslate();
    refresh();
}

// Replaces the whole filter, sort included, and like every other filter edit only schedules the
// refresh.
void CategoryPage::setFilter(const ItemFilter &filter)
{
    updateFilter([&](ItemFilter &f) { f = filter; });
}

// m_filter changes immediately, so a second call before the refresh already sees the first change;
// the widgets catch up on the next refresh.
void CategoryPage::updateFilter(const std::function<void(ItemFilter &)> &change)
{
    change(m_filter);
    scheduleRefresh();
}

void CategoryPage::scheduleRefresh()
{
    m_refresh.request();
}

// Sets every text that does not depend on state, then runs refresh for the texts it composes, such
// as the menu labels and counts. Sort action texts come from each action's stored ItemSort. Age
// texts come from kAges by position.
void CategoryPage::retranslate()
{
    m_search->setPlaceholderText(Tr::text(u"Cari nama"_s));
    m_sortMenu->setTitle(Tr::text(u"Isih"_s));
    m_ageMenu->setTitle(Tr::text(u"Umur"_s));
    Tr::setHelp(m_sortButton, u"Isih"_s);
    Tr::setHelp(m_ageButton, u"Umur"_s);
    for (QAction *a : m_sortGroup->actions())
        a->setText(Tr::text(itemSortLabel(ItemSort(a->data().toInt()))));
    const QList<QAction *> ages = m_ageGroup->actions();
    for (qsizetype i = 0; i < ages.size(); ++i)
        ages[i]->setText(Tr::text(QString::fromUtf16(kAges[i].title)));
    m_reset->setText(Tr::text(u"Set semula tapisan"_s));
    // The reset button's size hint follows its text, so the layout is told to ask again.
    m_reset->updateGeometry();
    for (const auto &[label, malay] : std::as_const(m_fixedTexts))
        label->setText(Tr::text(malay));
    refresh();
}

// The category's items as the filter sees them: an item without a kind is shown and counted
// under "Lain", so choosing that chip lists exactly the items it counts.
QList<CleanItem> CategoryPage::shownItems() const
{
    // Returns copies, never the state's items, so setting the kind here does not touch AppState.
    // Returns an empty list when the category is missing.
    const CleanCategory *cat = m_state.category(m_categoryId);
    if (!cat)
        return {};
    QList<CleanItem> items = cat->items;
    for (CleanItem &item : items)
        if (!item.kind)
            item.kind = otherKind();
    return items;
}

// Gathers the ids that pass the current filter, evaluated at this moment. It then selects in
// AppState only those ids, and with safeOnly only the ones whose safety is Safe. The predicate is
// false for items the filter hides.
void CategoryPage::selectVisible(bool safeOnly)
{
    QSet<QUuid> visible;
    for (const CleanItem &item : m_filter.apply(shownItems(), Clock::now()))
        visible.insert(item.id);
    m_state.select(m_categoryId, [&](const CleanItem &item) {
        return visible.contains(item.id) && (!safeOnly || item.safety == Safety::Safe);
    });
}

// Recomputes everything from the state on each call. A missing category hides all three bars,
// shows the blank page and empties the list.
void CategoryPage::refresh()
{
    const CleanCategory *cat = m_state.category(m_categoryId);
    if (!cat) {
        m_header->hide();
        m_filterBar->hide();
        m_bottomBar->hide();
        m_content->setCurrentWidget(m_emptyPage);
        m_visible.clear();
        m_list->setItems({});
        return;
    }
    m_header->show();

    // Header.
    m_header->setIcon(cat->icon);
    m_header->setTitle(cat->title);
    m_header->setSubtitle(cat->subtitle);
    m_header->setGlow(Palette::themeGlow(cat->theme));
    // The header shows the size and item count only for a scanned category with a positive total;
    // otherwise the trailing part is cleared.
    const qint64 total = cat->total();
    if (cat->scanned && total > 0)
        m_header->setTrailing(formatBytes(total), u"%1 item"_s.arg(cat->items.size()));
    else
        m_header->setTrailing(std::nullopt);

    // The filter and bottom bars exist only for a scanned category that has items. The filter runs
    // only then, so m_visible is empty in every other case.
    const bool hasItems = cat->scanned && !cat->items.isEmpty();
    m_filterBar->setVisible(hasItems);
    m_bottomBar->setVisible(hasItems);

    const QList<CleanItem> items = shownItems();
    m_visible = hasItems ? m_filter.apply(items, Clock::now()) : QList<CleanItem>{};
    m_list->setItems(m_visible);

    // Content.
    if (hasItems) {
        m_content->setCurrentWidget(m_listPage);
        // An empty filter result shows the no-match note at index 1 instead of an empty list.
        m_listStack->setCurrentIndex(m_visible.isEmpty() ? 1 : 0);
    } else if (cat->scanned) {
        m_content->setCurrentWidget(m_cleanPage);
    } else if (m_state.scanning()) {
        m_content->setCurrentWidget(m_scanningPage);
    } else {
        m_scanNow->setTint(Palette::themeA(m_state.theme()));
        m_content->setCurrentWidget(m_notScannedPage);
    }
    // Everything below belongs to the bars, which are hidden without items.
    if (!hasItems)
        return;

    // Filter bar.
    if (m_search->text() != m_filter.query)
        m_search->setText(m_filter.query);
    m_clearSearch->setVisible(!m_filter.query.isEmpty());
    for (QAction *a : m_sortGroup->actions())
        a->setChecked(ItemSort(a->data().toInt()) == m_filter.sort);
    // An idleDays value with no matching entry leaves every age action unchecked.
    for (QAction *a : m_ageGroup->actions())
        a->setChecked(a->data().toLongLong() == m_filter.idleDays);
    static_cast<MenuLabel *>(m_sortButton)
        ->setLabel(Tr::text(u"Isih: "_s) + Tr::text(itemSortLabel(m_filter.sort)));
    // For 90 days the label reads "Tak digunakan > 90 hari", the same key as that menu entry.
    static_cast<MenuLabel *>(m_ageButton)
        ->setLabel(m_filter.idleDays > 0 ? Tr::text(u"Tak digunakan > %1 hari"_s.arg(m_filter.idleDays))
                                         : Tr::text(u"Umur: semua"_s));
    // The reset button, and the count in "Pilih semua", appear only while the filter is active.
    const bool active = m_filter.active();
    m_reset->setVisible(active);
    // Visible against all shown items, e.g. "3 daripada 12".
    setLabelText(m_count, Tr::text(u"%1 daripada %2"_s.arg(m_visible.size()).arg(items.size())));

    // Chips: kinds by number, most first; safety levels that occur, in order.
    QHash<QString, int> kindCounts;
    QStringList kindOrder;
    int levelCount[3] = {0, 0, 0};
    // kindOrder keeps first appearance. With kinds A, B, A, C the counts are A 2, B 1, C 1, and
    // the stable sort gives A, B, C, with ties left in first-seen order.
    for (const CleanItem &item : items) {
        if (!kindCounts.contains(*item.kind))
            kindOrder.append(*item.kind);
        ++kindCounts[*item.kind];
        ++levelCount[int(item.safety)];
    }
    QList<QPair<QString, int>> kinds;
    for (const QString &k : std::as_const(kindOrder))
        kinds.append({k, kindCounts.value(k)});
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<QPair<Safety, int>> levels;
    // Levels are listed in this fixed order, skipping those with no items.
    for (Safety s : {Safety::Safe, Safety::Review, Safety::Locked})
        if (levelCount[int(s)] > 0)
            levels.append({s, levelCount[int(s)]});
    rebuildChips(kinds, levels, int(items.size()));

    // Bottom bar.
    const QList<CleanItem> selected = cat->selectedItems();
    QSet<QUuid> visibleIds;
    // Only visible items that are not Locked count toward the "Pilih semua" figure.
    int selectable = 0;
    for (const CleanItem &item : std::as_const(m_visible)) {
        visibleIds.insert(item.id);
        selectable += item.safety != Safety::Locked;
    }
    int hidden = 0;
    qint64 selectedBytes = 0;
    for (const CleanItem &item : selected) {
        hidden += !visibleIds.contains(item.id);
        selectedBytes += item.size;
    }
    m_selectAll->setTitle(active ? u"Pilih semua (%1)"_s.arg(selectable) : u"Pilih semua"_s);
    static_cast<SelectionText *>(m_selection)
        ->set(Tr::text(u"%1 dipilih"_s.arg(selected.size())),
              hidden > 0 ? Tr::text(u" (%1 tersembunyi oleh tapisan)"_s.arg(hidden)) : QString(),
              hidden > 0 ? Palette::withOpacity(Palette::warnColor, 0.95) : Palette::white(0.75));
    // The title carries the byte total of every selected item, hidden ones included.
    m_clean->setTitle(selectedBytes > 0 ? u"Clean %1"_s.arg(formatBytes(selectedBytes)) : u"Clean"_s);
    m_clean->setTint(Palette::themeA(cat->theme));
    // Clean is disabled and drawn at half opacity when nothing is selected or while any scan runs.
    const bool canClean = !selected.isEmpty() && !m_state.scanning();
    m_clean->setEnabled(canClean);
    m_clean->setOpacity(canClean ? 1.0 : 0.5);
}

// A group of chips appears only with at least two entries, and the row only when some group does.
// `all` is the count for the "Semua jenis" chip.
void CategoryPage::rebuildChips(const QList<QPair<QString, int>> &kinds, const QList<QPair<Safety, int>> &levels, int all)
{
    const bool showKinds = kinds.size() >= 2;
    const bool showLevels = levels.size() >= 2;
    m_chipScroll->setVisible(showKinds || showLevels);

    // The chips are rebuilt only when their set changes; otherwise counts and marks update in place.
    QStringList parts;
    if (showKinds)
        for (const auto &[kind, n] : kinds)
            parts << u"k:"_s + kind;
    if (showLevels)
        for (const auto &[level, n] : levels)
            parts << u"s:"_s + QString::number(int(level));
    // One line per chip, "k:<kind>" or "s:<level>", in display order. A change in which chips
    // exist, or in their order, changes the signature and forces a rebuild.
    const QString signature = parts.join(u'\n');
    if (signature != m_chipSignature) {
        m_chipSignature = signature;
        // Old chips are released through m_chips. The layout loop then releases only non-chip
        // widgets such as the Divider, and deletes every layout item, the stretch included.
        for (const auto &[chip, test] : std::as_const(m_chips))
            chip->deleteLater();
        m_chips.clear();
        while (QLayoutItem *item = m_chipLayout->takeAt(0)) {
            if (QWidget *w = item->widget(); w && !qobject_cast<FilterChip *>(w))
                w->deleteLater();
            delete item;
        }
        // Each chip starts with count 0 and unselected; the counts and marks below set both. Its
        // press runs through updateFilter, and its `selected` test is stored beside it in m_chips.
        auto add = [this](const QString &objectName, const QString &title, std::function<void(ItemFilter &)> press,
                          std::function<bool(const ItemFilter &)> selected) {
            auto *chip = new FilterChip(title, 0, false, m_chipRow);
            chip->setObjectName(objectName);
            connect(chip, &QAbstractButton::clicked, this, [this, press] { updateFilter(press); });
            m_chipLayout->addWidget(chip);
            m_chips.append({chip, std::move(selected)});
        };
        if (showKinds) {
            // The "all kinds" chip clears the kind and is marked whenever no kind is set.
            add(u"kind:*"_s, u"Semua jenis"_s, [](ItemFilter &f) { f.kind.reset(); },
                [](const ItemFilter &f) { return !f.kind.has_value(); });
            for (const auto &[kind, n] : kinds) {
                const QString k = kind;
                add(u"kind:"_s + k, k,
                    [k](ItemFilter &f) {
                        if (f.kind == k)
                            f.kind.reset();
                        else
                            f.kind = k;
                    },
                    [k](const ItemFilter &f) { return f.kind == k; });
            }
            // The divider appears only when both groups show.
            if (showLevels)
                m_chipLayout->addWidget(new Divider(m_chipRow));
        }
        if (showLevels) {
            for (const auto &[level, n] : levels) {
                const Safety s = level;
                // Safety chips toggle the same way as the kind chips, titled by SafetyChip::label.
                add(u"safety:"_s + QString::number(int(s)), SafetyChip::label(s),
                    [s](ItemFilter &f) {
                        if (f.safety == s)
                            f.safety.reset();
                        else
                            f.safety = s;
                    },
                    [s](const ItemFilter &f) { return f.safety == s; });
            }
        }
        // The trailing stretch keeps the chips packed to the left.
        m_chipLayout->addStretch(1);
        // A scroll area asks for more height than its row; the row is exactly its chips.
        m_chipScroll->setFixedHeight(m_chipRow->sizeHint().height());
    }

    // Counts: all items of the category, whatever the filter.
    qsizetype i = 0;
    if (showKinds) {
        m_chips[i++].first->setCount(all);
        for (const auto &[kind, n] : kinds)
            m_chips[i++].first->setCount(n);
    }
    if (showLevels)
        for (const auto &[level, n] : levels)
            m_chips[i++].first->setCount(n);
    // Every chip's mark is re-evaluated against the current filter on each refresh.
    for (const auto &[chip, selected] : std::as_const(m_chips))
        chip->setSelected(selected(m_filter));
}
