/*
 * Shows one app on the build hub as a card: name, kind and repo chips, bundle id, a CI chip, five
 * stat values, the last CI run's title, action buttons and a collapsible release checklist. The
 * facts come from the BuildApp in m_app, while the checklist ticks live in HubState, keyed by the
 * app's dir. Every tick or reset goes to the hub first, and refreshChecks() then reads the flags
 * back, so the rows show the hub's state rather than their own click. refreshFacts() pushes the
 * app's fields into the chips and calls retranslate(), which rewrites all translatable text and
 * runs again whenever the language changes.
 */
#include "ui/hub/BuildCard.h"

#include "engine/CleanItem.h"
#include "engine/Lang.h"
#include "hub/Ago.h"
#include "hub/HubState.h"
#include "ui/kit/Chip.h"
#include "ui/kit/DrawnButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Opening.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/TextButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The labels array in build() and the values array in retranslate() both have this size, and
// m_statValues holds this many ValueText widgets.
constexpr int kStats = 5;
// Shown for any value that is absent or empty; it goes through Tr::text like the other values.
const QString kMissing = u"tiada"_s;

// The checklist button: a chevron and "Senarai semak 2/5" on a faint capsule.
class ChecklistToggle final : public DrawnButton
{
public:
    explicit ChecklistToggle(QWidget *parent)
        : DrawnButton(parent)
    {
        // A fixed size keeps the capsule at its text's width; a language change recomputes that
        // width because the translated label differs.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
        connect(&Lang::shared(), &Lang::codeChanged, this, [this] { updateGeometry(); update(); });
    }

    void setLabel(const QString &label, bool expanded)
    {
        // The label is kept untranslated so that sizeHint() and paintEvent() translate it in the
        // current language.
        m_label = label;
        m_expanded = expanded;
        setText(Tr::text(label));
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF fm(labelFont(this), this);
        // With the constants below, the width is 10+10+6+text+10, i.e. the text advance plus 36,
        // and the height is max(font height, 10)+12.
        const qreal w = kPadX + kChevron + kGap + fm.horizontalAdvance(Tr::text(m_label)) + kPadX;
        return QSize(qCeil(w), qCeil(std::max(fm.height(), kChevron) + 2 * kPadY));
    }

protected:
    QPainterPath shape() const override { return RoundedShape::capsule(QRectF(rect())); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillPath(shape(), Palette::white(hovered() ? 0.18 : 0.12));
        if (showsFocusRing())
            p.strokePath(RoundedShape::capsule(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)), QPen(Palette::white(0.6), 1.5));
        const QRectF chevron(kPadX, 0, kChevron, height());
        Icons::paint(p, chevron, m_expanded ? u"chevron.down"_s : u"chevron.right"_s, kChevron, Palette::text);
        p.setFont(labelFont(p.device()));
        p.setPen(Palette::text);
        p.drawText(QRectF(chevron.right() + kGap, 0, width() - chevron.right() - kGap - kPadX, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, Tr::text(m_label));
    }

private:
    static constexpr qreal kPadX = 10, kPadY = 6, kChevron = 10, kGap = 6;
    static QFont labelFont(const QPaintDevice *d) { return Fonts::system(12.5, QFont::DemiBold, d); }

    QString m_label;
    bool m_expanded = false;
};

