/*
 * Builds the scan progress views from AppState. ScanProgress is the overview's box and ScanPill is
 * the floating capsule. Each fills its labels and bar in refresh(), which runs once in the
 * constructor and then through m_refresh whenever AppState reports progress or the language
 * changes; ScanProgress also listens for scanningChanged. Every text comes from ScanText as a
 * Malay source passed through Tr::text. ScanBar slides its drawn length toward each new fraction
 * and pulses a highlight only while shown, and Spinner turns only while shown. Only ScanProgress
 * has a one-second timer, which rewrites the elapsed line while a scan runs and the box is
 * visible.
 */
#include "ui/ScanProgress.h"

#include "app/AppState.h"
#include "engine/Clock.h"
#include "engine/Lang.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/TextLabel.h"
#include "ui/RoundedShape.h"
#include "ui/Tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace ScanText {

qint64 elapsedSeconds(const std::optional<QDateTime> &start, const QDateTime &now)
{
    // No start time gives 0. Otherwise the integer division of the milliseconds cuts toward zero,
    // so 12 999 ms gives 12.
    if (!start)
        return 0;
    // A clock set back while the scan runs would give a negative count.
    return qMax<qint64>(0, start->msecsTo(now) / 1000);
}

// The counts and seconds are joined into one string with no plural forms; updateElapsed passes the
// whole result to Tr::text.
QString elapsed(int done, int total, qint64 seconds)
{
    return u"Scanning "_s + QString::number(done) + u" daripada "_s + QString::number(total) + u" kategori · "_s
        + QString::number(seconds) + u" saat"_s;
}

// Example: 0.999 × 100 = 99.9…, which is cut to 99 and gives "99%".
QString percent(double fraction)
{
    // Cut, not rounded; the small allowance keeps 0.29 * 100 (28.999…) at 29.
    const double whole = std::trunc(fraction * 100.0 + 1e-9);
    return QString::number(qint64(whole)) + u'%';
}

// The same counts as elapsed(), without the seconds.
QString pill(int done, int total)
{
    return u"Scanning "_s + QString::number(done) + u'/' + QString::number(total);
}

QString stillRunning(const QStringList &pending)
{
    // An empty result makes refresh() hide the label, so an empty pending list takes no room.
    if (pending.isEmpty())
        return {};
    // The table knows the prefix and each category title, not their joined forms.
    QStringList titles;
    for (const QString &title : pending)
        titles.append(Tr::text(title));
    // Example: pending {"A", "B"} gives the translated prefix followed by the translations of A
    // and B, joined with ", ".
    return Tr::text(u"Masih berjalan: "_s) + titles.join(u", "_s);
}

}

namespace {

// Length in ms of one slide to a new fraction.
constexpr int kSlideMs = 350;
// Half of one shimmer loop: fading out takes this long, and coming back takes as long again.
constexpr int kShimmerMs = 800;
// Shortest share of the track the bar is drawn at, so a scan that has barely started still shows a
// bar.
constexpr qreal kMinFraction = 0.05;
// Width in pixels of the pulsing highlight at the bar's right end.
constexpr qreal kHighlightWidth = 26;

// `text` laid out in `width`, cut after `lines` lines with an ellipsis.
QString firstLines(const QString &text, const QFont &font, qreal width, int lines)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    int count = 0;
    // Lays out at most lines + 1 lines. One more than allowed is enough to know that the text
    // overflows, without laying out the rest.
    for (QTextLine line = layout.createLine(); line.isValid() && count <= lines; line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    // Fits within the allowed lines, so the text is returned unchanged.
    if (count <= lines)
        return text;
    const qsizetype lastStart = layout.lineAt(lines - 1).textStart();
    return text.left(lastStart) + QFontMetricsF(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
}

}

// ---- Spinner ---------------------------------------------------------------------------------

namespace {
// Number of spokes, and so the number of steps in one turn.
constexpr int kSpokes = 8;
}

Spinner::Spinner(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_turn(new QVariantAnimation(this))
{
    // sizeHint() reads m_size, which the initializer list has already set.
    setFixedSize(sizeHint());
    m_turn->setStartValue(0);
    m_turn->setEndValue(kSpokes);
    // One turn through the 8 steps takes 800 ms, so each step lasts 100 ms.
    m_turn->setDuration(800);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // The value runs from 0 to 8, and % kSpokes folds the end value 8 onto 0. Repainting only
        // when the step changes keeps redraws to one per step.
        const int step = v.toInt() % kSpokes;
        if (step != m_step) {
            m_step = step;
            update();
        }
    });
}

