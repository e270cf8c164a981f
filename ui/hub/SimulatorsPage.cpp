/*
 * Shows the simulators held by SimState. Each state signal requests a refresh, and refresh sets
 * the header total, picks the loading, not-found or list page, then syncs the runtime rows, the
 * device panels (one per runtime) and the bottom bar's status, result and buttons. Runtime rows
 * and device panels are kept by key through syncKeyedRows, so they survive refreshes; the runtimes
 * panel stays first in the list column and the device panels follow it. Every destructive action
 * goes through ask, which opens one Confirmation at a time and hands it a closure that calls
 * SimState with what was asked about.
 */
#include "ui/hub/SimulatorsPage.h"

#include "engine/ByteFormat.h"
#include "engine/Saturating.h"
#include "hub/SimState.h"
#include "ui/hub/Confirmation.h"
#include "ui/hub/KeyedRows.h"
#include "ui/hub/PageStates.h"
#include "ui/hub/ScrollColumn.h"
#include "ui/hub/SimGroupPanel.h"
#include "ui/hub/SimGroups.h"
#include "ui/hub/SimRuntimeRow.h"
#include "ui/kit/BarLayout.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/Shade.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// The bottom bar's side margin is the same 32 points that ScrollColumn gives the cards, so the bar
// and the list line up.
constexpr int kSide = 32;
// Enough for what the state reports at most: the part done and three failures of two lines each,
// and the count of the rest.
constexpr int kMessageLines = 8;

void setPill(PillButton *pill, bool enabled)
{
    // A disabled pill is also drawn at half opacity; setPill keeps the two in step.
    pill->setEnabled(enabled);
    pill->setOpacity(enabled ? 1.0 : 0.5);
}
}

SimulatorsPage::SimulatorsPage(SimState &sims, QWidget *parent)
    : QWidget(parent)
    , m_sims(sims)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"simulatorsPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new SectionHeader(u"iphone.gen3"_s, u"Simulator"_s,
                                 u"Data peranti dan runtime iOS. Biasanya yang paling besar di Mac developer."_s,
                                 Palette::themeGlow(Theme::sims()), std::nullopt, std::nullopt, this);
    m_header->setObjectName(u"simulatorsHeader"_s);
    layout->addWidget(m_header);
    layout->addWidget(buildContent(), 1);
    layout->addWidget(buildBottomBar());

    // Each state signal only requests a refresh through m_refresh rather than calling refresh
    // directly.
    auto later = [this] { m_refresh.request(); };
    for (auto changed : {&SimState::devicesChanged, &SimState::runtimesChanged, &SimState::loadingChanged,
                         &SimState::busyChanged, &SimState::messageChanged, &SimState::loadedChanged,
                         &SimState::toolMissingChanged})
        connect(&m_sims, changed, this, later);
    // This is the one direct call, so the widgets show the current state before any signal
    // arrives.
    refresh();
}

void SimulatorsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first visit loads; later ones show the lists as they are.
    if (!m_sims.loaded())
        m_sims.refresh();
}

QWidget *SimulatorsPage::buildContent()
{
    m_content = new QStackedWidget(this);
    m_content->setObjectName(u"content"_s);

    // These are the three stacked pages; refresh chooses which one is current.
    m_loadingPage = PageStates::loading(u"Membaca simulator"_s, m_content);
    m_loadingPage->setObjectName(u"loading"_s);
    m_content->addWidget(m_loadingPage);

    m_notFoundPage = PageStates::notice(u"Xcode simulator tak dijumpai."_s, m_content);
    m_notFoundPage->setObjectName(u"notFound"_s);
    m_content->addWidget(m_notFoundPage);

    auto *scroll = new ScrollColumn(14, m_content, 16);
    scroll->setObjectName(u"list"_s);
    m_listLayout = scroll->column();
    // The runtimes panel takes index 0, ahead of the column's closing stretch; refreshGroups syncs
    // device panels from index 1, so they come after it and before the stretch.
    m_listLayout->insertWidget(0, buildRuntimesPanel(scroll->widget()));
    m_listPage = scroll;
    m_content->addWidget(m_listPage);
    return m_content;
}

