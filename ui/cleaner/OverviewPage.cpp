#include "ui/cleaner/OverviewPage.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "engine/ByteFormat.h"
#include "engine/Lang.h"
#include "hub/Ago.h"
#include "ui/Pages.h"
#include "ui/Sections.h"
#include "ui/cleaner/CategoryCard.h"
#include "ui/cleaner/DiskRing.h"
#include "ui/cleaner/ScanButton.h"
#include "ui/cleaner/ScanProgress.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kColumns = 4;

QLabel *textLine(const QString &name, const QFont &font, qreal opacity, QWidget *parent)
{
    QLabel *label = textLabel(font, opacity, parent);
    label->setObjectName(name);
    return label;
}
}

OverviewPage::OverviewPage(const PageEnv &env, QWidget *parent)
    : QWidget(parent)
    , m_state(env.state)
    , m_history(env.history)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"overviewPage"_s);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(38, 56, 38, 30);
    page->setSpacing(26);

    auto *header = new QHBoxLayout;
    header->setSpacing(34);
    m_ring = new DiskRing(this);
    header->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(10);
    m_headline = textLine(u"headline"_s, Fonts::rounded(36, QFont::Bold), 1.0, this);
    m_subline = textLine(u"subline"_s, Fonts::system(15), 0.8, this);
    m_subline->setWordWrap(true);
    m_lastScan = textLine(u"lastScan"_s, Fonts::system(12), 0.55, this);
    // The lines sit together, centred beside the ring, not spread over its height.
    lines->addStretch(1);
    lines->addWidget(m_headline);
    lines->addWidget(m_subline);
    lines->addWidget(m_lastScan);
    lines->addStretch(1);
    header->addLayout(lines, 1);
    page->addLayout(header);

    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(14);
    m_grid->setVerticalSpacing(12);
    for (int c = 0; c < kColumns; ++c)
        m_grid->setColumnStretch(c, 1);
    page->addLayout(m_grid);
    page->addStretch(1);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(0);
    m_scanButton = new ScanButton(this);
    m_pills = new QWidget(this);
    auto *pills = new QHBoxLayout(m_pills);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(12);
    m_rescan = new PillButton(u"Scan semula"_s, u"arrow.clockwise"_s, false, Palette::pillTint, m_pills);
    m_rescan->setObjectName(u"rescanPill"_s);
    m_clean = new PillButton(u"Tiada pilihan"_s, u"sparkles"_s, true, Palette::pillTint, m_pills);
    m_clean->setObjectName(u"cleanPill"_s);
    pills->addWidget(m_rescan, 0, Qt::AlignVCenter);
    pills->addWidget(m_clean, 0, Qt::AlignVCenter);
    m_actions->addStretch(1);
    m_actions->addWidget(m_scanButton);
    m_actions->addWidget(m_pills);
    m_actions->addStretch(1);
    page->addLayout(m_actions);

    connect(m_scanButton, &QAbstractButton::clicked, this, [this] { m_state.scan(false); });
    connect(m_rescan, &QAbstractButton::clicked, this, [this] { m_state.scan(false); });
    connect(m_clean, &QAbstractButton::clicked, this, [this] { m_state.requestClean(std::nullopt); });

    // What the page reads. A clean-up or a scan changes several of these in one step, so every
    // change only queues one refresh, which then sees the step's end state (the history entry too).
    for (auto signal : {&AppState::categoriesChanged, &AppState::scanningChanged, &AppState::scanResultChanged,
                        &AppState::cleanResultChanged, &AppState::diskChanged, &AppState::selectionChanged})
        connect(&m_state, signal, this, [this] { m_refresh.request(); });
    // Clean-ups, worktree removals and simulator actions add to the freed total.
    connect(&m_history, &HistoryLog::historyChanged, this, [this] { m_refresh.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });

    refresh();
}

QString OverviewPage::headline() const
{
    const bool scanning = m_state.scanning(), hasScanned = m_state.hasScanned();
    const std::optional<qint64> freed = m_state.lastFreed(), trashed = m_state.lastTrashed();
    if (scanning && !hasScanned)
        return u"Sedang scanning"_s;
    // What went to the Trash is not freed yet: it leads only when nothing was freed for good.
    if (trashed && freed.value_or(0) < 1)
        return formatBytes(*trashed) + u" dialih ke Trash"_s;
    if (freed)
        return formatBytes(*freed) + u" dibebaskan"_s;
    if (!hasScanned)
        return u"Jom kemas Mac ni"_s;
    if (const qint64 found = m_state.totalFound(); found > 0)
        return formatBytes(found) + u" dijumpai"_s;
    return u"Mac ni dah kemas"_s;
}

