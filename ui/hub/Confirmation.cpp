#include "ui/hub/Confirmation.h"

#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// A message up to this wide stays on one line; a longer one wraps at about this width.
constexpr int kTextWidth = 420;

// Where the lines of `text` laid out `width` wide first end inside a word (a name such as
// "webapp-clean-pushed" breaks at its hyphens): the width that keeps that word whole, or `width`
// when every line ends at a space.
int widthKeepingWords(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int need = width;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const qsizetype end = line.textStart() + line.textLength();
        if (end <= 0 || end >= text.size() || text.at(end - 1).isSpace() || text.at(end).isSpace())
            continue;
        qsizetype wordStart = end, wordEnd = end;
        while (wordStart > line.textStart() && !text.at(wordStart - 1).isSpace())
            --wordStart;
        while (wordEnd < text.size() && !text.at(wordEnd).isSpace())
            ++wordEnd;
        const QFontMetricsF fm(font);
        need = qCeil(std::max(fm.horizontalAdvance(text.mid(wordStart, wordEnd - wordStart)),
                              line.naturalTextWidth() + fm.horizontalAdvance(text.mid(end, wordEnd - end))));
        break;
    }
    layout.endLayout();
    return need;
}

// Qt sizes an alert by its title, so a short title left the message a narrow column that broke
// names mid-word. The message gets the width it needs on one line up to kTextWidth, and more
// where a word of it would break otherwise; only a word wider than the screen allows is broken.
void fitToText(QMessageBox *box)
{
    auto *label = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
    if (!label)
        return;
    const QString text = label->text();
    const QFont font = label->font();
    const QScreen *screen = box->screen();
    const int limit = screen ? std::max(kTextWidth, screen->availableGeometry().width() - 200) : 4 * kTextWidth;
    int width = std::min(qCeil(QFontMetricsF(font).horizontalAdvance(text)) + 1, kTextWidth);
    for (int tries = 0; tries < 8; ++tries) {
        const int need = std::min(widthKeepingWords(text, font, width), limit);
        if (need <= width)
            break;
        width = need;
    }
    label->setFixedWidth(width);
}

}

namespace Confirmation {

QMessageBox *open(QWidget *parent, const QString &title, const QString &message, const QString &action,
                  std::function<void()> run, qsizetype count)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(u"confirmation"_s);
    box->setIcon(QMessageBox::Warning);
    setTitle(box, title);
    box->setInformativeText(Tr::text(message, count));
    fitToText(box);
    QPushButton *cancel = box->addButton(Tr::text(u"Batal"_s), QMessageBox::RejectRole);
    cancel->setObjectName(u"cancel"_s);
    QPushButton *confirm = box->addButton(Tr::text(action), QMessageBox::DestructiveRole);
    confirm->setObjectName(u"confirm"_s);
    // Return must not remove anything by accident: the safe answer is the default.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, box, [box, confirm, run = std::move(run)] {
        const bool confirmed = box->clickedButton() == confirm;
        box->deleteLater();
        if (confirmed && run)
            run();
    });
    box->open();
    return box;
}

void setMessage(QMessageBox *box, const QString &message, qsizetype count)
{
    const QString shown = Tr::text(message, count);
    if (box->informativeText() == shown)
        return;
    box->setInformativeText(shown);
    fitToText(box);
}

void setTitle(QMessageBox *box, const QString &title)
{
    const QString shown = Tr::text(title);
    box->setWindowTitle(shown);
    box->setText(shown);
}

}
