/*
 * A fixed-width search field: a magnifier glyph, a frameless transparent QLineEdit and a clear
 * button in a row, over a rounded translucent tile the widget paints itself. Only typing and the
 * clear button emit textEdited, since QLineEdit::setText never emits it, so text set in code does
 * not feed back to listeners. The placeholder is a Malay source, translated again whenever the
 * language changes.
 */
#include "ui/kit/SearchBox.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyph.h"
#include "ui/kit/GlyphButton.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kWidth = 230, kPadX = 10, kPadY = 7, kSpacing = 6;
constexpr qreal kIconSize = 12, kIconOpacity = 0.6, kRadius = 9;
}

SearchBox::SearchBox(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_placeholder(placeholder)
    , m_field(new QLineEdit(this))
    , m_clear(new GlyphButton(u"xmark.circle.fill"_s, kIconSize, kIconOpacity, this))
{
    setFixedWidth(kWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadX, kPadY, kPadX, kPadY);
    row->setSpacing(kSpacing);
    row->addWidget(new Glyph(u"magnifyingglass"_s, kIconSize, kIconOpacity, this));

    m_field->setObjectName(u"search"_s);
    m_field->setFrame(false);
    m_field->setFont(Fonts::system(13));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = m_field->palette();
    // A transparent base lets the box's own painted tile show behind the text.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Palette::text);
    pal.setColor(QPalette::PlaceholderText, Palette::white(0.45));
    m_field->setPalette(pal);
    row->addWidget(m_field, 1);

    m_clear->setObjectName(u"clearSearch"_s);
    m_clear->hide();
    row->addWidget(m_clear);

    // textChanged fires for setText as well as typing, so the clear button also follows text set
    // in code.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { m_clear->setVisible(!text.isEmpty()); });
    connect(m_field, &QLineEdit::textEdited, this, &SearchBox::textEdited);
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_field->clear();
        // QLineEdit::clear does not emit textEdited, so the empty text is emitted here by hand.
        emit textEdited(QString());
    });
    connect(&Lang::shared(), &Lang::codeChanged, this, &SearchBox::retranslate);
    // Called once here so the placeholder is set before any language change.
    retranslate();
}

QString SearchBox::text() const
{
    return m_field->text();
}

void SearchBox::setText(const QString &text)
{
    // Comparing first avoids resetting the cursor and emitting textChanged when the text is
    // already the same.
    if (m_field->text() != text)
        m_field->setText(text);
}

void SearchBox::retranslate()
{
    m_field->setPlaceholderText(Tr::text(m_placeholder));
}

void SearchBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(RoundedShape::rect(rect(), kRadius), Palette::white(0.1));
}
