/*
 * Settings page. The constructor builds six panels plus the About card into one scrolling column
 * and keeps pointers to every control that later changes. refresh() is then the one place that
 * pushes stored state back into those controls. Controls write straight to Prefs, LoginItem,
 * Exclusions or Lang and do not update themselves. Changes to preferences, the monitor's update,
 * the history or the language request a refresh through m_refresh. Long work (update check,
 * install, notification permission) sets a flag, refreshes, and hands its answer back only while a
 * QPointer to the page is still alive.
 */
#include "ui/settings/SettingsPage.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "app/UpdateInstall.h"
#include "engine/ByteFormat.h"
#include "engine/Exclusions.h"
#include "engine/Lang.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "platform/Access.h"
#include "platform/LoginItem.h"
#include "platform/Notifier.h"
#include "ui/Pages.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyph.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Opening.h"
#include "ui/kit/PageScroll.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/kit/Stepper.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"
#include "ui/settings/AboutPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Left and right margin of the column of panels, in pixels.
constexpr int kSide = 32;
// Range of the low-disk threshold stepper in GB: 10 to 500 in steps of 10.
constexpr qint64 kThresholdMin = 10, kThresholdMax = 500, kThresholdStep = 10;

struct ScanChoice {
    const char16_t *title;
    qint64 days;
};
// Offered background-scan intervals in days, with 0 meaning off. The day count is stored as each
// combo item's data, so refresh() can look it up again.
constexpr ScanChoice kScanChoices[] = {{u"Mati", 0}, {u"Setiap hari", 1}, {u"Setiap minggu", 7}};

