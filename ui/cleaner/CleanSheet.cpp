/*
 * Builds the modal confirmation dialog for a pending clean-up and keeps it in step with the
 * application state. SheetModel flattens the pending clean-up into one row per group header and
 * one per item. SheetDelegate paints those rows, reading the sheet's Trash flag through a pointer
 * so each item's how-line follows the switch. refresh() redraws the titles, the confirm button and
 * its blocked note from the state, and closes the dialog once the state no longer holds this
 * clean-up; state signals reach it through m_refresh. Only confirm() and reject() act on the
 * state, and confirmTitle() splits the total into what moves to the Trash and what is removed for
 * good.
 */
#include "ui/cleaner/CleanSheet.h"

#include "app/AppState.h"
#include "engine/ByteFormat.h"
#include "engine/Cleaner.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "ui/cleaner/SafetyChip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThinScrollBar.h"
#include "ui/kit/Tr.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed dialog size, plus the outer padding and spacing of its vertical layout, in pixels.
constexpr int kWidth = 580, kHeight = 560, kPad = 22, kSpacing = 14;
// Space above a group header (none for the first) and above each item row; SheetDelegate adds
// these to its measured heights.
constexpr qreal kGroupGap = 12, kRowGap = 6;

// One line of the list: a group's header or one of its items.
struct Entry {
    // Index into the pending clean-up's groups; item indexes that group's items.
    int group = 0;
    int item = -1;   // -1: the group's header
};

// The pending clean-up flattened into lines, so thousands of items are painted rows, not widgets.
class SheetModel final : public QAbstractListModel
{
public:
    SheetModel(const PendingClean &pending, QObject *parent)
        : QAbstractListModel(parent)
        , m_pending(pending)
    {
        // Each group yields its header row followed by one row per item: groups of 2 and 3 items
        // give 7 rows, (0,-1) (0,0) (0,1) (1,-1) (1,0) (1,1) (1,2).
        for (int g = 0; g < pending.groups.size(); ++g) {
            m_entries.append({g, -1});
            for (int i = 0; i < pending.groups.at(g).items.size(); ++i)
                m_entries.append({g, i});
        }
    }
    // A flat list: only the invisible root has children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only display and accessibility texts are served; painting is left to SheetDelegate,
        // which builds the same header text itself.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        const Entry &e = m_entries.at(index.row());
        const PendingClean::Group &g = m_pending.groups.at(e.group);
        return e.item < 0 ? Tr::text(u"%1 · %2"_s.arg(g.title).arg(g.items.size())) : Tr::text(g.items.at(e.item).name);
    }
    const Entry &entry(int row) const { return m_entries.at(row); }
    const PendingClean &pending() const { return m_pending; }

private:
    // Refers to the sheet's m_pending member as passed in; entries hold only indexes into it.
    const PendingClean &m_pending;
    QList<Entry> m_entries;
};

class SheetDelegate final : public QStyledItemDelegate
{
public:
    // toTrash points at the sheet's m_toTrash, so each paint reads the current switch position
    // without the model changing.
    SheetDelegate(const SheetModel *model, const bool *toTrash, QListView *view)
        : QStyledItemDelegate(view)
        , m_model(model)
        , m_toTrash(toTrash)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const Entry &e = m_model->entry(index.row());
        // Headers get kGroupGap above them except on row 0, and item rows get kRowGap; the gap
        // lies above the content because paint() aligns headers and rows to the bottom of the
        // rect.
        const qreal gap = e.item < 0 ? (index.row() == 0 ? 0 : kGroupGap) : kRowGap;
        // Rounded up so the painted content always fits: a 17.3 px header after a group gap gets
        // 30 px.
        return QSize(1, qCeil(gap + (e.item < 0 ? headerHeight() : rowHeight())));
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Entry &e = m_model->entry(index.row());
        const PendingClean::Group &g = m_model->pending().groups.at(e.group);
        const QPaintDevice *d = p->device();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::TextAntialiasing);
        if (e.item < 0) {
            // The header fills the bottom headerHeight() of the rect, leaving the gap from
            // sizeHint() empty above it.
            const QRectF r(option.rect.left(), option.rect.bottom() + 1 - headerHeight(), option.rect.width(), headerHeight());
            p->setFont(headerFont(d));
            p->setPen(Palette::white(0.6));
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(headerFont(d), d).elidedText(Tr::text(u"%1 · %2"_s.arg(g.title).arg(g.items.size())),
                                                                    Qt::ElideRight, r.width()));
        } else {
            paintItem(*p, QRectF(option.rect.left(), option.rect.bottom() + 1 - rowHeight(), option.rect.width(), rowHeight()),
                      g.items.at(e.item));
        }
        p->restore();
    }

