#include "ui/PlaceholderPage.h"

#include "app/AppState.h"
#include "engine/ByteFormat.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/TextLabel.h"
#include "ui/PillButton.h"
#include "ui/RoundedShape.h"
#include "ui/ScanProgress.h"
#include "ui/SectionHeader.h"
#include "ui/Tr.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Section {
    QString icon, title, subtitle;
    Theme theme;
};

Section sectionOf(const AppState &state, const Selection &s)
{
    switch (s.kind) {
    case Selection::Overview:
        return {u"sparkles.rectangle.stack.fill"_s, u"Ringkasan cleaner"_s,
                u"Scan untuk cari cache, fail build, worktree lama dan fail besar."_s, Theme::overview()};
    case Selection::Worktrees:
        return {u"arrow.triangle.branch"_s, u"Worktree dan sesi"_s,
                u"Semua git worktree merentas projek kau, dengan status sebenar."_s, Theme::worktrees()};
    case Selection::Builds:
        return {u"shippingbox.fill"_s, u"Build dan release"_s,
                u"Versi dan nombor build setiap app, status CI dan senarai semak sebelum submit."_s, Theme::builds()};
    case Selection::Dev:
        return {u"gauge.with.dots.needle.67percent"_s, u"Dev"_s,
                u"Docker, simulator, emulator dan ruang disk di satu tempat."_s, Theme::dev()};
    case Selection::Simulators:
        return {u"iphone.gen3"_s, u"Simulator"_s,
                u"Data peranti dan runtime iOS. Biasanya yang paling besar di Mac developer."_s, Theme::sims()};
    case Selection::Settings:
        return {u"gearshape.fill"_s, u"Settings"_s, u"Update, monitoring, kecualian dan history."_s, Theme::overview()};
    case Selection::History:
        return {u"clock.arrow.circlepath"_s, u"History"_s, u"Apa yang di-clean, bila, dan berapa GB."_s, Theme::overview()};
    case Selection::Category:
        if (const CleanCategory *c = state.category(s.categoryId))
            return {c->icon, c->title, c->subtitle, c->theme};
        return {u"sparkles"_s, s.categoryId, QString(), Theme::overview()};
    }
    return {};
}

qint64 selectedBytes(const AppState &state, const std::optional<QString> &categoryId)
{
    if (!categoryId)
        return state.totalSelected();
    qint64 sum = 0;
    if (const CleanCategory *c = state.category(*categoryId))
        for (const CleanItem &item : c->selectedItems())
            sum += item.size;
    return sum;
}

}

// ---- PlaceholderPage -------------------------------------------------------------------------

PlaceholderPage::PlaceholderPage(const PageEnv &env, const Selection &selection, QWidget *parent)
    : QWidget(parent)
    , m_env(env)
    , m_selection(selection)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"placeholderPage"_s);
    const Section section = sectionOf(m_env.state, m_selection);
    m_header = new SectionHeader(section.icon, section.title, section.subtitle, Palette::themeGlow(section.theme),
                                 std::nullopt, std::nullopt, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(32, 8, 32, 32);
    body->setSpacing(16);
    column->addLayout(body, 1);

    const bool overview = m_selection.kind == Selection::Overview;
    const bool category = m_selection.kind == Selection::Category;
    if (overview || category) {
        auto *actions = new QHBoxLayout;
        actions->setSpacing(10);
        if (overview) {
            m_scan = new PillButton(u"Scan"_s, u"magnifyingglass"_s, true, Palette::pillTint, this);
            m_scan->setObjectName(u"scanButton"_s);
            connect(m_scan, &QAbstractButton::clicked, this, [this] { m_env.state.scan(false); });
            actions->addWidget(m_scan);
        } else {
            m_count = textLabel(Fonts::system(13, QFont::DemiBold), 0.8, this);
            actions->addWidget(m_count);
        }
        m_clean = new PillButton(QString(), u"trash.fill"_s, !overview, Palette::pillTint, this);
        m_clean->setObjectName(u"cleanButton"_s);
        connect(m_clean, &QAbstractButton::clicked, this, [this] {
            m_env.state.requestClean(m_selection.kind == Selection::Category ? std::optional(m_selection.categoryId)
                                                                              : std::nullopt);
        });
        actions->addWidget(m_clean);
        actions->addStretch(1);
        body->addLayout(actions);
    }
    if (overview) {
        m_progress = new ScanProgress(m_env.state, this);
        body->addWidget(m_progress, 0, Qt::AlignLeft);
    }
    body->addStretch(1);

    connect(&m_env.state, &AppState::scanningChanged, this, [this] { m_refresh.request(); });
    connect(&m_env.state, &AppState::cleaningChanged, this, [this] { m_refresh.request(); });
    connect(&m_env.state, &AppState::categoriesChanged, this, [this] { m_refresh.request(); });
    connect(&m_env.state, &AppState::scanResultChanged, this, [this] { m_refresh.request(); });
    refresh();
}

