/*
 * Lays out a 520-pixel box: a row with a spinner, the elapsed text and the percentage, then a
 * ScanBar, then a wrapped line naming the categories still running. Every text comes from ScanText
 * over AppState. Progress, scanning-state and language signals request a refresh through
 * m_refresh; the refresh redraws everything and then decides whether the one-second timer should
 * run. The timer only rewrites the elapsed text, and show and hide events start and stop it so a
 * box off screen keeps no timer going.
 */
#include "ui/cleaner/ScanProgress.h"

#include "app/AppState.h"
#include "engine/Clock.h"
#include "engine/Lang.h"
#include "ui/cleaner/ScanBar.h"
#include "ui/cleaner/ScanText.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kBoxWidth = 520;
constexpr int kPadding = 14;

// `text` laid out in `width`, cut after `lines` lines with an ellipsis.
QString firstLines(const QString &text, const QFont &font, qreal width, int lines)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    int count = 0;
    // One line more than asked is laid out (count <= lines), which is how overflow is detected:
    // with lines = 2, a third line makes count 3 and the text is cut, while text that fits leaves
    // count at 2.
    for (QTextLine line = layout.createLine(); line.isValid() && count <= lines; line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    if (count <= lines)
        return text;
    // Text before the last kept line is left whole, and everything from that line on is squeezed
    // into one elided line: with 2 lines, the first line stays and the rest ends in "…".
    const qsizetype lastStart = layout.lineAt(lines - 1).textStart();
    return text.left(lastStart) + QFontMetricsF(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
}

}

ScanProgress::ScanProgress(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_tick(new QTimer(this))
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"scanProgress"_s);
    // The fixed width is also the base of the measuring width passed to firstLines in refresh.
    setFixedWidth(kBoxWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(9);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new Spinner(Spinner::Small, this));
    m_elapsed = textLabel(Fonts::system(13, QFont::DemiBold), 1.0, this);
    m_elapsed->setObjectName(u"scanElapsed"_s);
    row->addWidget(m_elapsed);
    row->addStretch(1);
    m_percent = textLabel(Fonts::system(13, QFont::DemiBold), 1.0, this);
    m_percent->setObjectName(u"scanPercent"_s);
    row->addWidget(m_percent);
    column->addLayout(row);

    m_bar = new ScanBar(m_state.scanFraction(), 7, this);
    column->addWidget(m_bar);

    m_stillRunning = textLabel(Fonts::system(11.5, QFont::Normal), 0.65, this);
    m_stillRunning->setObjectName(u"scanStillRunning"_s);
    m_stillRunning->setWordWrap(true);
    column->addWidget(m_stillRunning);

    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &ScanProgress::updateElapsed);
    connect(&m_state, &AppState::scanProgressChanged, this, [this] { m_refresh.request(); });
    connect(&m_state, &AppState::scanningChanged, this, [this] { m_refresh.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });
    refresh();
}

bool ScanProgress::ticking() const
{
    return m_tick->isActive();
}

void ScanProgress::refresh()
{
    // The elapsed text also carries done/total, so a progress change shows at once instead of
    // waiting for the next tick.
    updateElapsed();
    m_percent->setText(Tr::text(ScanText::percent(m_state.scanFraction())));
    m_bar->setFraction(m_state.scanFraction());
    const QString line = ScanText::stillRunning(m_state.scanPending());
    // Hiding the empty label keeps the layout from reserving a blank line once nothing is pending.
    m_stillRunning->setVisible(!line.isEmpty());
    // 520 − 2 × 14 = 492, the box's inner width, so the text is cut at the width the label wraps
    // in.
    m_stillRunning->setText(firstLines(line, m_stillRunning->font(), kBoxWidth - 2 * kPadding, 2));
    updateTicking();
}

void ScanProgress::updateElapsed()
{
    const qint64 seconds = ScanText::elapsedSeconds(m_state.scanStart(), Clock::now());
    m_elapsed->setText(Tr::text(ScanText::elapsed(m_state.scanDone(), m_state.scanTotal(), seconds)));
}

void ScanProgress::updateTicking()
{
    // The timer should run only when the box is visible and a scan is running; after a scan ends,
    // the elapsed text stays at its last value.
    const bool run = isVisible() && m_state.scanning();
    // QTimer::start restarts a running timer, so calling it on every refresh would keep pushing
    // the next tick back; the timer is only started when it is idle.
    if (run && !m_tick->isActive())
        m_tick->start();
    else if (!run)
        m_tick->stop();
}

void ScanProgress::showEvent(QShowEvent *)
{
    // Replaces the seconds left over from before the box was hidden, then resumes ticking only if
    // a scan still runs.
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
    // The half-pixel inset puts the 1-pixel outline on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = RoundedShape::rect(box, 14);
    p.fillPath(shape, Palette::white(0.1));
    p.strokePath(shape, QPen(Palette::white(0.12), 1));
}