QString OverviewPage::subline() const
{
    const bool scanning = m_state.scanning(), hasScanned = m_state.hasScanned();
    if (scanning && !hasScanned)
        return QString::number(m_state.scannedCount()) + u" daripada "_s + QString::number(m_state.categories().size())
            + u" kategori siap."_s;
    if (!hasScanned)
        return u"Scan untuk cari cache, fail build, worktree lama dan fail besar."_s;
    if (scanning)
        return u"Mengemas kini di latar. Hasil scan terakhir dipaparkan dulu."_s;
    if (const std::optional<qint64> trashed = m_state.lastTrashed(); trashed && m_state.lastFreed()) {
        if (*m_state.lastFreed() < 1)
            return u"Kosongkan Trash untuk bebaskan ruang sebenar."_s;
        // The headline gave what was freed; the rest went to the Trash.
        return formatBytes(*trashed) + u" lagi dialih ke Trash. Kosongkan Trash untuk bebaskan ruang sebenar."_s;
    }
    if (const qint64 selected = m_state.totalSelected(); selected >= 1)
        return formatBytes(selected) + u" dah dipilih sebab selamat dibuang. Buka kategori untuk pilih yang lain."_s;
    return u"Tiada yang dipilih. Buka kategori untuk pilih item."_s;
}

QString OverviewPage::lastScanLine() const
{
    const std::optional<QDateTime> last = m_state.lastScan();
    if (!last || !m_state.hasScanned())
        return {};
    // The relative time is made in the interface language before the line is composed.
    QString line = u"Scan terakhir "_s + ago(last);
    if (const qint64 freed = m_history.totalFreed(); freed >= 1)
        line += u" · "_s + formatBytes(freed) + u" dibebaskan sepanjang masa"_s;
    return line;
}

void OverviewPage::refresh()
{
    m_ring->setFraction(m_state.usedFraction());
    syncCards();
    syncActions();
    retranslate();
    emit refreshed();
}

void OverviewPage::retranslate()
{
    m_headline->setText(Tr::text(headline()));
    m_subline->setText(Tr::text(subline()));
    const QString last = lastScanLine();
    m_lastScan->setText(last.isEmpty() ? QString() : Tr::text(last));
    m_lastScan->setVisible(!last.isEmpty());
    update();
}

void OverviewPage::syncCards()
{
    const QList<CleanCategory> &categories = m_state.categories();
    bool sameIds = m_cards.size() == categories.size();
    for (qsizetype i = 0; sameIds && i < categories.size(); ++i)
        sameIds = m_cards.at(i)->category().id == categories.at(i).id;
    if (!sameIds) {
        // Refreshes run queued, never inside a card's own click, so the old cards can go now.
        for (CategoryCard *card : std::as_const(m_cards))
            card->deleteLater();
        m_cards.clear();
        for (qsizetype i = 0; i < categories.size(); ++i) {
            auto *card = new CategoryCard(this);
            const QString id = categories.at(i).id;
            // Queued: the page that the selection replaces may be this one.
            connect(card, &QAbstractButton::clicked, card, [this, id] {
                AppState *state = &m_state;
                QMetaObject::invokeMethod(state, [state, id] { state->setSelection(Selection::category(id)); },
                                          Qt::QueuedConnection);
            });
            m_grid->addWidget(card, int(i / kColumns), int(i % kColumns));
            m_cards.append(card);
        }
    }
    for (qsizetype i = 0; i < categories.size(); ++i)
        m_cards.at(i)->setCategory(categories.at(i), m_state.scanning());
}

void OverviewPage::syncActions()
{
    const bool scanning = m_state.scanning();
    const bool hasScanned = m_state.hasScanned();
    if (scanning && !m_progress) {
        // Built for each scan and dropped after it, so its one-second tick runs only meanwhile.
        m_progress = new ScanProgress(m_state, this);
        m_actions->insertWidget(1, m_progress);
        m_progress->show();
    } else if (!scanning && m_progress) {
        // Out of the row before the pills come back: laid out beside them for even one pass, the
        // box would push them aside, and they would jump away from a click aimed where they first showed.
        m_actions->removeWidget(m_progress);
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    m_scanButton->setVisible(!scanning && !hasScanned);
    m_pills->setVisible(!scanning && hasScanned);

    const qint64 selected = m_state.totalSelected();
    m_clean->setTitle(selected < 1 ? u"Tiada pilihan"_s : u"Clean "_s + formatBytes(selected));
    m_clean->setTint(Palette::themeA(Sections::current(m_state)));
    m_clean->setEnabled(selected >= 1);
    m_clean->setOpacity(selected >= 1 ? 1.0 : 0.5);
}