QWidget *SimulatorsPage::buildRuntimesPanel(QWidget *parent)
{
    auto *panel = new Panel(parent);
    panel->setObjectName(u"runtimes"_s);
    panel->content()->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(textLabel(u"Runtime"_s, Fonts::system(15, QFont::DemiBold), 1.0, panel));
    m_runtimesSize = new Chip(QString(), Palette::text, panel);
    m_runtimesSize->setObjectName(u"runtimesSize"_s);
    header->addWidget(m_runtimesSize);
    header->addStretch(1);
    header->addWidget(textLabel(u"Boleh di-download semula dari Xcode"_s, Fonts::system(11.5), 0.55, panel));
    panel->addLayout(header);
    // refreshRuntimes shows this label only while the runtime list is empty.
    m_noRuntimes = textLabel(u"Tiada runtime berasingan."_s, Fonts::system(13), 0.65, panel);
    m_noRuntimes->setObjectName(u"noRuntimes"_s);
    panel->addWidget(m_noRuntimes);
    m_runtimeRowsLayout = new QVBoxLayout;
    m_runtimeRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_runtimeRowsLayout->setSpacing(8);
    panel->addLayout(m_runtimeRowsLayout);
    return panel;
}

// The last result over the bar's whole width, then the status (spinner and "Sedang berjalan")
// and the bar's four buttons.
QWidget *SimulatorsPage::buildBottomBar()
{
    auto *bar = new Shade(this);
    bar->setObjectName(u"bottomBar"_s);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(kSide, 16, kSide, 16);
    column->setSpacing(10);
    // A failure is the tool's own words, often longer than the room beside the buttons: the result
    // has a line of its own and wraps, so its reason is read here, not in a tooltip.
    m_message = new ClampedText(Fonts::system(12.5), Palette::white(0.85), kMessageLines, Qt::ElideRight, bar);
    m_message->setObjectName(u"message"_s);
    column->addWidget(m_message);

    auto *controls = new QWidget(bar);
    controls->setObjectName(u"barControls"_s);
    auto *layout = new BarLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    column->addWidget(controls);

    m_status = new QWidget(controls);
    m_status->setObjectName(u"status"_s);
    auto *status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(10);
    m_spinner = new Spinner(Spinner::Small, m_status);
    m_spinner->setObjectName(u"busySpinner"_s);
    status->addWidget(m_spinner);
    // The running label appears with the spinner only while busy, in place of the result line.
    m_running = textLabel(u"Sedang berjalan"_s, Fonts::system(12.5), 0.8, m_status);
    m_running->setObjectName(u"running"_s);
    status->addWidget(m_running);
    status->addStretch(1);
    layout->addLeading(m_status);

    m_rescan = new IconButton(u"arrow.clockwise"_s, u"Scan semula"_s, controls);
    m_rescan->setObjectName(u"rescan"_s);
    // Rescan asks SimState to reload; refreshBottomBar disables it while a load or an action runs.
    connect(m_rescan, &QAbstractButton::clicked, this, [this] { m_sims.refresh(); });
    layout->addTrailing(m_rescan);

    // Pill titles start empty; refreshBottomBar writes them with the current counts.
    m_shutdown = new PillButton(QString(), u"power"_s, false, Palette::pillTint, controls);
    m_shutdown->setObjectName(u"shutdownAll"_s);
    connect(m_shutdown, &QAbstractButton::clicked, this, [this] { m_sims.shutdownAll(); });
    layout->addTrailing(m_shutdown);

    m_deleteUnavailable = new PillButton(QString(), u"trash"_s, false, Palette::pillTint, controls);
    m_deleteUnavailable->setObjectName(u"deleteUnavailable"_s);
    // Delete-unavailable and erase-all ask for confirmation first, while shutdown-all runs at
    // once.
    connect(m_deleteUnavailable, &QAbstractButton::clicked, this, &SimulatorsPage::askDeleteUnavailable);
    layout->addTrailing(m_deleteUnavailable);

    m_eraseAll = new PillButton(QString(), u"sparkles"_s, true, Palette::themeA(Theme::sims()), controls);
    m_eraseAll->setObjectName(u"eraseAll"_s);
    connect(m_eraseAll, &QAbstractButton::clicked, this, &SimulatorsPage::askEraseAll);
    layout->addTrailing(m_eraseAll);
    return bar;
}