QString PlaceholderPage::title() const
{
    return m_header->title();
}

void PlaceholderPage::refresh()
{
    const AppState &state = m_env.state;
    const bool busy = state.scanning() || state.cleaning();
    if (m_selection.kind == Selection::Category) {
        const CleanCategory *c = state.category(m_selection.categoryId);
        const qint64 total = c ? c->total() : 0;
        m_header->setTrailing(c && c->scanned && total > 0 ? std::optional(formatBytes(total)) : std::nullopt);
        if (m_count)
            m_count->setText(Tr::text(QString::number(c ? c->items.size() : 0) + u" item"_s));
    }
    if (m_scan) {
        m_scan->setTitle(state.hasScanned() ? u"Scan semula"_s : u"Scan"_s);
        m_scan->setEnabled(!busy);
        m_scan->setOpacity(busy ? 0.5 : 1.0);
    }
    if (m_clean) {
        const std::optional<QString> id =
            m_selection.kind == Selection::Category ? std::optional(m_selection.categoryId) : std::nullopt;
        const qint64 bytes = selectedBytes(state, id);
        m_clean->setTitle(u"Clean "_s + formatBytes(bytes));
        m_clean->setVisible(bytes > 0);
        m_clean->setEnabled(!busy);
        m_clean->setOpacity(busy ? 0.5 : 1.0);
    }
    if (m_progress)
        m_progress->setVisible(state.scanning());
}

// ---- NavRow ----------------------------------------------------------------------------------

NavRow::NavRow(const QString &icon, const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_title(title)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { update(); });
}

void NavRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize NavRow::sizeHint() const
{
    return {200, 26 + 10};
}

void NavRow::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void NavRow::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void NavRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal back = m_selected ? 0.16 : m_hover ? 0.07 : 0.0;
    if (back > 0)
        p.fillPath(RoundedShape::rect(rect(), 10), Palette::white(back));
    const QRectF tile(8, (height() - 26) / 2.0, 26, 26);
    p.fillPath(RoundedShape::rect(tile, 7), Palette::white(m_selected ? 0.22 : 0.1));
    Icons::paint(p, tile, m_icon, 15, Palette::text);
    p.setFont(Fonts::system(13.5, m_selected ? QFont::DemiBold : QFont::Normal));
    p.setPen(Palette::text);
    const QRectF text(tile.right() + 10, 0, width() - tile.right() - 18, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(Tr::text(m_title), Qt::ElideRight, int(text.width())));
    if (hasFocus())
        p.strokePath(RoundedShape::rect(QRectF(rect()).adjusted(1, 1, -1, -1), 10), QPen(Palette::white(0.5), 1.5));
}

// ---- PlaceholderSidebar ----------------------------------------------------------------------

