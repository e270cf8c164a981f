#include "ui/window/Sidebar.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/ByteFormat.h"
#include "engine/Lang.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/Pages.h"
#include "ui/Sections.h"
#include "ui/kit/EdgeFade.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"
#include "ui/window/DiskBox.h"
#include "ui/window/SidebarRow.h"
#include "ui/window/UpdateNotice.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The product header: the sparkles and the name.
class Brand final : public QWidget
{
public:
    explicit Brand(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"brand"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&Lang::shared(), &Lang::codeChanged, this, qOverload<>(&QWidget::update));
    }
    QSize sizeHint() const override
    {
        const qreal h = std::max(QFontMetricsF(Icons::font(kIcon, this), this).height(),
                                 QFontMetricsF(Fonts::rounded(kName, QFont::Bold, this), this).height());
        return QSize(200, qCeil(kTop + h + kBottom));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QPaintDevice *d = p.device();
        const QRectF row(kSide, kTop, width() - 2 * kSide, height() - kTop - kBottom);
        const qreal side = QFontMetricsF(Icons::font(kIcon, d), d).height();
        Icons::paint(p, QRectF(row.left(), row.center().y() - side / 2, side, side), u"sparkles"_s, kIcon, Palette::text);
        p.setFont(Fonts::rounded(kName, QFont::Bold, d));
        p.setPen(Palette::text);
        p.drawText(row.adjusted(side + kSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Tr::text(u"Tidra"_s));
    }

private:
    static constexpr qreal kIcon = 20, kName = 22, kTop = 46, kBottom = 12, kSide = 10, kSpacing = 10;
};

QLabel *sectionLabel(const QString &malay, QWidget *parent)
{
    QLabel *label = textLabel(malay, Fonts::system(11, QFont::DemiBold), 0.5, parent);
    label->setContentsMargins(10, 10, 10, 2);
    return label;
}

QString countText(qint64 n, const QString &suffix)
{
    return QString::number(n) + suffix;
}

}

Sidebar::Sidebar(const PageEnv &env, QWidget *parent)
    : QWidget(parent)
    , m_state(env.state)
    , m_hub(env.hub)
    , m_sims(env.sims)
    , m_monitor(env.monitor)
    , m_history(env.history)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"sidebar"_s);
    setFixedWidth(fixedWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 16);
    column->setSpacing(4);
    column->addWidget(new Brand(this));

    auto *scroll = m_list = new QScrollArea(this);
    scroll->setObjectName(u"sidebarList"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The rows are the stops; the list itself would be one that shows nothing. A row reached with
    // the keyboard is brought into view, clear of the fades.
    scroll->setFocusPolicy(Qt::NoFocus);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_list->widget()->isAncestorOf(now))
            reveal(now);
    });
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    addRows(rows, SidebarPlace::Top);
    rows->addWidget(sectionLabel(u"Kerja"_s, list));
    addRows(rows, SidebarPlace::Work);
    rows->addWidget(sectionLabel(u"Cleaning"_s, list));
    m_categoryColumn = new QVBoxLayout;
    m_categoryColumn->setContentsMargins(0, 0, 0, 0);
    m_categoryColumn->setSpacing(4);
    rows->addLayout(m_categoryColumn);
    rows->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);   // setWidget() turns it on; the column's shade must show through
    column->addWidget(scroll, 1);
    // With no scroll bar, a row cut by an edge fades out there while more of the list lies behind it.
    m_fade = new EdgeFade(scroll, Qt::Vertical, fadeHeight());

    m_notice = new UpdateNotice(this);
    m_notice->hide();
    column->addWidget(m_notice);
    connect(m_notice, &QAbstractButton::clicked, this, [this] {
        AppState *state = &m_state;
        QMetaObject::invokeMethod(state, [state] { state->setSelection({Selection::Settings, {}}); }, Qt::QueuedConnection);
    });
    addRows(column, SidebarPlace::Bottom);
    m_disk = new DiskBox(this);
    column->addWidget(m_disk);

    // What the sidebar reads. Bursts (a finished scan, a clean-up's end) queue one refresh, which
    // then sees the step's end state, including the history entry written after the flags change.
    for (auto signal : {&AppState::selectionChanged, &AppState::categoriesChanged, &AppState::diskChanged,
                        &AppState::cleanResultChanged})
        connect(&m_state, signal, this, [this] { m_refresh.request(); });
    connect(&m_monitor, &Monitor::updateChanged, this, [this] { m_refresh.request(); });
    connect(&m_history, &HistoryLog::historyChanged, this, [this] { m_refresh.request(); });
    for (auto signal : {&HubState::worktreesChanged, &HubState::appsChanged, &HubState::liveChanged, &HubState::busyChanged})
        connect(&m_hub, signal, this, [this] { m_refresh.request(); });
    for (auto signal : {&SimState::loadedChanged, &SimState::devicesChanged, &SimState::runtimesChanged,
                        &SimState::busyChanged})
        connect(&m_sims, signal, this, [this] { m_refresh.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, &Sidebar::retranslate);

    refresh();
}

void Sidebar::addRows(QVBoxLayout *layout, SidebarPlace place)
{
    for (const Section &section : Sections::all())
        if (section.place == place)
            addRow(layout, section.icon.toString(), section.title.toString(), {section.kind, {}});
}

