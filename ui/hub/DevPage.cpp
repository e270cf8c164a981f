/*
 * Shows the developer-tools page: the header with free and total disk space, a low-disk banner, a
 * Docker panel and a simulator and emulator panel. The constructor builds every widget once.
 * refresh only rewrites texts and visibility from AppState's disk figures, HubState's live facts
 * and the low-disk preference. Every source of change requests a refresh through m_refresh, so
 * bursts collapse into one pass that ends with refreshed. The Docker panel holds three blocks
 * (missing, running, stopped), and dockerShown decides the single one that is visible.
 */
#include "ui/hub/DevPage.h"

#include "app/AppState.h"
#include "app/LowDisk.h"
#include "engine/ByteFormat.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "hub/HubState.h"
#include "ui/Pages.h"
#include "ui/hub/ScrollColumn.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Opening.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Rule.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Docker's state light: a 9-point dot.
class Dot final : public QWidget
{
public:
    // The colour is fixed when the dot is made; there is no setter, so a different state needs a
    // different dot.
    Dot(const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(9, 9);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // With no pen, the antialiased ellipse fills the whole 9 by 9 rectangle.
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

QLabel *wrapped(const QFont &font, qreal opacity, QWidget *parent)
{
    QLabel *label = textLabel(font, opacity, parent);
    label->setWordWrap(true);
    return label;
}

// The row has no margins, so it lines up with the panel's content; callers pass vertical alignment
// for each widget.
QHBoxLayout *centredRow(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// One of Docker's two states in `panel`: its light and name in a row, then what the caller
// adds to the returned column. `block` is set to the state's widget.
QVBoxLayout *dockerState(const QString &name, const QColor &light, const QString &malay, Panel *panel, QWidget *&block)
{
    // The block is parented to the panel and handed back through `block`, so the caller can toggle
    // the whole state at once.
    block = new QWidget(panel);
    block->setObjectName(name);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *row = centredRow(8);
    row->addWidget(new Dot(light, block), 0, Qt::AlignVCenter);
    row->addWidget(textLabel(malay, Fonts::system(13.5, QFont::DemiBold), 1.0, block));
    // The stretch keeps the light and the name packed at the left.
    row->addStretch(1);
    column->addLayout(row);
    panel->addWidget(block);
    return column;
}

}

DevPage::DevPage(const PageEnv &env, QWidget *parent)
    : QWidget(parent)
    , m_state(env.state)
    , m_hub(env.hub)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"devPage"_s);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // "Dev" has no translation: it reads the same in both languages.
    m_header = new SectionHeader(u"gauge.with.dots.needle.67percent"_s, u"Dev"_s,
                                 u"Docker, simulator, emulator dan ruang disk di satu tempat."_s,
                                 Palette::themeGlow(Theme::dev()), std::nullopt, std::nullopt, this);
    m_header->setObjectName(u"header"_s);
    page->addWidget(m_header);

    auto *scroll = new ScrollColumn(14, this);
    scroll->setObjectName(u"devBody"_s);
    m_lowDisk = buildLowDisk();
    scroll->append(m_lowDisk);
    auto *panels = new QHBoxLayout;
    panels->setSpacing(14);
    panels->addWidget(buildDocker(), 1, Qt::AlignTop);
    panels->addWidget(buildDevices(), 1, Qt::AlignTop);
    // The panel row goes in before the column's last item instead of being appended, so it sits
    // after the low-disk panel in the order the column expects.
    scroll->column()->insertLayout(scroll->column()->count() - 1, panels);
    page->addWidget(scroll, 1);

    connect(&m_state, &AppState::diskChanged, this, [this] { m_refresh.request(); });
    connect(&m_hub, &HubState::liveChanged, this, [this] { m_refresh.request(); });
    connect(&Prefs::changes(), &SettingsChanges::changed, this, [this](const QString &key) {
        // Other keys are ignored. An empty key also refreshes, since it does not name a single
        // setting.
        if (key.isEmpty() || key == Prefs::lowDiskGB.key())
            m_refresh.request();
    });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });
    refresh();
}