QSize Spinner::sizeHint() const
{
    // Rounded up so the spokes fit: a size of 13.2 gives a 14 px square.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

bool Spinner::spinning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void Spinner::showEvent(QShowEvent *)
{
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent *)
{
    m_turn->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    // Everything scales with the smaller side. For 14 px: outer 7, inner 3.15, and thickness
    // max(1.5, 1.82) = 1.82.
    const qreal outer = side / 2.0, inner = outer * 0.45, thick = qMax<qreal>(1.5, side * 0.13);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is brightest; the ones behind it fade out.
        const int age = (m_step - i + kSpokes) % kSpokes;
        // Opacity runs from 1.0 at age 0 down to 0.2 at age 7 (1 − 0.8 · 7/7).
        QPen pen(Palette::white(1.0 - 0.8 * age / (kSpokes - 1)), thick, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.save();
        // Each spoke is turned 45° from the one before; save and restore keep the rotations from
        // adding up.
        p.rotate(360.0 * i / kSpokes);
        // The outer end is pulled in by half the pen width, so the round cap stays inside the
        // widget.
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer + thick / 2));
        p.restore();
    }
}

// ---- ScanBar ---------------------------------------------------------------------------------

ScanBar::ScanBar(double fraction, int height, QWidget *parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_shown(clamped(fraction))
    , m_slide(new QVariantAnimation(this))
    , m_shimmer(new QVariantAnimation(this))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // The slide's ends are already clamped by setFraction, so m_shown stays between 0.05 and
        // 1.
        m_shown = v.toDouble();
        update();
    });
    // One loop goes there and back, each half eased in and out.
    m_shimmer->setStartValue(0.0);
    m_shimmer->setEndValue(1.0);
    m_shimmer->setDuration(2 * kShimmerMs);
    m_shimmer->setLoopCount(-1);
    connect(m_shimmer, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        static const QEasingCurve ease(QEasingCurve::InOutSine);
        const qreal t = v.toReal();
        // Folds t into a triangle: t = 0.25 and t = 0.75 both give 0.5, so the phase goes 0 → 1 →
        // 0 each loop. The sine easing smooths both turns.
        m_phase = ease.valueForProgress(t < 0.5 ? 2 * t : 2 - 2 * t);
        update();
    });
}

double ScanBar::clamped(double fraction)
{
    if (!(fraction >= kMinFraction))   // NaN too
        return kMinFraction;
    // Values above 1 are capped: 1.3 is drawn as a full track, and 0.02 is drawn as 0.05.
    return qMin(fraction, 1.0);
}

void ScanBar::setFraction(double fraction)
{
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    // A slide in progress stops where it is. The new slide starts from m_shown, so a change
    // mid-slide does not jump.
    m_slide->stop();
    // A hidden bar jumps straight to the new length, since nothing would show the slide.
    if (!isVisible()) {
        m_shown = clamped(fraction);
        update();
        return;
    }
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(clamped(fraction));
    m_slide->start();
}

qreal ScanBar::targetWidth() const
{
    // Reads m_fraction rather than m_shown, so during a slide it gives the slide's end.
    return width() * clamped(m_fraction);
}

bool ScanBar::shimmering() const
{
    return m_shimmer->state() == QAbstractAnimation::Running;
}

QSize ScanBar::sizeHint() const
{
    // Only the width of 90 is a hint; the height is the fixed one set in the constructor.
    return {90, height()};
}

void ScanBar::showEvent(QShowEvent *)
{
    // Each showing starts the pulse from its 0.7 end.
    m_phase = 0;
    m_shimmer->start();
}

void ScanBar::hideEvent(QHideEvent *)
{
    m_shimmer->stop();
    m_phase = 0;
}

void ScanBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), height());
    p.fillPath(RoundedShape::capsule(track), Palette::white(0.15));

    // Drawn at m_shown, the sliding length, not at the target.
    const QRectF bar(0, 0, width() * m_shown, height());
    const QPainterPath shape = RoundedShape::capsule(bar);
    p.fillPath(shape, Palette::white(0.92));
    // Clipped to the bar, so the highlight never spills past the bar's rounded ends.
    p.setClipPath(shape);
    // Linear from 0.7 at phase 0 to 0.15 at phase 1; phase 0.5 gives 0.425.
    const qreal opacity = 0.7 + (0.15 - 0.7) * m_phase;
    // Flush with the bar's right end. On a bar shorter than 26 px it starts left of 0, and the
    // clip trims it.
    const QRectF highlight(bar.right() - kHighlightWidth, 0, kHighlightWidth, height());
    p.fillPath(RoundedShape::capsule(highlight), Palette::white(opacity));
}

// ---- ScanProgress ----------------------------------------------------------------------------

namespace {
// Fixed outer width of the box; it is also the basis of the still-running text's width.
constexpr int kBoxWidth = 520;
constexpr int kPadding = 14;
}

