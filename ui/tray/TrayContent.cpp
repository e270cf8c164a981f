/*
 * Builds the tray panel's column (a header, one StatusLine per section, a rule and three buttons)
 * and keeps the rows in step with app, hub, monitor, preference and language state. Each relevant
 * signal only requests the Coalesced refresh, so a burst of changes yields one refresh; refresh
 * composes the current Line list through lines() and applies it to the widgets by section.
 * Clicking a row or the open button sets the selection and then calls the openWindow callback.
 * rescan asks the hub to reload worktrees and apps and refresh its live data, and showing the
 * panel while the hub has no worktrees and none are loading starts it.
 */
#include "ui/tray/TrayContent.h"

#include "app/AppState.h"
#include "app/LowDisk.h"
#include "app/Monitor.h"
#include "engine/ByteFormat.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "hub/HubState.h"
#include "ui/Pages.h"
#include "ui/Sections.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Rule.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"
#include "ui/tray/StatusLine.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each button takes its Malay source through Tr::button and gets the 12-point system font.
QPushButton *button(const QString &malay, const QString &name, QWidget *parent)
{
    QPushButton *b = Tr::button(malay, parent);
    b->setObjectName(name);
    b->setFont(Fonts::system(12));
    return b;
}

}

TrayContent::TrayContent(const PageEnv &env, std::function<void()> openWindow, QWidget *parent)
    : QWidget(parent)
    , m_state(env.state)
    , m_hub(env.hub)
    , m_monitor(env.monitor)
    , m_openWindow(std::move(openWindow))
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"trayContent"_s);
    // The fixed width makes each row's height come from its heightForWidth, so long lines wrap.
    setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *mark = new QLabel(this);
    mark->setPixmap(Icons::pixmap(u"sparkles"_s, 16, Palette::text, devicePixelRatioF()));
    header->addWidget(mark);
    // The product name has no translation: the same in both languages.
    auto *name = textLabel(Fonts::rounded(14, QFont::Bold), 1.0, this);
    name->setText(u"Tidra"_s);
    header->addWidget(name);
    header->addStretch(1);
    column->addLayout(header);

    // Widgets exist for all six sections from the start; refresh only hides or shows them, so the
    // Settings row stays hidden until lines() offers an update line. These icons repeat the ones
    // lines() gives.
    const QList<QPair<Selection::Kind, QString>> sections{
        {Selection::Overview, u"internaldrive"_s},   {Selection::Dev, u"shippingbox.circle"_s},
        {Selection::Worktrees, u"arrow.triangle.branch"_s}, {Selection::Builds, u"shippingbox"_s},
        {Selection::Simulators, u"iphone.gen3"_s},   {Selection::Settings, u"arrow.down.circle"_s},
    };
    for (const auto &[section, icon] : sections) {
        auto *line = new StatusLine(icon, this);
        line->setObjectName(u"line-"_s + Sections::of(section).name.toString());
        column->addWidget(line);
        m_lines.append({section, line});
        // Each row captures its own copy of section, so it opens that page.
        connect(line, &QAbstractButton::clicked, this, [this, section = section] { open(section); });
    }

    column->addWidget(new Rule(this));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton *openButton = button(u"Buka Tidra"_s, u"openButton"_s, this);
    QPushButton *rescanButton = button(u"Scan semula"_s, u"rescanButton"_s, this);
    QPushButton *quitButton = button(u"Keluar"_s, u"quitButton"_s, this);
    buttons->addWidget(openButton);
    buttons->addStretch(1);
    buttons->addWidget(rescanButton);
    buttons->addWidget(quitButton);
    column->addLayout(buttons);

    connect(openButton, &QPushButton::clicked, this, [this] { open(Selection::Overview); });
    connect(rescanButton, &QPushButton::clicked, this, &TrayContent::rescan);
    // Queued, so the click returns first. Quitting while a clean-up runs waits for its current
    // item and its record (TidraApp).
    connect(quitButton, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    connect(&m_state, &AppState::diskChanged, this, [this] { m_refresh.request(); });
    for (auto changed : {&HubState::worktreesChanged, &HubState::appsChanged, &HubState::liveChanged, &HubState::loadingChanged})
        connect(&m_hub, changed, this, [this] { m_refresh.request(); });
    connect(&m_monitor, &Monitor::updateChanged, this, [this] { m_refresh.request(); });
    // The low-disk threshold colours the first line; exclusions change what may be removed.
    connect(&Prefs::changes(), &SettingsChanges::changed, this, [this](const QString &key) {
        // An empty key also triggers a refresh, as do the threshold and exclusion keys; other keys
        // are ignored.
        if (key.isEmpty() || key == Prefs::lowDiskGB.key() || key == Prefs::exclusions.key())
            m_refresh.request();
    });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });
    // Run once directly so the rows have text before the panel is first shown.
    refresh();
}

