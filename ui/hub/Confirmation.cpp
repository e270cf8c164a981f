#include "ui/hub/Confirmation.h"

#include "ui/kit/Tr.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace Confirmation {

QMessageBox *open(QWidget *parent, const QString &title, const QString &message, const QString &action,
                  std::function<void()> run)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(u"confirmation"_s);
    box->setIcon(QMessageBox::Warning);
    setTitle(box, title);
    box->setInformativeText(Tr::text(message));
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

void setTitle(QMessageBox *box, const QString &title)
{
    const QString shown = Tr::text(title);
    box->setWindowTitle(shown);
    box->setText(shown);
}

}
