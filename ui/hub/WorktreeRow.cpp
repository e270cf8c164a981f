/*
 * Lays out and fills one worktree row: a painted status symbol, name and detail, the last commit's
 * relative age, the size, and four icon buttons. The constructor builds the widgets once. set()
 * then copies a WorktreeInfo into m_wt and rewrites every text, tooltip and button state from it,
 * so the same row can show a changed worktree. Clicks and the context menu only emit signals with
 * data read from m_wt, and whoever connects to them does the opening, removing or excluding.
 * paintEvent draws the rounded background and the symbol that statusIcon and statusColor pick from
 * m_wt.
 */
#include "ui/hub/WorktreeRow.h"

#include "engine/ByteFormat.h"
#include "engine/Clock.h"
#include "hub/Ago.h"
#include "ui/hub/WorktreeFilter.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Opening.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace {
// kRadius rounds the row background. kStatusSize is the symbol size painted inside the
// kStatusWidth square slot.
constexpr qreal kRadius = 12, kStatusSize = 17;
constexpr int kStatusWidth = 22, kAgoWidth = 90, kSizeWidth = 74;

// The relative-time column: 90 points, or as wide as its longest fixed text in the interface
// language ("tarikh tak diketahui" does not fit 90), the same for every row so the column stays
// straight.
int agoWidth(const QFont &font)
{
    const QFontMetricsF fm(font);
    qreal widest = kAgoWidth;
    for (const QString &fixed : {ago(std::nullopt), ago(Clock::now())})
        widest = std::max(widest, fm.horizontalAdvance(Tr::text(fixed)));
    // Rounded up, plus one, so a fractional width never elides the widest fixed text. For example,
    // a widest advance of 104.2 gives 106.
    return qCeil(widest) + 1;
}

// Leaves the label untouched when the text has not changed, so a refresh that changes nothing does
// not reset it.
void setLabelText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}
}

WorktreeRow::WorktreeRow(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(12);

    // The status symbol is painted by the row into this slot.
    m_status = new QWidget(this);
    // An empty widget that only reserves room; paintEvent uses its geometry to place the symbol.
    m_status->setFixedSize(kStatusWidth, kStatusWidth);
    row->addWidget(m_status, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    // A single line elided in the middle, so both the start and the end of a long name stay
    // visible.
    m_name = new ClampedText(Fonts::system(13.5, QFont::DemiBold), Palette::text, 1, Qt::ElideMiddle, this);
    m_name->setObjectName(u"name"_s);
    // Two lines: a worktree with several things to say (changed, hidden, unpushed) keeps them all.
    m_detail = new ClampedText(Fonts::system(11.5), Palette::white(0.65), 2, Qt::ElideMiddle, this);
    m_detail->setObjectName(u"detail"_s);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    // The texts take the room left, which keeps the columns after them at the right edge.
    row->addLayout(texts, 1);

    m_ago = textLabel(Fonts::system(11.5), 0.6, this);
    m_ago->setObjectName(u"ago"_s);
    m_ago->setFixedWidth(agoWidth(m_ago->font()));
    m_ago->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_ago);

    m_size = textLabel(Fonts::system(13, QFont::DemiBold), 1.0, this);
    m_size->setObjectName(u"size"_s);
    // A fixed width keeps the right-aligned sizes in one column across rows.
    m_size->setFixedWidth(kSizeWidth);
    m_size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_size);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_terminal = new IconButton(u"terminal"_s, u"Buka di Terminal"_s, this);
    m_terminal->setObjectName(u"terminal"_s);
    m_editor = new IconButton(u"chevron.left.forwardslash.chevron.right"_s, u"Buka di editor"_s, this);
    m_editor->setObjectName(u"editor"_s);
    m_reveal = new IconButton(u"folder"_s, revealText(u"Tunjuk di Finder"_s), this);
    m_reveal->setObjectName(u"reveal"_s);
    m_remove = new IconButton(u"trash"_s, u"Buang worktree"_s, this);
    m_remove->setObjectName(u"remove"_s);
    for (IconButton *b : {m_terminal, m_editor, m_reveal, m_remove})
        buttons->addWidget(b);
    row->addLayout(buttons);

    // The path is read when the button is pressed: a row is reused while its path stays the same.
    connect(m_terminal, &QAbstractButton::clicked, this, [this] { emit terminalRequested(m_wt.path); });
    connect(m_editor, &QAbstractButton::clicked, this, [this] { emit editorRequested(m_wt.path); });
    connect(m_reveal, &QAbstractButton::clicked, this, [this] { emit revealRequested(m_wt.path); });
    // Unlike the other buttons, removal sends the whole WorktreeInfo as last set, not just the
    // path.
    connect(m_remove, &QAbstractButton::clicked, this, [this] { emit removeRequested(m_wt); });
}