QString str(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Section titles: 15 pt demibold, full white, following the interface language.
QLabel *heading(const QString &malay, QWidget *parent)
{
    return textLabel(malay, Fonts::system(15, QFont::DemiBold), 1.0, parent);
}

// Turns a label into a wrapping, width-filling line whose height follows the width the layout
// gives it.
QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    // Wrapping is what lets the layout ask for the height at the width it gives.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

QLabel *named(QLabel *label, const QString &name)
{
    label->setObjectName(name);
    return label;
}

// A switch after its text, as one row.
QHBoxLayout *switchRow(const QString &malay, Switch *toggle, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(textLabel(malay, Fonts::system(13), 1.0, parent));
    // Screen readers get the text as translated when the row is built.
    toggle->setAccessibleName(Tr::text(malay));
    row->addWidget(toggle);
    return row;
}

// refresh() runs on every setting, history or language change, so labels whose text is already the
// same are left untouched.
void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// A path on one line that gives up its middle when the row is too narrow.
class PathText final : public QWidget
{
public:
    PathText(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
    {
        setObjectName(u"exclusionPath"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setToolTip(text);
    }
    // Natural width is the whole path plus 1 px, measured with the same font the paint uses.
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font(this), this);
        return QSize(qCeil(fm.horizontalAdvance(m_text)) + 1, qCeil(fm.height()));
    }
    // Layouts may squeeze the path down to 40 px; below its natural width the paint elides it.
    QSize minimumSizeHint() const override { return QSize(40, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = font(p.device());
        p.setFont(f);
        p.setPen(Palette::text);
        // Elides the middle to fit the current width, so both the start and the end of a long path
        // stay readable.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(f, p.device()).elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    static QFont font(const QPaintDevice *d) { return Fonts::system(12.5, QFont::Normal, d); }
    QString m_text;
};

} // namespace

SettingsPage::SettingsPage(const PageEnv &env, QWidget *parent)
    : QWidget(parent)
    , m_state(env.state)
    , m_monitor(env.monitor)
    , m_history(env.history)
    , m_refresh(this, [this] { refresh(); })
    , m_fda(Access::fullDisk())
{
    setObjectName(u"settingsPage"_s);
    m_header = new SectionHeader(u"gearshape.fill"_s, u"Settings"_s, u"Update, monitoring, kecualian dan history."_s,
                                 Palette::themeGlow(Theme::overview()), std::nullopt, std::nullopt, this);
    m_header->setObjectName(u"settingsHeader"_s);

    auto *content = new QWidget;
    content->setObjectName(u"settingsContent"_s);
    auto *panels = new QVBoxLayout(content);
    panels->setContentsMargins(kSide, 0, kSide, 24);
    panels->setSpacing(14);
    // Panels are built without a parent and reparented to the content widget as they are added.
    // The list order is the on-screen order.
    for (Panel *panel : {buildLanguage(), buildUpdates(), buildMonitoring(), buildAccess(), buildExclusions(),
                         buildHistory(), aboutPanel(nullptr)}) {
        panel->setParent(content);
        panels->addWidget(panel);
    }
    panels->addStretch(1);
    QScrollArea *scroll = pageScroll(content, this);
    scroll->setObjectName(u"settingsScroll"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(scroll, 1);

    // Whatever writes a setting (this page, the item rows' "never touch", another window), the
    // page reads it back.
    connect(&Prefs::changes(), &SettingsChanges::changed, this, [this] { m_refresh.request(); });
    connect(&m_monitor, &Monitor::updateChanged, this, [this] { m_refresh.request(); });
    connect(&m_history, &HistoryLog::historyChanged, this, [this] { m_refresh.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });
    // First fill. It must come after the build functions above, because they assign every control
    // pointer that refresh() touches.
    refresh();
}

Panel *SettingsPage::buildLanguage()
{
    auto *panel = new Panel;
    panel->setObjectName(u"languagePanel"_s);
    panel->content()->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->addWidget(heading(u"Bahasa"_s, panel));
    row->addStretch(1);
    // The language names are written in their own language, whatever the interface's.
    m_language = new SegmentedPicker({{u"ms"_s, u"Bahasa Melayu"_s}, {u"en"_s, u"English"_s}}, panel);
    m_language->setObjectName(u"languagePicker"_s);
    m_language->setFixedWidth(260);
    // The window rebuilds its content on the change, on a later turn: this control is not
    // deleted under its own click.
    connect(m_language, &SegmentedPicker::chosen, this, [](const QString &code) { Lang::shared().setCode(code); });
    row->addWidget(m_language);
    panel->addLayout(row);
    panel->addWidget(textLabel(u"Pilih bahasa antara muka. Settings ini disimpan."_s, Fonts::system(12), 0.6, panel));
    return panel;
}

Panel *SettingsPage::buildUpdates()
{
    auto *panel = new Panel;
    panel->setObjectName(u"updatePanel"_s);
    panel->content()->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(heading(u"Update"_s, panel));
    auto *version = new Chip(u"Versi "_s + str(Updater::appVersion), Palette::text, panel);
    version->setObjectName(u"versionChip"_s);
    top->addWidget(version);
    top->addStretch(1);
    // refreshUpdates() rewrites this button's title, enabled state and opacity while a check runs.
    m_checkNow = new PillButton(u"Semak sekarang"_s, u"arrow.triangle.2.circlepath"_s, false, Palette::pillTint, panel);
    m_checkNow->setObjectName(u"checkNow"_s);
    connect(m_checkNow, &QAbstractButton::clicked, this, &SettingsPage::checkNow);
    top->addWidget(m_checkNow);
    panel->addLayout(top);

    // The title, notes and install button share one widget, so refreshUpdates() can hide them
    // together when the monitor holds no update.
    m_updateRow = new QWidget(panel);
    m_updateRow->setObjectName(u"updateRow"_s);
    m_updateRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(m_updateRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    m_updateTitle = named(textLabel(Fonts::system(13.5, QFont::DemiBold), 1.0, m_updateRow), u"updateTitle"_s);
    lines->addWidget(m_updateTitle);
    m_updateNotes = new ClampedText(Fonts::system(12), Palette::white(0.7), 5, Qt::ElideRight, m_updateRow);
    m_updateNotes->setObjectName(u"updateNotes"_s);
    lines->addWidget(m_updateNotes);
    row->addLayout(lines, 1);
    m_install = new PillButton(u"Download dan pasang"_s, u"arrow.down.circle"_s, true, Palette::themeA(Theme::overview()),
                               m_updateRow);
    m_install->setObjectName(u"installUpdate"_s);
    connect(m_install, &QAbstractButton::clicked, this, &SettingsPage::install);
    row->addWidget(m_install, 0, Qt::AlignTop);
    panel->addWidget(m_updateRow);

    // Shows the outcome of the last check or install. refreshUpdates() fills it and hides it while
    // there is none.
    m_note = named(wrapped(textLabel(Fonts::system(12.5), 0.8, panel)), u"updateNote"_s);
    panel->addWidget(m_note);

    m_checkDaily = new Switch(panel);
    m_checkDaily->setObjectName(u"checkDaily"_s);
    // Connected to clicked rather than toggled, so setChecked() in refresh() never writes the
    // preference back.
    connect(m_checkDaily, &QAbstractButton::clicked, this, [](bool on) { Prefs::set(Prefs::checkUpdates, on); });
    auto *daily = switchRow(u"Semak update sekali sehari"_s, m_checkDaily, panel);
    daily->addStretch(1);
    panel->addLayout(daily);
    panel->addWidget(wrapped(textLabel(
        u"Update di-download dari keluaran awam di GitHub (oskrenta/Tidra), disahkan dengan checksum sebelum dipasang."_s,
        Fonts::system(11.5), 0.55, panel)));
    return panel;
}

Panel *SettingsPage::buildMonitoring()
{
    auto *panel = new Panel;
    panel->setObjectName(u"monitoringPanel"_s);
    panel->content()->setSpacing(12);
    panel->addWidget(heading(u"Monitoring"_s, panel));

    m_lowDisk = new Switch(panel);
    m_lowDisk->setObjectName(u"lowDiskAlert"_s);
    // Turning the alert on also asks for permission to notify; turning it off leaves permission
    // alone.
    connect(m_lowDisk, &QAbstractButton::clicked, this, [this](bool on) {
        Prefs::set(Prefs::lowDiskAlert, on);
        if (on)
            askToNotify();
    });
    auto *lowDisk = switchRow(u"Beritahu bila ruang cakera kurang daripada"_s, m_lowDisk, panel);
    lowDisk->addSpacing(6);
    // The threshold stays adjustable while the notice is off.
    m_threshold = new Stepper(kThresholdMin, kThresholdMax, kThresholdStep, u"GB"_s, panel);
    m_threshold->setObjectName(u"lowDiskGB"_s);
    m_threshold->setFixedWidth(130);
    // Each step stores the new GB value at once, whether or not the alert is on.
    connect(m_threshold, &Stepper::stepped, this, [](qint64 gb) { Prefs::set(Prefs::lowDiskGB, gb); });
    lowDisk->addWidget(m_threshold);
    lowDisk->addStretch(1);
    panel->addLayout(lowDisk);

    auto *scan = new QHBoxLayout;
    scan->setSpacing(10);
    scan->addWidget(textLabel(u"Scan automatik di latar"_s, Fonts::system(13), 1.0, panel));
    m_scanEvery = new QComboBox(panel);
    m_scanEvery->setObjectName(u"scanEvery"_s);
    m_scanEvery->setFixedWidth(150);
    m_scanEvery->setFont(Fonts::system(13));
    // Item text is the translated title and item data is the day count, in kScanChoices order.
    for (const auto &[title, days] : kScanChoices)
        m_scanEvery->addItem(Tr::text(QString::fromUtf16(title)), days);
    // activated fires only on a user choice, so setCurrentIndex() in refresh() never stores
    // anything. Any interval of one day or more asks for permission to notify.
    connect(m_scanEvery, &QComboBox::activated, this, [this](int index) {
        const qint64 days = m_scanEvery->itemData(index).toLongLong();
        Prefs::set(Prefs::scanEveryDays, days);
        if (days >= 1)
            askToNotify();
    });
    scan->addWidget(m_scanEvery);
    scan->addStretch(1);
    panel->addLayout(scan);

    m_login = new Switch(panel);
    m_login->setObjectName(u"openAtLogin"_s);
    connect(m_login, &QAbstractButton::clicked, this, [this](bool on) {
        // The result is an optional error message, kept for refresh() to show under the switch.
        m_loginError = LoginItem::set(on);
        refresh();   // the switch shows what the system now has, not what was asked
    });
    auto *login = switchRow(u"Buka Tidra semasa log masuk"_s, m_login, panel);
    login->addStretch(1);
    panel->addLayout(login);

    // Login errors are drawn in the warning colour; the text itself is set by refresh().
    m_loginErrorLine = named(wrapped(textLabel(Fonts::system(12), Palette::warnColor, panel)), u"loginError"_s);
    panel->addWidget(m_loginErrorLine);
    // The Malay-text overload takes only an opacity, so the line is built at full white and
    // recoloured to the warning colour just below.
    m_deniedLine = named(wrapped(textLabel(u"Notifikasi disekat. Benarkan Tidra dalam Settings Sistem > Notifikasi."_s,
                                           Fonts::system(12), 1.0, panel)),
                         u"notificationsDenied"_s);
    QPalette warn = m_deniedLine->palette();
    warn.setColor(QPalette::WindowText, Palette::warnColor);
    m_deniedLine->setPalette(warn);
    panel->addWidget(m_deniedLine);
    // Which footnote appears depends on Notifier::mayNotify(), chosen in refresh().
    m_footnote = named(wrapped(textLabel(Fonts::system(11.5), 0.55, panel)), u"monitoringNote"_s);
    panel->addWidget(m_footnote);
    return panel;
}

Panel *SettingsPage::buildAccess()
{
    auto *panel = new Panel;
    panel->setObjectName(u"accessPanel"_s);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(heading(u"Akses Cakera Penuh"_s, panel));
    // The chip starts empty; refresh() sets its text and colour from the three-state m_fda.
    m_fdaChip = new Chip(QString(), Palette::text, panel);
    m_fdaChip->setObjectName(u"accessChip"_s);
    title->addWidget(m_fdaChip);
    title->addStretch(1);
    lines->addLayout(title);
    m_fdaText = named(wrapped(textLabel(Fonts::system(12), 0.65, panel)), u"accessText"_s);
    lines->addWidget(m_fdaText);
    row->addLayout(lines, 1);

    // Only macOS has a settings page that grants it; elsewhere the row just says what it sees.
    if (Access::canOpenSettings) {
        auto *open = new PillButton(u"Buka Settings"_s, u"lock.open"_s, false, Palette::pillTint, panel);
        open->setObjectName(u"openAccessSettings"_s);
        connect(open, &QAbstractButton::clicked, this, [this] {
            // When the system settings cannot be opened, a message tells the user where to find
            // the setting by hand.
            if (!Access::openSettings())
                showOpenFailed(this, u"accessSettingsFailed"_s, u"Tak dapat buka Settings"_s,
                               u"Settings Sistem tak dapat dibuka. Buka Privasi & Keselamatan > Akses Cakera Penuh sendiri."_s);
        });
        row->addWidget(open);
    }
    auto *recheck = new IconButton(u"arrow.clockwise"_s, u"Semak semula"_s, panel);
    recheck->setObjectName(u"recheckAccess"_s);
    // Reads disk access again on demand, then lets refresh() show the new state.
    connect(recheck, &QAbstractButton::clicked, this, [this] {
        m_fda = Access::fullDisk();
        refresh();
    });
    row->addWidget(recheck);
    panel->addLayout(row);
    return panel;
}

Panel *SettingsPage::buildExclusions()
{
    auto *panel = new Panel;
    panel->setObjectName(u"exclusionsPanel"_s);
    panel->content()->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(heading(u"Jangan sentuh"_s, panel));
    // Starts at 0; refreshExclusions() sets the real count on every refresh.
    m_exclusionCount = new Chip(u"0"_s, Palette::text, panel);
    m_exclusionCount->setObjectName(u"exclusionCount"_s);
    top->addWidget(m_exclusionCount);
    top->addStretch(1);
    panel->addLayout(top);
    // The hint explains how to add entries. refreshExclusions() shows it only while the list is
    // empty.
    m_exclusionHint = named(
        wrapped(textLabel(u"Klik kanan mana-mana item dalam cleaner dan pilih \"Jangan sentuh\" untuk tambah di sini. "
                          "Item ini tak akan muncul atau dipadam."_s,
                          Fonts::system(12.5), 0.65, panel)),
        u"exclusionHint"_s);
    panel->addWidget(m_exclusionHint);
    // refreshExclusions() fills this layout; it is empty until the first refresh.
    m_exclusionRows = new QVBoxLayout;
    m_exclusionRows->setSpacing(8);
    panel->addLayout(m_exclusionRows);
    return panel;
}

Panel *SettingsPage::buildHistory()
{
    auto *panel = new Panel;
    panel->setObjectName(u"historyPanel"_s);
    auto *row = new QHBoxLayout;
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    lines->addWidget(heading(u"History clean-up"_s, panel));
    m_historySummary = named(wrapped(textLabel(Fonts::system(12.5), 0.65, panel)), u"historySummary"_s);
    lines->addWidget(m_historySummary);
    row->addLayout(lines, 1);
    auto *open = new PillButton(u"Buka history"_s, u"clock.arrow.circlepath"_s, false, Palette::pillTint, panel);
    open->setObjectName(u"openHistory"_s);
    // The window replaces this page on a later turn, never under the click.
    connect(open, &QAbstractButton::clicked, this, [this] { m_state.setSelection({Selection::History, {}}); });
    row->addWidget(open);
    panel->addLayout(row);
    return panel;
}

void SettingsPage::refresh()
{
    // The history's all-time freed byte total, used by both the header and the summary line.
    const qint64 freed = m_history.totalFreed();
    // The header shows the formatted total only once at least one byte has been freed; the caption
    // is always passed.
    m_header->setTrailing(freed >= 1 ? std::optional(formatBytes(freed)) : std::nullopt,
                          std::optional(u"dibebaskan sepanjang masa"_s));
    // Keeps the picker on the current code, even when the language was changed elsewhere.
    m_language->setValue(Lang::shared().code());
    refreshUpdates();

    {
        // These blockers last only for this block, so setting the four controls from stored values
        // emits nothing from them.
        const QSignalBlocker a(m_checkDaily), b(m_lowDisk), c(m_scanEvery), d(m_login);
        m_checkDaily->setChecked(Prefs::get(Prefs::checkUpdates));
        m_lowDisk->setChecked(Prefs::get(Prefs::lowDiskAlert));
        m_threshold->setValue(Prefs::get(Prefs::lowDiskGB));
        // Item texts are translated again in place, indexed into kScanChoices, which matches the
        // order the items were added in.
        for (int i = 0; i < m_scanEvery->count(); ++i)
            m_scanEvery->setItemText(i, Tr::text(QString::fromUtf16(kScanChoices[i].title)));
        // A stored interval other than the three offered matches none of them.
        m_scanEvery->setCurrentIndex(m_scanEvery->findData(Prefs::get(Prefs::scanEveryDays)));
        // The switch reflects what the system reports, not a stored preference.
        m_login->setChecked(LoginItem::enabled());
    }
    // The login error stays until the next click on the switch replaces it, and it is translated
    // at every refresh.
    setText(m_loginErrorLine, m_loginError ? Tr::text(*m_loginError) : QString());
    m_loginErrorLine->setVisible(m_loginError.has_value());
    // Only askToNotify() sets m_notifDenied.
    m_deniedLine->setVisible(m_notifDenied);
    setText(m_footnote, Tr::text(Notifier::mayNotify()
                                     ? u"Monitoring hanya berjalan selagi Tidra dibuka (ikon di bar menu)."_s
                                     : u"Notifikasi hanya berfungsi bila Tidra dibuka sebagai app (.app), bukan dari terminal."_s));

    // With an empty m_fda the chip uses the plain text colour; a known answer uses the ok or
    // warning colour.
    if (!m_fda) {
        m_fdaChip->setText(u"Tak pasti"_s);
        m_fdaChip->setColor(Palette::text);
    } else {
        m_fdaChip->setText(*m_fda ? u"Aktif"_s : u"Tiada"_s);
        m_fdaChip->setColor(*m_fda ? Palette::okColor : Palette::warnColor);
    }
    // Comparing with false gives an unknown state the same short text as granted access. Only a
    // known false shows the longer explanation.
    setText(m_fdaText, Tr::text(m_fda == false ? u"Tanpa ini Tidra tak dapat scanning folder dilindungi macOS (Safari, Mail, "
                                                 "Messages). Folder lain berfungsi seperti biasa."_s
                                               : u"Membolehkan Tidra scanning folder dilindungi macOS."_s));

    refreshExclusions();

    // An empty summary until the history has been loaded. Otherwise it is the none-yet line, or a
    // count and size composed first and passed whole to Tr::text so a pattern can match it.
    const qsizetype n = m_history.entries().size();
    QString summary;
    if (!m_history.loaded())
        summary = QString();   // read in the background at start; a moment later it is there
    else if (n == 0)
        summary = u"Belum ada clean-up."_s;
    else
        summary = QString::number(n) + u" clean-up, "_s + formatBytes(freed) + u" dibebaskan sepanjang masa."_s;
    setText(m_historySummary, Tr::text(summary));
    // Emitted at the end of every pass, whatever triggered it.
    emit refreshed();
}

void SettingsPage::refreshUpdates()
{
    // While a check runs, the button reads as busy and cannot be pressed.
    m_checkNow->setTitle(m_checking ? u"Menyemak"_s : u"Semak sekarang"_s);
    m_checkNow->setEnabled(!m_checking);
    // A drawn button has no disabled look of its own.
    m_checkNow->setOpacity(m_checking ? 0.5 : 1.0);

    // The monitor's current update decides whether the update row shows at all.
    const std::optional<UpdateInfo> &update = m_monitor.update();
    m_updateRow->setVisible(update.has_value());
    if (update) {
        setText(m_updateTitle, Tr::text(u"Versi "_s + update->version + u" tersedia"_s));
        m_updateNotes->setText(update->notes);
        m_updateNotes->setVisible(!update->notes.isEmpty());
        // Installing needs a package URL and no download already running. Otherwise the button
        // stays visible but disabled and dimmed.
        const bool canInstall = !m_downloading && update->packageURL.has_value();
        m_install->setTitle(m_downloading ? u"Memasang"_s : u"Download dan pasang"_s);
        m_install->setEnabled(canInstall);
        m_install->setOpacity(canInstall ? 1.0 : 0.5);
    }
    // m_updateNote holds the untranslated text, and it is translated at display time, so it
    // follows later language changes.
    setText(m_note, m_updateNote ? Tr::text(*m_updateNote) : QString());
    m_note->setVisible(m_updateNote.has_value());
}

void SettingsPage::refreshExclusions()
{
    // The count and hint change on every refresh. Rows are rebuilt only when the list differs from
    // the one shown, in content or in order.
    const QStringList paths = Exclusions::list();
    m_exclusionCount->setText(QString::number(paths.size()));
    m_exclusionHint->setVisible(paths.isEmpty());
    if (paths == m_shownExclusions)
        return;
    m_shownExclusions = paths;
    // Refreshes run queued, never inside a row's own button: the old rows can go now.
    for (QWidget *w : std::as_const(m_exclusionWidgets))
        w->deleteLater();
    m_exclusionWidgets.clear();
    // The hint's parent is the exclusions panel, so new rows get the same parent as the rest of
    // its content.
    QWidget *panel = m_exclusionHint->parentWidget();
    for (const QString &path : paths) {
        auto *row = new QWidget(panel);
        row->setObjectName(u"exclusionRow"_s);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new Glyph(u"lock.shield"_s, 13, 0.6, row));
        // Shows the Paths::tilde form of the path, which PathText also uses as its tooltip.
        line->addWidget(new PathText(Tr::text(Paths::tilde(path)), row), 1);
        auto *remove = new IconButton(u"xmark"_s, u"Benarkan semula (scan semula untuk nampak)"_s, row);
        remove->setObjectName(u"removeExclusion"_s);
        // The stored path, never the shortened one.
        connect(remove, &QAbstractButton::clicked, this, [path] { Exclusions::remove(path); });
        line->addWidget(remove);
        m_exclusionRows->addWidget(row);
        row->show();
        // Kept so the next rebuild deletes exactly these rows.
        m_exclusionWidgets.append(row);
    }
}

void SettingsPage::checkNow()
{
    // A second press while a check is pending does nothing.
    if (m_checking)
        return;
    m_checking = true;
    // Clears the last outcome, so the note is hidden while the check runs.
    m_updateNote.reset();
    refresh();
    // The answer may come after this page is gone (another section, a language change).
    m_monitor.checkUpdates([page = QPointer<SettingsPage>(this)](const UpdateResult &result) {
        if (!page)
            return;
        page->m_checking = false;
        // Each outcome becomes the note refresh() shows; on failure the note is the checker's own
        // message.
        switch (result.kind) {
        case UpdateResult::Available:
            page->m_updateNote = u"Versi "_s + result.info.version + u" tersedia."_s;
            break;
        case UpdateResult::Failed:
            page->m_updateNote = result.message;
            break;
        case UpdateResult::UpToDate:
            page->m_updateNote = u"Tidra dah versi terkini."_s;
            break;
        }
        page->refresh();
    });
}

void SettingsPage::install()
{
    const std::optional<UpdateInfo> &update = m_monitor.update();
    // The same guard as the button's state: nothing starts without a package URL or while a
    // download runs.
    if (m_downloading || !update || !update->packageURL)
        return;
    m_downloading = true;
    refresh();
    // Downloads and unpacks for a while; the answer is handed back only if the page is still there.
    QThreadPool::globalInstance()->start([info = *update, page = QPointer<SettingsPage>(this)] {
        const std::optional<QString> error = Updater::install(info);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [page, error] {
            if (!page)
                return;
            page->m_downloading = false;
            // No error means success, which gets the fixed restart note.
            page->m_updateNote = error.value_or(u"Tidra di-update dan akan dibuka semula."_s);
            page->refresh();
        }, Qt::QueuedConnection);
    });
}

void SettingsPage::askToNotify()
{
    // When notifications are impossible here, nothing is asked and the denied line is hidden; the
    // footnote already says why.
    if (!Notifier::mayNotify()) {
        m_notifDenied = false;
        refresh();
        return;
    }
    Notifier::requestAuth([page = QPointer<SettingsPage>(this)](bool granted) {
        if (!page)
            return;
        // Counted as denied only when the request was refused and notifying is possible at all.
        page->m_notifDenied = !granted && Notifier::mayNotify();
        page->refresh();
    });
}