private:
    // Item card geometry: inner padding, space between columns, an extra gap before the texts, the
    // fixed width of the size column and the card's corner radius.
    static constexpr qreal kPadX = 10, kPadY = 7, kSpacing = 10, kMinGap = 6, kSizeWidth = 76, kRadius = 9;
    static QFont headerFont(const QPaintDevice *d) { return Fonts::system(12, QFont::DemiBold, d); }
    static QFont nameFont(const QPaintDevice *d) { return Fonts::system(13, QFont::DemiBold, d); }
    static QFont howFont(const QPaintDevice *d) { return Fonts::system(11.5, QFont::Normal, d); }
    static QFont sizeFont(const QPaintDevice *d) { return Fonts::system(13, QFont::DemiBold, d); }
    static qreal lineHeight(const QFont &f, const QPaintDevice *d) { return QFontMetricsF(f, d).height(); }

    // Asked once per line when the list lays out, so measured once.
    qreal headerHeight() const
    {
        // -1 marks a height not yet measured; fonts are measured against the view, not the
        // painter.
        if (m_headerHeight < 0)
            m_headerHeight = lineHeight(headerFont(m_view), m_view);
        return m_headerHeight;
    }
    qreal rowHeight() const
    {
        if (m_rowHeight < 0) {
            const QPaintDevice *d = m_view;
            const qreal texts = lineHeight(nameFont(d), d) + 2 + lineHeight(howFont(d), d);
            m_rowHeight = std::max({texts, SafetyChip::size(Safety::Review, d).height(), lineHeight(sizeFont(d), d)}) + 2 * kPadY;
        }
        return m_rowHeight;
    }

    void paintItem(QPainter &p, const QRectF &rect, const CleanItem &item) const
    {
        const QPaintDevice *d = p.device();
        // Each item is a translucent rounded card, and its columns are placed from the right edge
        // leftwards.
        p.fillPath(RoundedShape::rect(rect, kRadius), Palette::white(0.07));
        const QRectF inner = rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
        const qreal midY = inner.center().y();

        qreal right = inner.right();
        p.setFont(sizeFont(d));
        p.setPen(Palette::text);
        p.drawText(QRectF(right - kSizeWidth, inner.top(), kSizeWidth, inner.height()), Qt::AlignRight | Qt::AlignVCenter,
                   formatBytes(item.size));
        // The size sits right-aligned in a fixed column so sizes line up across rows.
        right -= kSizeWidth + kSpacing;
        const QSizeF chip = SafetyChip::size(item.safety, d);
        SafetyChip::paint(p, QPointF(right - chip.width(), midY - chip.height() / 2), item.safety);
        // With inner width 500 and a 70 px chip, right drops from 500 to 414 after the size
        // column, then to 318 after the chip and gaps, which is the width left for the texts.
        right -= chip.width() + kSpacing + kMinGap + kSpacing;

        // Clamped so a very narrow card elides the texts to nothing instead of getting a negative
        // width.
        const qreal width = std::max(qreal(0), right - inner.left());
        const qreal nameH = lineHeight(nameFont(d), d), howH = lineHeight(howFont(d), d);
        // The name and how-line are centered vertically in the card as one block.
        const qreal top = midY - (nameH + 2 + howH) / 2;
        p.setFont(nameFont(d));
        p.drawText(QRectF(inner.left(), top, width, nameH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(nameFont(d), d).elidedText(Tr::text(item.name), Qt::ElideMiddle, width));
        p.setFont(howFont(d));
        p.setPen(Palette::white(0.6));
        // The how-line depends on the switch through actionLabel(item, *m_toTrash), which is why
        // refresh() repaints the viewport.
        p.drawText(QRectF(inner.left(), top + nameH + 2, width, howH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(howFont(d), d).elidedText(Tr::text(actionLabel(item, *m_toTrash)), Qt::ElideRight, width));
    }

    const SheetModel *m_model;
    const bool *m_toTrash;
    QListView *m_view;
    // Lazy caches for headerHeight() and rowHeight(); mutable because the const sizeHint() and
    // paint() fill them.
    mutable qreal m_headerHeight = -1, m_rowHeight = -1;
};

// The confirm button's Malay title: what goes to the Trash and what goes for good, each said as
// what it is. The switch decides only for the items that can go either way: the Trash itself is
// emptied, worktrees go through git and downloads go to the Trash whatever it says.
QString confirmTitle(const PendingClean &pending, bool toTrash)
{
    qint64 trashed = 0, gone = 0;
    bool anyTrashed = false, anyGone = false;
    // Each item is sorted by Cleaner::movesToTrash under the current switch; the flags, not the
    // sums, pick the wording, so zero-byte items still count.
    for (const PendingClean::Group &g : pending.groups) {
        for (const CleanItem &item : g.items) {
            if (Cleaner::movesToTrash(item, toTrash)) {
                trashed = Saturating::addBytes(trashed, item.size);
                anyTrashed = true;
            } else {
                gone = Saturating::addBytes(gone, item.size);
                anyGone = true;
            }
        }
    }
    // With both kinds present, the removed part comes first and the moved part second, e.g. 500 MB
    // removed and 2 GB moved.
    if (anyTrashed && anyGone)
        return u"Clean %1, alih %2"_s.arg(formatBytes(gone), formatBytes(trashed));
    if (anyTrashed)
        return u"Alih %1"_s.arg(formatBytes(trashed));
    // Also reached when there are no items at all, which gives a zero total.
    return u"Clean %1"_s.arg(formatBytes(gone));
}

} // namespace