// One checklist item: its circle (ticked: a green check) and its text (ticked: struck through,
// dimmed). The whole row's width takes presses.
class ChecklistRow final : public DrawnButton
{
public:
    ChecklistRow(const QString &item, QWidget *parent)
        : DrawnButton(parent)
        , m_item(item)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
        // Checkable so that isChecked() drives the painting; refreshChecks() sets the checked
        // state from the hub after every change.
        setCheckable(true);
        connect(&Lang::shared(), &Lang::codeChanged, this, [this] { retranslate(); });
        retranslate();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF fm(textFont(this), this);
        // The icon column is 16 × 1.25 = 20 px wide, so the width is 20+10+text, and the height is
        // never under 20 px.
        return QSize(qCeil(kIcon * 1.25 + kGap + fm.horizontalAdvance(text())), qCeil(std::max(fm.height(), kIcon * 1.25)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const bool done = isChecked();
        if (showsFocusRing())
            p.strokePath(RoundedShape::rect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6), QPen(Palette::white(0.5), 1.5));
        const QRectF icon(0, 0, kIcon * 1.25, height());
        Icons::paint(p, icon, done ? u"checkmark.circle.fill"_s : u"circle"_s, kIcon,
                     done ? Palette::okColor : Palette::white(hovered() ? 0.8 : 0.6));
        QFont font = textFont(p.device());
        // A ticked item is drawn struck through and dimmed to 0.6, next to the green check.
        font.setStrikeOut(done);
        p.setFont(font);
        p.setPen(Palette::white(done ? 0.6 : 1.0));
        p.drawText(QRectF(icon.right() + kGap, 0, width() - icon.right() - kGap, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
    }

private:
    static constexpr qreal kIcon = 16, kGap = 10;
    static QFont textFont(const QPaintDevice *d) { return Fonts::system(13, QFont::Normal, d); }
    void retranslate()
    {
        setText(Tr::text(m_item));
        updateGeometry();
        update();
    }

    QString m_item;
};

// A one-line value that gives way when the row runs short: a long branch name ends in "…"
// (the whole name in the tooltip) instead of pushing the card wider than the page.
class ValueText final : public QWidget
{
public:
    explicit ValueText(QWidget *parent)
        : QWidget(parent)
    {
        // Horizontally Preferred, so the layout may shrink it below sizeHint() down to
        // minimumSizeHint(); vertically it keeps one line.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setText(const QString &text)
    {
        // Skips the relayout and repaint when retranslate() writes the same text again.
        if (text == m_text)
            return;
        m_text = text;
        updateTip();
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetricsF fm(valueFont(this), this);
        return QSize(qCeil(fm.horizontalAdvance(m_text)) + 1, qCeil(fm.height()));
    }
    QSize minimumSizeHint() const override
    {
        const QFontMetricsF fm(valueFont(this), this);
        // The minimum is the smaller of the full text and "mmmm…", so a short value never shrinks
        // and a long one keeps a few characters plus the ellipsis.
        return QSize(qMin(sizeHint().width(), qCeil(fm.horizontalAdvance(u"mmmm…"_s))), qCeil(fm.height()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = valueFont(p.device());
        p.setFont(font);
        p.setPen(Palette::text);
        // The elision is worked out again on each paint from the current width.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(font, p.device()).elidedText(m_text, Qt::ElideRight, width()));
    }
    // Whether the text is shortened depends on the width, so the tooltip is recomputed on resize
    // as well as on text changes.
    void resizeEvent(QResizeEvent *) override { updateTip(); }

private:
    static QFont valueFont(const QPaintDevice *d) { return Fonts::system(13.5, QFont::DemiBold, d); }
    // The whole text as the tooltip, only while it is shortened.
    void updateTip()
    {
        const QFontMetricsF fm(valueFont(this), this);
        // An empty string clears the tooltip once the full text fits again.
        setToolTip(fm.horizontalAdvance(m_text) > width() ? m_text : QString());
    }
    QString m_text;
};

QFont monospaced(qreal size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Fonts::setSize(font, size);
    return font;
}

QString orMissing(const std::optional<QString> &value)
{
    // Both nullopt and an empty string show kMissing.
    return value && !value->isEmpty() ? *value : kMissing;
}

}

const QStringList &BuildCard::checklistItems()
{
    // Built once; each item's position is the flag index passed to HubState::toggleCheck(), and
    // the "/5" in checklistLabel() counts these five.
    static const QStringList items{
        u"Naikkan nombor build atau versionCode"_s, u"Build di CI lulus"_s, u"Diuji pada peranti sebenar"_s,
        u"Nota keluaran siap"_s, u"Dihantar ke TestFlight atau Play Console"_s,
    };
    return items;
}

BuildCard::CiLook BuildCard::ciLook(const std::optional<CIStatus> &ci)
{
    // With no CI data the chip reads as dimmed at 0.7. An unrecognised state shows "CI " plus the
    // raw state in the plain text colour.
    if (!ci)
        return {u"CI tiada data"_s, Palette::text, 0.7};
    static const QStringList failed{u"failure"_s, u"timed_out"_s, u"startup_failure"_s};
    static const QStringList running{u"in_progress"_s, u"queued"_s, u"waiting"_s, u"pending"_s};
    CiLook look{u"CI "_s + ci->state, Palette::text, 1.0};
    // For example, "timed_out" gives "CI gagal" in badColor, and with a time it becomes "CI gagal
    // · " followed by the ago() text.
    if (ci->state == u"success"_s)
        look = {u"CI lulus"_s, Palette::okColor, 1.0};
    else if (failed.contains(ci->state))
        look = {u"CI gagal"_s, Palette::badColor, 1.0};
    else if (running.contains(ci->state))
        look = {u"CI sedang jalan"_s, Palette::warnColor, 1.0};
    else if (ci->state == u"cancelled"_s)
        look = {u"CI dibatalkan"_s, Palette::warnColor, 1.0};
    if (ci->when)
        look.text += u" · "_s + ago(ci->when);
    return look;
}

BuildCard::BuildCard(HubState &hub, const BuildApp &app, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
    , m_app(app)
{
    setObjectName(u"buildCard"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // build() must come first because the refresh methods write into the widgets it creates.
    // setExpanded(false) then hides the checklist and sets the toggle's chevron and count.
    build();
    refreshFacts();
    refreshChecks();
    setExpanded(false);
    connect(&Lang::shared(), &Lang::codeChanged, this, &BuildCard::retranslate);
}

void BuildCard::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new Panel(this);
    outer->addWidget(panel);
    QVBoxLayout *column = panel->content();
    column->setSpacing(12);

    // Name, chips and bundle line; the CI chip at the far end, at the top.
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    m_name = textLabel(Fonts::rounded(17, QFont::Bold), 1.0, panel);
    m_name->setObjectName(u"appName"_s);
    m_kind = new Chip({}, Palette::text, panel);
    m_kind->setObjectName(u"kindChip"_s);
    m_repo = new Chip({}, Palette::themeGlow(Theme::builds()), panel);
    m_repo->setObjectName(u"repoChip"_s);
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_kind);
    nameRow->addWidget(m_repo);
    nameRow->addStretch(1);
    titles->addLayout(nameRow);
    m_bundle = textLabel(monospaced(12), 0.65, panel);
    m_bundle->setObjectName(u"bundleLine"_s);
    titles->addWidget(m_bundle);
    top->addLayout(titles, 1);
    m_ci = new Chip({}, Palette::text, panel);
    m_ci->setObjectName(u"ciChip"_s);
    top->addWidget(m_ci, 0, Qt::AlignTop);
    column->addLayout(top);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(22);
    // This order matches the values in retranslate(): version, iOS build, Android code, branch,
    // last commit.
    static const char16_t *const labels[kStats] = {u"Versi", u"iOS build", u"Android code", u"Branch", u"Commit terakhir"};
    for (int i = 0; i < kStats; ++i) {
        auto *stat = new QVBoxLayout;
        stat->setSpacing(2);
        stat->addWidget(textLabel(QString::fromUtf16(labels[i]), Fonts::system(11), 0.55, panel));
        // A long branch name shortens rather than widen the card past the page.
        auto *value = new ValueText(panel);
        // The names stat0 to stat4 match the indices that statText() reads.
        value->setObjectName(u"stat%1"_s.arg(i));
        stat->addWidget(value);
        m_statValues.append(value);
        stats->addLayout(stat);
    }
    stats->addStretch(1);
    column->addLayout(stats);

    m_ciTitle = textLabel(Fonts::system(12), 0.6, panel);
    m_ciTitle->setObjectName(u"ciTitle"_s);
    m_ciTitle->setWordWrap(true);
    column->addWidget(m_ciTitle);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto *toggle = new ChecklistToggle(panel);
    toggle->setObjectName(u"checklistToggle"_s);
    m_toggle = toggle;
    actions->addWidget(toggle, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    m_terminal = new IconButton(u"terminal"_s, u"Buka di Terminal"_s, panel);
    m_terminal->setObjectName(u"terminalButton"_s);
    m_finder = new IconButton(u"folder"_s, revealText(u"Tunjuk di Finder"_s), panel);
    m_finder->setObjectName(u"finderButton"_s);
    m_repoButton = new IconButton(u"safari"_s, u"Buka repo di GitHub"_s, panel);
    m_repoButton->setObjectName(u"repoButton"_s);
    for (IconButton *b : {m_terminal, m_finder, m_repoButton})
        actions->addWidget(b, 0, Qt::AlignVCenter);
    column->addLayout(actions);

    m_checklist = new QWidget(panel);
    m_checklist->setObjectName(u"checklist"_s);
    m_checklist->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *rows = new QVBoxLayout(m_checklist);
    rows->setContentsMargins(0, 2, 0, 0);
    rows->setSpacing(8);
    for (int i = 0; i < checklistItems().size(); ++i) {
        auto *row = new ChecklistRow(checklistItems().at(i), m_checklist);
        row->setObjectName(u"check%1"_s.arg(i));
        rows->addWidget(row);
        m_rows.append(row);
        // The captured i is both the row's position and the flag index stored in the hub.
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            // The row's own look follows the hub, not its click.
            m_hub.toggleCheck(m_app, i);
            refreshChecks();
        });
    }
    m_reset = new TextButton(u"Set semula senarai semak"_s, m_checklist);
    m_reset->setObjectName(u"resetChecks"_s);
    rows->addWidget(m_reset, 0, Qt::AlignLeft);
    column->addWidget(m_checklist);

    // Expanding is only signalled here; whoever owns the card calls setExpanded().
    connect(m_toggle, &QAbstractButton::clicked, this, &BuildCard::expandToggled);
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        m_hub.resetChecks(m_app);
        refreshChecks();
    });
    connect(m_terminal, &QAbstractButton::clicked, this, [this] { openTerminal(this, m_app.dir); });
    connect(m_finder, &QAbstractButton::clicked, this, [this] { showInFileManager(this, m_app.dir); });
    connect(m_repoButton, &QAbstractButton::clicked, this, [this] {
        // The button is disabled in refreshFacts() when there is no remote URL; this check also
        // covers a click arriving anyway.
        if (m_app.remoteURL)
            openAddress(this, *m_app.remoteURL + u"/actions"_s);
    });
}

QString BuildCard::statText(int index) const
{
    // An index outside 0–4 gives an empty string instead of failing.
    return index >= 0 && index < m_statValues.size() ? static_cast<ValueText *>(m_statValues.at(index))->text() : QString();
}

QString BuildCard::ciTitleText() const
{
    return m_ciTitle->isHidden() ? QString() : m_ciTitle->text();
}

void BuildCard::setApp(const BuildApp &app)
{
    // An unchanged app skips both refreshes.
    if (app == m_app)
        return;
    m_app = app;
    refreshFacts();
    refreshChecks();
}

void BuildCard::setExpanded(bool expanded)
{
    m_expanded = expanded;
    // Only visibility and the toggle's chevron change; the stored ticks are untouched.
    m_checklist->setVisible(expanded);
    refreshChecks();
}

QString BuildCard::checklistLabel() const
{
    // An app with no stored list gets an empty list, so the label reads 0/5.
    const QList<bool> flags = m_hub.checklists().value(m_app.dir);
    return u"Senarai semak %1/5"_s.arg(flags.count(true));
}

void BuildCard::refreshFacts()
{
    m_kind->setText(m_app.kind);
    m_repo->setText(m_app.repoName);
    const CiLook ci = ciLook(m_app.ci);
    m_ci->setText(ci.text);
    m_ci->setColor(ci.color);
    m_ci->setOpacity(ci.opacity);
    // Without a remote URL there is no repo page to open.
    m_repoButton->setEnabled(m_app.remoteURL.has_value());
    retranslate();
}

void BuildCard::refreshChecks()
{
    // A list stored from outside may be shorter or longer than five: the rows read only the
    // flags it holds, and the count is over what is stored.
    const QList<bool> flags = m_hub.checklists().value(m_app.dir);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rows.at(i)->setChecked(i < flags.size() && flags.at(i));
        m_rows.at(i)->update();
    }
    // Reset appears only while at least one stored flag is ticked.
    m_reset->setVisible(flags.count(true) >= 1);
    // The cast holds because build() creates m_toggle as a ChecklistToggle.
    static_cast<ChecklistToggle *>(m_toggle)->setLabel(checklistLabel(), m_expanded);
}

void BuildCard::retranslate()
{
    m_name->setText(Tr::text(m_app.name));
    m_bundle->setText(Tr::text(m_app.bundleId.value_or(u"bundle id tak dijumpai"_s)));
    // The order matches the labels in build(). An empty branch or a missing commit time falls back
    // to kMissing, and the commit time is rendered by ago() in the current language.
    const QString values[kStats] = {
        orMissing(m_app.version),
        orMissing(m_app.iosBuild),
        orMissing(m_app.androidCode),
        m_app.branch.isEmpty() ? kMissing : m_app.branch,
        m_app.lastCommit ? ago(m_app.lastCommit) : kMissing,
    };
    for (int i = 0; i < kStats; ++i)
        static_cast<ValueText *>(m_statValues.at(i))->setText(Tr::text(values[i]));
    // The relative time follows the language too.
    m_ci->setText(ciLook(m_app.ci).text);
    // The title row is hidden when there is no CI data or the run has no title, and its text is
    // cleared then.
    const bool titled = m_app.ci && !m_app.ci->title.isEmpty();
    m_ciTitle->setVisible(titled);
    m_ciTitle->setText(titled ? Tr::text(u"Larian CI terakhir: "_s + m_app.ci->title) : QString());
}