SidebarRow *Sidebar::addRow(QVBoxLayout *layout, const QString &icon, const QString &title, const Selection &selection)
{
    auto *row = new SidebarRow(icon, title, layout->parentWidget() ? layout->parentWidget() : this);
    row->setObjectName(Sections::rowName(selection));
    layout->addWidget(row);
    m_rows.append({selection, row});
    // Queued: the page this selection replaces must not go inside the press that replaced it.
    connect(row, &QAbstractButton::clicked, row, [this, selection] {
        AppState *state = &m_state;
        QMetaObject::invokeMethod(state, [state, selection] { state->setSelection(selection); }, Qt::QueuedConnection);
    });
    return row;
}

SidebarRow *Sidebar::row(const Selection &selection) const
{
    for (const auto &[s, row] : m_rows)
        if (s == selection)
            return row;
    return nullptr;
}

void Sidebar::syncCategoryRows()
{
    const QList<CleanCategory> &categories = m_state.categories();
    bool sameIds = m_categoryRows.size() == categories.size();
    for (qsizetype i = 0; sameIds && i < categories.size(); ++i)
        sameIds = m_categoryRows.at(i)->objectName() == Sections::rowName(Selection::category(categories.at(i).id));
    if (!sameIds) {
        // Refreshes run queued, never inside a row's own press, so old rows may go now.
        for (SidebarRow *row : std::as_const(m_categoryRows)) {
            m_rows.removeIf([row](const auto &entry) { return entry.second == row; });
            row->deleteLater();
        }
        m_categoryRows.clear();
        for (const CleanCategory &c : categories) {
            auto *row = addRow(m_categoryColumn, c.icon, c.title, Selection::category(c.id));
            m_categoryRows.append(row);
        }
        orderTabs();
    }
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const CleanCategory &c = categories.at(i);
        SidebarRow *row = m_categoryRows.at(i);
        row->setIcon(c.icon);
        row->setTitle(c.title);
        const qint64 total = c.total();
        row->setTrailing(c.scanned && total > 0 ? std::optional(formatBytes(total)) : std::nullopt);
    }
}

void Sidebar::reveal(QWidget *row)
{
    // The bottom edge first, then the top: a row taller than the room left keeps its top in view.
    const QPoint at = row->mapTo(m_list->widget(), QPoint(0, 0));
    m_list->ensureVisible(at.x(), at.y() + row->height(), 0, fadeHeight());
    m_list->ensureVisible(at.x(), at.y(), 0, fadeHeight());
}

// Tab goes down the column as it reads. The category rows are made after the rows below them,
// and again whenever the catalogue changes, so creation order would send Tab from "Settings"
// back up to them.
void Sidebar::orderTabs()
{
    QList<QWidget *> order;
    const auto fixed = [&](SidebarPlace place) {
        for (const Section &section : Sections::all())
            if (section.place == place)
                order.append(row({section.kind, {}}));
    };
    fixed(SidebarPlace::Top);
    fixed(SidebarPlace::Work);
    for (SidebarRow *r : std::as_const(m_categoryRows))
        order.append(r);
    order.append(m_notice);
    fixed(SidebarPlace::Bottom);
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void Sidebar::refresh()
{
    syncCategoryRows();

    const int attention = m_hub.attentionCount();
    row({Selection::Worktrees, {}})->setTrailing(attention >= 1 ? std::optional(countText(attention, u" perhatian"_s))
                                                                : std::nullopt);
    const qsizetype apps = m_hub.apps().size();
    row({Selection::Builds, {}})->setTrailing(apps >= 1 ? std::optional(countText(apps, u" app"_s)) : std::nullopt);
    const qint64 booted = m_hub.bootedSims();
    row({Selection::Dev, {}})->setTrailing(booted >= 1 ? std::optional(countText(booted, u" sim hidup"_s)) : std::nullopt);

    std::optional<QString> simFigure;
    if (m_sims.loaded())
        simFigure = m_sims.sizesReady() ? formatBytes(m_sims.devicesSize() + m_sims.runtimesSize())
                                        : countText(m_sims.devices().size(), u" peranti"_s);
    row({Selection::Simulators, {}})->setTrailing(simFigure);

    const qint64 freed = m_history.totalFreed();
    row({Selection::History, {}})->setTrailing(freed >= 1 ? std::optional(formatBytes(freed)) : std::nullopt);

    const Selection &current = m_state.selection();
    for (const auto &[selection, r] : std::as_const(m_rows))
        r->setSelected(selection == current);
    if (current != m_revealed) {
        // A page chosen elsewhere (an overview card) brings its row into view, clear of the fades;
        // on a later turn, once the list has its rows laid out.
        m_revealed = current;
        QMetaObject::invokeMethod(this, [this] {
            if (SidebarRow *r = row(m_revealed); r && m_list->widget()->isAncestorOf(r))
                reveal(r);
        }, Qt::QueuedConnection);
    }

    if (const std::optional<UpdateInfo> &update = m_monitor.update()) {
        m_notice->setVersion(update->version);
        m_notice->show();
    } else {
        m_notice->hide();
    }
    m_disk->setFigures(m_state.diskFree(), m_state.diskTotal(), m_state.usedFraction());
    emit refreshed();
}

void Sidebar::retranslate()
{
    // Every text is translated as it is drawn; only the sizes that follow the texts need a nudge.
    for (QWidget *w : findChildren<QWidget *>()) {
        w->updateGeometry();
        w->update();
    }
}

Qt::Edges Sidebar::fadedEdges() const
{
    return m_fade->edges();
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::black(0.2));
}