// The model gets the m_pending member, which is initialized before the body runs; the delegate
// gets the address of m_toTrash.
CleanSheet::CleanSheet(AppState &state, PendingClean pending, bool trashFirst, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_pending(std::move(pending))
    , m_toTrash(trashFirst)
{
    setObjectName(u"cleanSheet"_s);
    setFixedSize(kWidth, kHeight);
    setPalette(Palette::darkPalette());
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPad, kPad, kPad, kPad);
    layout->setSpacing(kSpacing);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    m_title = textLabel(Fonts::rounded(20, QFont::Bold), 1.0, this);
    m_title->setObjectName(u"sheetTitle"_s);
    m_subtitle = textLabel(Fonts::system(13), 0.7, this);
    m_subtitle->setObjectName(u"sheetSubtitle"_s);
    m_subtitle->setWordWrap(true);
    heading->addWidget(m_title);
    heading->addWidget(m_subtitle);
    layout->addLayout(heading);

    m_list = new QListView(this);
    m_list->setObjectName(u"sheetList"_s);
    auto *model = new SheetModel(m_pending, m_list);
    m_list->setModel(model);
    // SheetDelegate paints the rows; with no selection and no focus, the list only scrolls.
    m_list->setItemDelegate(new SheetDelegate(model, &m_toTrash, m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollBar(new ThinScrollBar(m_list));
    m_list->verticalScrollBar()->setSingleStep(24);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    // Neither the list nor its viewport fills a background, so the colour from paintEvent() shows
    // through.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    layout->addWidget(m_list, 1);

    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(12);
    auto *switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    m_switchTitle = textLabel(Fonts::system(13, QFont::Medium), 1.0, this);
    m_switchNote = textLabel(Fonts::system(11.5), 0.6, this);
    m_switchNote->setWordWrap(true);
    switchTexts->addWidget(m_switchTitle);
    switchTexts->addWidget(m_switchNote);
    switchRow->addLayout(switchTexts, 1);
    m_switch = new Switch(this);
    m_switch->setObjectName(u"trashSwitch"_s);
    // This runs before the toggled connection below, so it does not call setToTrash.
    m_switch->setChecked(m_toTrash);
    switchRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    layout->addLayout(switchRow);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new PillButton(u"Batal"_s, QString(), false, Palette::pillTint, this);
    m_cancel->setObjectName(u"cancelButton"_s);
    // A warning-coloured note that refresh() shows only while a scan blocks confirming.
    m_blocked = textLabel(Fonts::system(12, QFont::Medium), Palette::withOpacity(Palette::warnColor, 0.95), this);
    m_blocked->setObjectName(u"confirmBlocked"_s);
    // Its title is set in refresh() from confirmTitle().
    m_confirm = new PillButton(QString(), QString(), true, Palette::pillTint, this);
    m_confirm->setObjectName(u"confirmButton"_s);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_blocked);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    connect(m_switch, &QAbstractButton::toggled, this, &CleanSheet::setToTrash);
    // Cancel goes through the overridden reject(), which drops the clean-up from the state.
    connect(m_cancel, &QAbstractButton::clicked, this, &CleanSheet::reject);
    connect(m_confirm, &QAbstractButton::clicked, this, &CleanSheet::confirm);

    // A scan or clean-up starting or ending changes whether the clean-up can start; the state
    // dropping or replacing this clean-up closes the sheet.
    connect(&m_state, &AppState::scanningChanged, this, &CleanSheet::scheduleRefresh);
    connect(&m_state, &AppState::cleaningChanged, this, &CleanSheet::scheduleRefresh);
    connect(&m_state, &AppState::pendingChanged, this, &CleanSheet::scheduleRefresh);
    connect(&Lang::shared(), &Lang::codeChanged, this, &CleanSheet::retranslate);

    // Sets the switch texts and, through refresh(), every other text and the confirm state.
    retranslate();
}

bool CleanSheet::isCurrent() const
{
    // Compared by id, so a different clean-up that replaced this one in the state does not count.
    return m_state.pending() && m_state.pending()->id == m_pending.id;
}

bool CleanSheet::canConfirm() const
{
    return isCurrent() && !m_state.scanning() && !m_state.cleaning();
}

void CleanSheet::setToTrash(bool toTrash)
{
    // Called from outside, this sets the switch, whose toggled() re-enters with the same value,
    // stores it and refreshes; the outer call then stops at the equality check.
    if (m_switch->isChecked() != toTrash)
        m_switch->setChecked(toTrash);   // comes back here through toggled()
    if (m_toTrash == toTrash)
        return;
    m_toTrash = toTrash;
    refresh();
}

void CleanSheet::confirm()
{
    // Return reaches this even while the button is disabled, so the check is repeated here.
    if (!canConfirm())
        return;
    // The choice is remembered only by a confirmed clean-up.
    Prefs::set(Prefs::trashFirst, m_toTrash);
    m_state.confirmClean(m_toTrash);
    // done(Accepted) does not pass through the reject() override, so the clean-up just started is
    // not cleared from the state.
    done(QDialog::Accepted);
}

void CleanSheet::reject()
{
    // Only the clean-up this sheet shows is dropped; if the state already holds another one, it is
    // left alone.
    if (isCurrent())
        m_state.clearPending();
    QDialog::reject();
}

void CleanSheet::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return is the confirm button's, whatever has the focus; it never cancels.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)
            confirm();
        // Return with Shift, Control or another modifier is swallowed without confirming.
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape takes the same path as the Cancel button and drops the clean-up.
        reject();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CleanSheet::scheduleRefresh()
{
    // State signals go through m_refresh, whose action is refresh(), instead of redrawing
    // directly.
    m_refresh.request();
}

void CleanSheet::retranslate()
{
    m_switchTitle->setText(Tr::text(u"Alih ke Trash, bukannya padam terus"_s));
    m_switchNote->setText(Tr::text(u"Boleh dipulihkan, tapi ruang hanya bebas selepas Trash dikosongkan."_s));
    // The switch is announced with the title label's text.
    m_switch->setAccessibleName(m_switchTitle->text());
    refresh();
}

void CleanSheet::refresh()
{
    // While hidden, as during construction, the sheet is only updated and never closed.
    if (!isCurrent() && isVisible()) {
        // Cancelled or replaced elsewhere: the clean-up this sheet asks about is gone.
        done(QDialog::Rejected);
        return;
    }
    // Texts come from the sheet's own PendingClean, so they stay fixed while the state changes.
    const QString bytes = formatBytes(m_pending.total());
    const QString title = Tr::text(u"Clean %1 item?"_s.arg(m_pending.count()));
    m_title->setText(title);
    setWindowTitle(title);
    m_subtitle->setText(Tr::text(u"%1 daripada %2. Semak senarai dulu."_s.arg(bytes, m_pending.title)));
    // Recomputed on each refresh because the split between the Trash and removal follows the
    // switch.
    m_confirm->setTitle(confirmTitle(m_pending, m_toTrash));

    const bool ready = canConfirm();
    m_confirm->setEnabled(ready);
    m_confirm->setOpacity(ready ? 1.0 : 0.5);
    // Say why instead of silently doing nothing.
    const bool scanning = m_state.scanning();
    // The note covers only a running scan; a running clean-up disables the button without a note.
    m_blocked->setVisible(!ready && scanning);
    m_blocked->setText(Tr::text(u"Tunggu scan selesai dulu."_s));
    Tr::setHelp(m_confirm, !ready && scanning ? u"Tunggu scan selesai dulu."_s : QString());
    // No row data changes with the switch, so the how-lines are redrawn by repainting the viewport
    // rather than through the model.
    m_list->viewport()->update();
}

void CleanSheet::paintEvent(QPaintEvent *)
{
    // Fills the whole dialog with the sheet colour, behind the transparent list.
    QPainter(this).fillRect(rect(), Palette::sheet);
}