QWidget *DevPage::buildLowDisk()
{
    auto *panel = new Panel(this);
    panel->setObjectName(u"lowDiskPanel"_s);
    auto *row = centredRow(10);
    auto *icon = new QLabel(panel);
    icon->setPixmap(Icons::pixmap(u"exclamationmark.triangle.fill"_s, 18, Palette::warnColor, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    m_lowDiskText = wrapped(Fonts::system(13.5, QFont::Medium), 1.0, panel);
    m_lowDiskText->setObjectName(u"lowDiskText"_s);
    row->addWidget(m_lowDiskText, 1, Qt::AlignVCenter);
    auto *open = new PillButton(u"Buka Cleaner"_s, u"sparkles"_s, false, Palette::pillTint, panel);
    open->setObjectName(u"openCleaner"_s);
    row->addWidget(open, 0, Qt::AlignVCenter);
    panel->addLayout(row);
    connect(open, &QAbstractButton::clicked, this, [this] {
        // Queued: the new selection replaces this page.
        AppState *state = &m_state;
        QMetaObject::invokeMethod(state, [state] { state->setSelection({}); }, Qt::QueuedConnection);
    });
    return panel;
}

QWidget *DevPage::buildDocker()
{
    auto *panel = new Panel(this);
    panel->setObjectName(u"dockerPanel"_s);
    panel->content()->setSpacing(10);
    // "Docker" is a name: the same in both languages.
    auto *title = textLabel(Fonts::system(15, QFont::DemiBold), 1.0, panel);
    title->setText(u"Docker"_s);
    panel->addWidget(title);

    m_dockerMissing = textLabel(u"Docker tak dipasang."_s, Fonts::system(13), 0.65, panel);
    m_dockerMissing->setObjectName(u"dockerMissing"_s);
    panel->addWidget(m_dockerMissing);

    // The running state's light uses the ok colour; the stopped one below uses a dim 0.3 white, so
    // the two read apart at a glance.
    QVBoxLayout *running = dockerState(u"dockerRunning"_s, Palette::okColor, u"Berjalan"_s, panel, m_dockerRunning);
    m_containers = wrapped(Fonts::system(12.5), 0.7, m_dockerRunning);
    m_containers->setObjectName(u"containers"_s);
    running->addWidget(m_containers);

    QVBoxLayout *stopped = dockerState(u"dockerStopped"_s, Palette::white(0.3), u"Tak berjalan"_s, panel, m_dockerStopped);
    auto *start = new PillButton(u"Buka Docker"_s, u"play.fill"_s, false, Palette::pillTint, m_dockerStopped);
    start->setObjectName(u"openDocker"_s);
    stopped->addWidget(start, 0, Qt::AlignLeft);
    connect(start, &QAbstractButton::clicked, this, [this] { startDocker(this); });
    return panel;
}

QWidget *DevPage::buildDevices()
{
    auto *panel = new Panel(this);
    panel->setObjectName(u"devicesPanel"_s);
    panel->content()->setSpacing(10);
    panel->addWidget(textLabel(u"Simulator dan emulator"_s, Fonts::system(15, QFont::DemiBold), 1.0, panel));

    auto *simRow = centredRow(8);
    auto *simLines = new QVBoxLayout;
    simLines->setSpacing(2);
    m_booted = wrapped(Fonts::system(13.5, QFont::DemiBold), 1.0, panel);
    m_booted->setObjectName(u"bootedSims"_s);
    simLines->addWidget(m_booted);
    QLabel *hint = textLabel(u"Simulator yang hidup makan RAM dan bateri."_s, Fonts::system(11.5), 0.6, panel);
    hint->setWordWrap(true);
    simLines->addWidget(hint);
    simRow->addLayout(simLines, 1);
    // refresh hides this button whenever no simulator is booted.
    m_shutdown = new PillButton(u"Matikan semua"_s, u"power"_s, false, Palette::pillTint, panel);
    m_shutdown->setObjectName(u"shutdownSims"_s);
    simRow->addWidget(m_shutdown, 0, Qt::AlignVCenter);
    panel->addLayout(simRow);
    // Shutting simulators down loses nothing: no confirmation.
    connect(m_shutdown, &QAbstractButton::clicked, this, [this] { m_hub.shutdownSims(); });

    panel->addWidget(new Rule(panel));

    auto *emuLines = new QVBoxLayout;
    emuLines->setSpacing(2);
    m_emulators = wrapped(Fonts::system(13.5, QFont::DemiBold), 1.0, panel);
    m_emulators->setObjectName(u"emulators"_s);
    emuLines->addWidget(m_emulators);
    // A long list of AVD names is clamped and elided at the right instead of growing the panel.
    auto *avds = new ClampedText(Fonts::system(11.5), Palette::white(0.6), 2, Qt::ElideRight, panel);
    avds->setObjectName(u"avdNames"_s);
    m_avds = avds;
    emuLines->addWidget(m_avds);
    panel->addLayout(emuLines);
    return panel;
}

DevPage::DockerShown DevPage::dockerShown() const
{
    const DockerInfo docker = m_hub.docker();
    // A missing install wins regardless of the running flag, so running is read only once Docker
    // is installed.
    if (!docker.installed)
        return DockerShown::Missing;
    return docker.running ? DockerShown::Running : DockerShown::Stopped;
}

QString DevPage::lowDiskText() const
{
    // An empty string means no banner; refresh hides the whole panel on empty.
    if (!LowDisk::isLow(m_state.diskFree()))
        return {};
    // The figure shown is the preference's value. For example, with lowDiskGB at 20 the line reads
    // "kurang 20 GB".
    return u"Ruang disk tinggal kurang %1 GB. Buka Cleaner untuk bebaskan ruang."_s.arg(Prefs::get(Prefs::lowDiskGB));
}

QString DevPage::avdNames() const
{
    return m_avds->text();
}

void DevPage::refresh()
{
    // The header's trailing pair shows free space with "kosong", then the total with "daripada".
    m_header->setTrailing(formatBytes(m_state.diskFree()) + u" kosong"_s, u"daripada "_s + formatBytes(m_state.diskTotal()));

    const QString low = lowDiskText();
    m_lowDisk->setVisible(!low.isEmpty());
    m_lowDiskText->setText(low.isEmpty() ? QString() : Tr::text(low));

    const DockerShown docker = dockerShown();
    m_dockerMissing->setVisible(docker == DockerShown::Missing);
    m_dockerRunning->setVisible(docker == DockerShown::Running);
    m_dockerStopped->setVisible(docker == DockerShown::Stopped);
    const DockerInfo info = m_hub.docker();
    // The container counts are written even while the running block is hidden, so they are current
    // the moment Docker shows as running.
    m_containers->setText(Tr::text(u"%1 container aktif, %2 kesemuanya."_s.arg(info.up).arg(info.total)));

    const qint64 booted = m_hub.bootedSims();
    m_booted->setText(Tr::text(u"%1 simulator iOS hidup"_s.arg(booted)));
    // A count of 0 hides the shutdown button; any positive count shows it.
    m_shutdown->setVisible(booted > 0);
    const QStringList &avds = m_hub.avds();
    m_emulators->setText(Tr::text(u"%1 emulator Android hidup, %2 AVD"_s.arg(m_hub.emulators()).arg(avds.size())));
    // AVD names are names: shown as they are.
    m_avds->setText(avds.isEmpty() ? Tr::text(u"Tiada AVD"_s) : avds.join(u", "_s));
    // refreshed is emitted only after every widget has been updated.
    emit refreshed();
}