void SimulatorsPage::refresh()
{
    const QList<SimDevice> &devices = m_sims.devices();
    const bool busy = m_sims.busy();

    // With no devices, the header has no trailing figures. Otherwise it shows the saturating sum
    // of device and runtime sizes once sizes are ready (or the placeholder text until then), over
    // a count line such as "4 peranti, 2 runtime" for four devices and two runtimes.
    if (devices.isEmpty())
        m_header->setTrailing(std::nullopt);
    else
        m_header->setTrailing(m_sims.sizesReady() ? formatBytes(Saturating::addBytes(m_sims.devicesSize(), m_sims.runtimesSize()))
                                                  : u"Mengira saiz"_s,
                              QString::number(devices.size()) + u" peranti, "_s + QString::number(m_sims.runtimes().size())
                                  + u" runtime"_s);

    // The tool missing altogether is the same state as a tool that lists nothing.
    if (m_sims.loading() && devices.isEmpty())
        m_content->setCurrentWidget(m_loadingPage);
    else if ((m_sims.loaded() && devices.isEmpty() && m_sims.runtimes().isEmpty()) || m_sims.toolMissing())
        m_content->setCurrentWidget(m_notFoundPage);
    else
        m_content->setCurrentWidget(m_listPage);

    // The runtime rows, device panels and bar are synced whichever page shows, so the list is
    // already current when it becomes visible.
    refreshRuntimes(busy);
    refreshGroups(busy);
    refreshBottomBar();
}

void SimulatorsPage::refreshRuntimes(bool busy)
{
    const QList<SimRuntime> &runtimes = m_sims.runtimes();
    // The runtimes size chip takes its total from SimState rather than summing the rows here.
    m_runtimesSize->setText(formatBytes(m_sims.runtimesSize()));
    m_noRuntimes->setVisible(runtimes.isEmpty());
    // Runtime rows are keyed by id and fill their own layout from index 0; busy is captured so
    // kept and new rows get the same enabled state.
    syncKeyedRows(
        m_runtimeRowsLayout, 0, m_runtimeRows, runtimes, [](const SimRuntime &runtime) { return runtime.id; },
        [this] {
            auto *row = new SimRuntimeRow(m_listPage);
            connect(row, &SimRuntimeRow::deleteRequested, this, &SimulatorsPage::askDeleteRuntime);
            return row;
        },
        [busy](SimRuntimeRow *row, const SimRuntime &runtime) { row->set(runtime, busy); });
}

void SimulatorsPage::refreshGroups(bool busy)
{
    // The device panels follow the runtimes panel.
    syncKeyedRows(
        m_listLayout, 1, m_groups, SimGroups::byRuntime(m_sims.devices()), [](const SimGroup &group) { return group.name; },
        [this] {
            // Panels are keyed by runtime name. Groups are rebuilt from the device list on every
            // refresh, and a panel whose runtime name no longer appears is removed.
            auto *panel = new SimGroupPanel(m_listPage);
            connect(panel, &SimGroupPanel::eraseRequested, this, &SimulatorsPage::askErase);
            connect(panel, &SimGroupPanel::deleteRequested, this, &SimulatorsPage::askDelete);
            return panel;
        },
        [busy](SimGroupPanel *panel, const SimGroup &group) { panel->set(group, busy); });
}

void SimulatorsPage::refreshBottomBar()
{
    const bool busy = m_sims.busy();
    // The spinner, label and status widget show only while busy, and the result line only when
    // idle and non-empty, so the bar shows one or the other.
    m_spinner->setVisible(busy);
    m_running->setVisible(busy);
    const QString &message = m_sims.message();
    // What was done and what failed come on lines of their own, each translated alone.
    m_message->setText(Tr::lines(message));
    m_message->setVisible(!busy && !message.isEmpty());
    m_status->setVisible(busy);

    // Rescan stays disabled during a load as well as during an action, so a second scan cannot be
    // started from here over the first.
    m_rescan->setEnabled(!m_sims.loading() && !busy);

    const int booted = m_sims.bootedCount();
    // The shutdown pill shows only when at least one device is booted; two booted devices give the
    // title "Matikan 2 yang hidup".
    m_shutdown->setVisible(booted >= 1);
    m_shutdown->setTitle(u"Matikan "_s + QString::number(booted) + u" yang hidup"_s);
    setPill(m_shutdown, !busy);

    const qsizetype unavailable = m_sims.unavailable().size();
    // The same pattern applies to unavailable devices: the pill is hidden at zero and the count
    // goes in the title.
    m_deleteUnavailable->setVisible(unavailable >= 1);
    m_deleteUnavailable->setTitle(u"Padam "_s + QString::number(unavailable) + u" tak tersedia"_s);
    setPill(m_deleteUnavailable, !busy);

    // The erase-all title counts the erasable devices and, once sizes are ready, adds their sizes
    // in brackets, counting an unmeasured device as 0: devices of 1 GB, 2 GB and unmeasured give 3
    // GB. With none erasable, the title says there is nothing to erase.
    const QList<SimDevice> erasable = m_sims.erasable();
    if (erasable.isEmpty()) {
        m_eraseAll->setTitle(u"Tiada untuk erase"_s);
    } else {
        QString title = u"Erase "_s + QString::number(erasable.size()) + u" simulator"_s;
        if (m_sims.sizesReady()) {
            qint64 bytes = 0;
            for (const SimDevice &d : erasable)
                bytes = Saturating::addBytes(bytes, d.size.value_or(0));
            title += u" ("_s + formatBytes(bytes) + u')';
        }
        m_eraseAll->setTitle(title);
    }
    // Erase-all is enabled only when something can be erased and no action runs.
    setPill(m_eraseAll, !erasable.isEmpty() && !busy);
}