QList<TrayContent::Line> TrayContent::lines() const
{
    QList<Line> out;
    const qint64 free = m_state.diskFree();
    // Red only when LowDisk::isLow says the free space is under the threshold.
    out.append({Selection::Overview, u"internaldrive"_s, formatBytes(free) + u" kosong"_s,
                LowDisk::isLow(free) ? std::optional(Palette::badColor) : std::nullopt});

    const DockerInfo docker = m_hub.docker();
    out.append({Selection::Dev, u"shippingbox.circle"_s,
                docker.running ? u"Docker berjalan, %1 container aktif"_s.arg(docker.up) : u"Docker tak berjalan"_s,
                std::nullopt});

    const int attention = m_hub.attentionCount();
    // An empty worktree list reads as not yet scanned. With 2 needing attention and 3 safe to
    // remove, the text fills in 2 and 3 and takes the warning colour.
    out.append({Selection::Worktrees, u"arrow.triangle.branch"_s,
                m_hub.worktrees().isEmpty()
                    ? u"Worktree belum di-scan"_s
                    : u"%1 worktree perlu perhatian, %2 boleh dibuang"_s.arg(attention).arg(m_hub.safeWorktrees().size()),
                attention > 0 ? std::optional(Palette::warnColor) : std::nullopt});

    out.append({Selection::Builds, u"shippingbox"_s, u"%1 app dijejak"_s.arg(m_hub.apps().size()), std::nullopt});

    const qint64 booted = m_hub.bootedSims();
    // Any booted simulator colours the row with the warning colour.
    out.append({Selection::Simulators, u"iphone.gen3"_s, u"%1 simulator hidup"_s.arg(booted),
                booted > 0 ? std::optional(Palette::warnColor) : std::nullopt});

    // The update row is appended only while the monitor has an update, so the list has five or six
    // entries.
    if (const std::optional<UpdateInfo> &update = m_monitor.update())
        out.append({Selection::Settings, u"arrow.down.circle"_s, u"Tidra %1 tersedia"_s.arg(update->version),
                    std::optional(Palette::okColor)});
    return out;
}

StatusLine *TrayContent::line(Selection::Kind section) const
{
    for (const auto &[kind, line] : m_lines)
        if (kind == section)
            return line;
    return nullptr;
}

void TrayContent::refresh()
{
    const QList<Line> now = lines();
    for (const auto &[kind, widget] : std::as_const(m_lines)) {
        // Matched by section, not position, because the list's length varies.
        const auto it = std::find_if(now.cbegin(), now.cend(), [kind = kind](const Line &l) { return l.section == kind; });
        // A section missing from lines() hides its row and keeps its old status.
        widget->setVisible(it != now.cend());
        if (it != now.cend())
            widget->setStatus(it->text, it->color);
    }
    // The panel is a window of its own: it grows or shrinks with the update line.
    if (QWidget *frame = window(); frame != this && frame->isVisible())
        frame->adjustSize();
    emit refreshed();
}

void TrayContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the panel starts a load only when the hub has no worktrees and none are loading, so
    // reopening does not repeat it.
    if (m_hub.worktrees().isEmpty() && !m_hub.loadingWT())
        rescan();
}

void TrayContent::open(Selection::Kind section)
{
    m_state.setSelection({section, {}});
    // The callback may be empty; the selection is still set.
    if (m_openWindow)
        m_openWindow();
}

void TrayContent::rescan()
{
    m_hub.loadWorktrees();
    m_hub.loadApps();
    m_hub.refreshLive();
}
