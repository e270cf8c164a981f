/*
 * Builds a small capsule holding a spinner, a "Scanning done/total" label and a 90-pixel ScanBar,
 * all fed from AppState. Progress and language signals go through m_refresh instead of calling
 * refresh directly. refresh rewrites the label, moves the bar and resizes the pill to fit the new
 * text. The capsule background is painted by the widget behind its children.
 */
#include "ui/cleaner/ScanPill.h"

#include "app/AppState.h"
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

using namespace Qt::Literals::StringLiterals;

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
    row->addWidget(new Spinner(Spinner::Small, 13, this));
    m_text = textLabel(Fonts::system(12, QFont::DemiBold), 1.0, this);
    m_text->setObjectName(u"scanPillText"_s);
    row->addWidget(m_text);
    m_bar = new ScanBar(m_state.scanFraction(), 5, this);
    m_bar->setFixedWidth(90);
    row->addWidget(m_bar);

    // The request goes through m_refresh, not straight to refresh.
    connect(&m_state, &AppState::scanProgressChanged, this, [this] { m_refresh.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });
    // Fills the label and bar before any signal arrives.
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
    // With a fixed size policy the pill does not stretch; adjustSize lets its width follow the
    // text, for example "Scanning 9/10" against "Scanning 10/10".
    adjustSize();
}

void ScanPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = RoundedShape::capsule(box);
    p.fillPath(shape, Palette::black(0.35));
    p.strokePath(shape, QPen(Palette::white(0.15), 1));
}