ScanProgress::ScanProgress(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_tick(new QTimer(this))
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"scanProgress"_s);
    setFixedWidth(kBoxWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(9);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new Spinner(14, this));
    m_elapsed = textLabel(Fonts::system(13, QFont::DemiBold), 1.0, this);
    m_elapsed->setObjectName(u"scanElapsed"_s);
    row->addWidget(m_elapsed);
    row->addStretch(1);
    m_percent = textLabel(Fonts::system(13, QFont::DemiBold), 1.0, this);
    m_percent->setObjectName(u"scanPercent"_s);
    row->addWidget(m_percent);
    column->addLayout(row);

    // The bar starts at the current fraction, so its first frame needs no slide.
    m_bar = new ScanBar(m_state.scanFraction(), 7, this);
    column->addWidget(m_bar);

    m_stillRunning = textLabel(Fonts::system(11.5, QFont::Normal), 0.65, this);
    m_stillRunning->setObjectName(u"scanStillRunning"_s);
    m_stillRunning->setWordWrap(true);
    column->addWidget(m_stillRunning);

    // Each tick rewrites only the elapsed label; everything else changes through refresh().
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &ScanProgress::updateElapsed);
    connect(&m_state, &AppState::scanProgressChanged, this, [this] { m_refresh.request(); });
    connect(&m_state, &AppState::scanningChanged, this, [this] { m_refresh.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });
    // The widget is not yet visible here, so updateTicking leaves the timer stopped, and showEvent
    // starts it if a scan is running.
    refresh();
}

bool ScanProgress::ticking() const
{
    return m_tick->isActive();
}

void ScanProgress::refresh()
{
    updateElapsed();
    m_percent->setText(Tr::text(ScanText::percent(m_state.scanFraction())));
    m_bar->setFraction(m_state.scanFraction());
    const QString line = ScanText::stillRunning(m_state.scanPending());
    // A hidden label takes no room in the column, so an empty pending list leaves no gap.
    m_stillRunning->setVisible(!line.isEmpty());
    // Width is the box less both paddings (520 − 28 = 492 px), and the text is cut to two lines.
    m_stillRunning->setText(firstLines(line, m_stillRunning->font(), kBoxWidth - 2 * kPadding, 2));
    // Checked on every refresh because scanningChanged arrives here, so the timer stops when the
    // scan ends.
    updateTicking();
}

void ScanProgress::updateElapsed()
{
    const qint64 seconds = ScanText::elapsedSeconds(m_state.scanStart(), Clock::now());
    m_elapsed->setText(Tr::text(ScanText::elapsed(m_state.scanDone(), m_state.scanTotal(), seconds)));
}

void ScanProgress::updateTicking()
{
    const bool run = isVisible() && m_state.scanning();
    // start() on an active QTimer would restart it, so it is skipped to keep the one-second
    // rhythm.
    if (run && !m_tick->isActive())
        m_tick->start();
    else if (!run)
        m_tick->stop();
}

void ScanProgress::showEvent(QShowEvent *)
{
    // No ticks arrived while the box was hidden, so the elapsed time is brought up to date at
    // once.
    updateElapsed();
    updateTicking();
}

void ScanProgress::hideEvent(QHideEvent *)
{
    m_tick->stop();
}

void ScanProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px stroke lies on pixel centres and is not cut at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = RoundedShape::rect(box, 14);
    p.fillPath(shape, Palette::white(0.1));
    p.strokePath(shape, QPen(Palette::white(0.12), 1));
}

// ---- ScanPill --------------------------------------------------------------------------------

ScanPill::ScanPill(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"scanPill"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(new Spinner(13, this));
    m_text = textLabel(Fonts::system(12, QFont::DemiBold), 1.0, this);
    m_text->setObjectName(u"scanPillText"_s);
    row->addWidget(m_text);
    m_bar = new ScanBar(m_state.scanFraction(), 5, this);
    // Fixed width, so only the text changes the pill's width.
    m_bar->setFixedWidth(90);
    row->addWidget(m_bar);

    // Unlike ScanProgress, there is no scanningChanged connection and no timer; the pill shows
    // counts only.
    connect(&m_state, &AppState::scanProgressChanged, this, [this] { m_refresh.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });
    refresh();
}

QString ScanPill::text() const
{
    return m_text->text();
}

void ScanPill::refresh()
{
    m_text->setText(Tr::text(ScanText::pill(m_state.scanDone(), m_state.scanTotal())));
    m_bar->setFraction(m_state.scanFraction());
    // Resizes the pill to its layout's hint, so a longer count such as "Scanning 10/12" after
    // "Scanning 9/12" still fits.
    adjustSize();
}

void ScanPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = RoundedShape::capsule(box);
    p.fillPath(shape, Palette::black(0.35));
    p.strokePath(shape, QPen(Palette::white(0.15), 1));
}