PlaceholderSidebar::PlaceholderSidebar(const PageEnv &env, QWidget *parent)
    : QWidget(parent)
    , m_env(env)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"placeholderSidebar"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 16);
    column->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(10, 46, 10, 12);
    header->setSpacing(10);
    auto *mark = new QLabel(this);
    mark->setPixmap(Icons::pixmap(u"sparkles"_s, 22, Palette::text, devicePixelRatioF()));
    header->addWidget(mark);
    auto *name = textLabel(Fonts::system(22, QFont::Bold), 1.0, this);
    name->setFont(Fonts::rounded(22, QFont::Bold));
    name->setText(u"Tidra"_s);
    header->addWidget(name);
    header->addStretch(1);
    column->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto section = [&](const QString &title) {
        auto *label = Tr::label(title, list);
        label->setFont(Fonts::system(11, QFont::DemiBold));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Palette::white(0.5));
        label->setPalette(pal);
        label->setContentsMargins(10, 10, 10, 2);
        rows->addWidget(label);
    };
    rows->addWidget(addRow(u"sparkles.rectangle.stack.fill"_s, u"Ringkasan cleaner"_s, {Selection::Overview, {}}, list));
    section(u"Kerja"_s);
    rows->addWidget(addRow(u"arrow.triangle.branch"_s, u"Worktree"_s, {Selection::Worktrees, {}}, list));
    rows->addWidget(addRow(u"shippingbox.fill"_s, u"Build dan release"_s, {Selection::Builds, {}}, list));
    rows->addWidget(addRow(u"gauge.with.dots.needle.67percent"_s, u"Dev"_s, {Selection::Dev, {}}, list));
    rows->addWidget(addRow(u"iphone.gen3"_s, u"Simulator"_s, {Selection::Simulators, {}}, list));
    section(u"Cleaning"_s);
    for (const CleanCategory &c : m_env.state.categories())
        rows->addWidget(addRow(c.icon, c.title, Selection::category(c.id), list));
    rows->addStretch(1);
    scroll->setWidget(list);
    // The scroll area paints its viewport and its widget opaque; the sidebar's shade shows through.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    column->addWidget(addRow(u"clock.arrow.circlepath"_s, u"History"_s, {Selection::History, {}}, this));
    column->addWidget(addRow(u"gearshape.fill"_s, u"Settings"_s, {Selection::Settings, {}}, this));

    // The disk box: free space, a used bar and the capacity.
    auto *disk = new QWidget(this);
    disk->setObjectName(u"diskBox"_s);
    auto *diskColumn = new QVBoxLayout(disk);
    diskColumn->setContentsMargins(12, 12, 12, 12);
    diskColumn->setSpacing(6);
    m_free = textLabel(Fonts::system(13, QFont::DemiBold), 1.0, disk);
    m_diskBar = new QWidget(disk);
    m_diskBar->setFixedHeight(5);
    m_total = textLabel(Fonts::system(11, QFont::Normal), 0.6, disk);
    diskColumn->addWidget(m_free);
    diskColumn->addWidget(m_diskBar);
    diskColumn->addWidget(m_total);
    column->addSpacing(8);
    column->addWidget(disk);

    connect(&m_env.state, &AppState::selectionChanged, this, [this] { m_refresh.request(); });
    connect(&m_env.state, &AppState::diskChanged, this, [this] { m_refresh.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });
    refresh();
}

NavRow *PlaceholderSidebar::addRow(const QString &icon, const QString &title, const Selection &target, QWidget *parent)
{
    auto *row = new NavRow(icon, title, parent);
    row->setObjectName(u"navRow"_s);
    row->setProperty("title", title);
    connect(row, &QAbstractButton::clicked, this, [this, target] { m_env.state.setSelection(target); });
    m_rows.append({target, row});
    return row;
}

void PlaceholderSidebar::refresh()
{
    for (const auto &[target, row] : std::as_const(m_rows))
        row->setSelected(target == m_env.state.selection());
    m_free->setText(Tr::text(formatBytes(m_env.state.diskFree()) + u" kosong"_s));
    m_total->setText(Tr::text(u"daripada "_s + formatBytes(m_env.state.diskTotal())));
    update();
}

void PlaceholderSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Palette::black(0.2));
    if (const QWidget *disk = findChild<QWidget *>(u"diskBox"_s)) {
        p.fillPath(RoundedShape::rect(QRectF(disk->geometry()), 12), Palette::white(0.07));
        const QRectF bar(disk->mapTo(this, m_diskBar->geometry().topLeft()), QSizeF(m_diskBar->size()));
        p.fillPath(RoundedShape::capsule(bar), Palette::white(0.15));
        const qreal used = qBound(0.0, m_env.state.usedFraction(), 1.0);
        if (used > 0)
            p.fillPath(RoundedShape::capsule(QRectF(bar.topLeft(), QSizeF(qMax(bar.height(), bar.width() * used), bar.height()))),
                       Palette::white(0.85));
    }
}