QList<SimGroupPanel *> SimulatorsPage::groups() const
{
    // The layout is walked in on-screen order; the cast skips the runtimes panel and the stretch,
    // which has no widget.
    QList<SimGroupPanel *> list;
    for (int i = 0; i < m_listLayout->count(); ++i)
        if (auto *panel = qobject_cast<SimGroupPanel *>(m_listLayout->itemAt(i)->widget()))
            list.append(panel);
    return list;
}

void SimulatorsPage::ask(Confirm confirm)
{
    // A question that is already open takes precedence: another request while it shows is dropped,
    // not queued.
    if (m_confirm)
        return;
    // The Confirm's run closure moves into the dialog along with the title, the text, the button
    // label and the count.
    m_confirm = Confirmation::open(this, confirm.title, confirm.message, confirm.label, std::move(confirm.run),
                                   confirm.count);
    // Answered is gone, even before the alert itself is deleted.
    connect(m_confirm, &QMessageBox::finished, this, [this] { m_confirm = nullptr; });
}

// Each question keeps a copy of the device or runtime it was asked about: a refresh meanwhile
// changes the rows, never what "Padam" or "Erase" acts on.
void SimulatorsPage::askDeleteRuntime(const SimRuntime &runtime)
{
    // The message gives the bytes freed and how many devices will need the runtime downloaded
    // again from Xcode.
    ask({u"Padam runtime "_s + runtime.name + u'?',
         formatBytes(runtime.size) + u" dibebaskan. "_s + QString::number(runtime.devices)
             + u" peranti yang menggunakannya tak boleh dihidupkan sehingga runtime di-download semula dari Xcode."_s,
         u"Padam"_s, [this, runtime] { m_sims.deleteRuntime(runtime); }});
}

void SimulatorsPage::askErase(const SimDevice &device)
{
    ask({u"Erase "_s + device.name + u'?',
         u"Semua app, login dan data dalam simulator ini dipadam. Peranti kekal dan boleh digunakan semula."_s,
         u"Erase"_s, [this, device] { m_sims.erase(device); }});
}

void SimulatorsPage::askDelete(const SimDevice &device)
{
    ask({u"Padam "_s + device.name + u'?', u"Peranti dan semua datanya dibuang. Ini tak boleh dipulihkan."_s,
         u"Padam"_s, [this, device] { m_sims.deleteDevice(device); }});
}

void SimulatorsPage::askDeleteUnavailable()
{
    // The count is taken when asked and fixed in the text; the closure calls deleteUnavailable,
    // which works from SimState's list at the time it runs.
    const qsizetype count = m_sims.unavailable().size();
    ask({u"Padam "_s + QString::number(count) + u" peranti tak tersedia?"_s,
         u"Peranti ini rosak kerana runtime dah tiada. Datanya dibuang."_s, u"Padam"_s,
         [this] { m_sims.deleteUnavailable(); }, count});
}

void SimulatorsPage::askEraseAll()
{
    // The title counts the erasable devices and the text the booted ones, both as they stand when
    // asked; the closure calls eraseAllShutdown only when run.
    ask({u"Erase "_s + QString::number(m_sims.erasable().size()) + u" simulator?"_s,
         u"Semua app, login dan data dalam simulator yang dimatikan dipadam. Peranti kekal. "_s
             + QString::number(m_sims.bootedCount()) + u" yang hidup tak disentuh."_s,
         u"Erase semua"_s, [this] { m_sims.eraseAllShutdown(); }});
}

QMessageBox *SimulatorsPage::confirmation() const
{
    // The pointer is null when no question is open; the finished handler set up in ask clears it.
    return m_confirm;
}