void WorktreeRow::set(const WorktreeInfo &wt, bool busy, bool hasEditor)
{
    // Stored first, because the status symbol, the click handlers and the context menu all read
    // m_wt afterwards.
    m_wt = wt;
    // Naming the row by its path lets a row be found by its worktree.
    setObjectName(u"worktree:"_s + wt.path);
    m_name->setText(Tr::text(wt.name));
    m_detail->setText(Tr::text(WorktreeFilter::detail(wt)));
    // A relative time longer than the column still reads whole in its tooltip.
    m_agoText = Tr::text(ago(wt.lastCommit));
    // Elided to the label's width, which the constructor fixed, so the result does not wait on
    // layout.
    const QString shownAgo = m_ago->fontMetrics().elidedText(m_agoText, Qt::ElideRight, m_ago->width());
    setLabelText(m_ago, shownAgo);
    // A tooltip appears only when the text was shortened. The empty string clears a tooltip left
    // from an earlier worktree.
    m_ago->setToolTip(shownAgo == m_agoText ? QString() : m_agoText);
    // Shows "..." while the size is not yet known.
    setLabelText(m_size, Tr::text(wt.size ? formatBytes(*wt.size) : u"..."_s));

    m_editor->setEnabled(hasEditor);
    const bool removable = WorktreeFilter::removable(wt);
    // The first matching reason wins. An unsettled worktree gets the unsafe-work text even if it
    // is also a link or locked.
    if (!WorktreeFilter::settled(wt))
        m_remove->setHelp(u"Ada kerja belum selamat, tak boleh dibuang"_s);
    else if (wt.link)
        m_remove->setHelp(u"Folder ini pautan, tak boleh dibuang"_s);
    else if (wt.locked)
        m_remove->setHelp(u"Dikunci oleh git, tak boleh dibuang"_s);
    else if (!removable)
        m_remove->setHelp(u"Ditanda jangan sentuh, tak boleh dibuang"_s);
    else
        m_remove->setHelp(u"Buang worktree"_s);
    // Disabled while a removal runs, even on a removable row, so no second removal can be asked
    // for from the row meanwhile.
    m_remove->setEnabled(removable && !busy);
    // Repaints so the status symbol follows the new m_wt.
    update();
}

// Three cases, the same split as the Attention, Merged and Open chips: warning triangle,
// checkmark, dashed circle.
QString WorktreeRow::statusIcon() const
{
    if (WorktreeFilter::needsAttention(m_wt))
        return u"exclamationmark.triangle.fill"_s;
    return m_wt.merged ? u"checkmark.circle.fill"_s : u"circle.dashed"_s;
}

// The colours follow the same three cases as statusIcon.
QColor WorktreeRow::statusColor() const
{
    if (WorktreeFilter::needsAttention(m_wt))
        return Palette::badColor;
    return m_wt.merged ? Palette::okColor : Palette::warnColor;
}

QString WorktreeRow::nameText() const
{
    return m_name->text();
}

QString WorktreeRow::detailText() const
{
    return m_detail->text();
}

QString WorktreeRow::agoText() const
{
    // The full text, not the possibly shortened one in the label.
    return m_agoText;
}

QString WorktreeRow::sizeText() const
{
    return m_size->text();
}

QMenu *WorktreeRow::menuFor(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QAction *exclude = menu->addAction(Tr::text(u"Jangan sentuh worktree ini"_s));
    exclude->setObjectName(u"exclude"_s);
    // The path is captured by value when the menu is built, so the exclusion applies to the
    // worktree the menu was opened for.
    connect(exclude, &QAction::triggered, this, [this, path = m_wt.path] { emit excludeRequested(path); });
    return menu;
}

void WorktreeRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = menuFor(this);
    // Each right click builds a new menu with the row as parent. Deleting it on close keeps
    // repeated right clicks from piling up menus under the row.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void WorktreeRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillPath(RoundedShape::rect(rect(), kRadius), Palette::white(0.07));
    // The slot is a direct child of the row, so its geometry is already in the row's coordinates.
    Icons::paint(p, m_status->geometry(), statusIcon(), kStatusSize, statusColor());
}