// ---- PlaceholderCleanSheet -------------------------------------------------------------------

PlaceholderCleanSheet::PlaceholderCleanSheet(AppState &state, const PendingClean &pending, bool toTrash, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_pending(pending)
{
    setObjectName(u"cleanSheet"_s);
    setFixedSize(580, 560);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Palette::sheet);
    pal.setColor(QPalette::WindowText, Palette::text);
    setPalette(pal);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto *heading = textLabel(Fonts::system(20, QFont::Bold), 1.0, this);
    heading->setFont(Fonts::rounded(20, QFont::Bold));
    heading->setText(Tr::text(u"Clean "_s + QString::number(m_pending.count()) + u" item?"_s));
    column->addWidget(heading);
    auto *sub = textLabel(Fonts::system(13, QFont::Normal), 0.7, this);
    sub->setText(Tr::text(formatBytes(m_pending.total()) + u" daripada "_s + m_pending.title + u". Semak senarai dulu."_s));
    column->addWidget(sub);

    auto *groups = new QVBoxLayout;
    groups->setSpacing(6);
    for (const PendingClean::Group &g : std::as_const(m_pending.groups)) {
        auto *line = textLabel(Fonts::system(12, QFont::DemiBold), 0.6, this);
        line->setText(Tr::text(g.title + u" · "_s + QString::number(g.items.size())));
        groups->addWidget(line);
    }
    column->addLayout(groups);
    column->addStretch(1);

    m_trash = Tr::toggle(u"Alih ke Trash, bukannya padam terus"_s, this);
    m_trash->setObjectName(u"trashSwitch"_s);
    m_trash->setChecked(toTrash);
    column->addWidget(m_trash);

    auto *buttons = new QHBoxLayout;
    auto *cancel = Tr::button(u"Batal"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    cancel->setAutoDefault(false);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(u"confirmButton"_s);
    m_confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &PlaceholderCleanSheet::confirm);
    connect(m_trash, &QCheckBox::toggled, this, &PlaceholderCleanSheet::retitle);
    retitle();
}

bool PlaceholderCleanSheet::toTrash() const
{
    return m_trash->isChecked();
}

void PlaceholderCleanSheet::retitle()
{
    m_confirm->setText(Tr::text((toTrash() ? u"Alih "_s : u"Clean "_s) + formatBytes(m_pending.total())));
}

void PlaceholderCleanSheet::confirm()
{
    Prefs::set(Prefs::trashFirst, toTrash());
    m_state.confirmClean(toTrash());
    accept();
}

// ---- PlaceholderTrayContent ------------------------------------------------------------------

PlaceholderTrayContent::PlaceholderTrayContent(const PageEnv &, std::function<void()> openWindow, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"trayContent"_s);
    setFixedWidth(330);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *mark = new QLabel(this);
    mark->setPixmap(Icons::pixmap(u"sparkles"_s, 16, Palette::text, devicePixelRatioF()));
    header->addWidget(mark);
    auto *name = textLabel(Fonts::system(14, QFont::Bold), 1.0, this);
    name->setFont(Fonts::rounded(14, QFont::Bold));
    name->setText(u"Tidra"_s);
    header->addWidget(name);
    header->addStretch(1);
    column->addLayout(header);

    auto *buttons = new QHBoxLayout;
    auto *open = Tr::button(u"Buka Tidra"_s, this);
    open->setObjectName(u"openButton"_s);
    auto *quit = Tr::button(u"Keluar"_s, this);
    quit->setObjectName(u"quitButton"_s);
    buttons->addWidget(open);
    buttons->addStretch(1);
    buttons->addWidget(quit);
    column->addLayout(buttons);

    connect(open, &QPushButton::clicked, this, [openWindow = std::move(openWindow)] {
        if (openWindow)
            openWindow();
    });
    connect(quit, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
