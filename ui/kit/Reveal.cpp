/*
 * Asks Opener::reveal to show path selected in the file manager; its callback builds a warning box
 * over the caller's window. The window is held through a QPointer, so one closed before the
 * callback runs shows nothing.
 */
#include "ui/kit/Reveal.h"

#include "platform/Opener.h"
#include "ui/kit/Tr.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

void showInFileManager(QWidget *from, const QString &path)
{
    QPointer<QWidget> window = from ? from->window() : nullptr;
    Opener::reveal(path, [window, path] {
        if (!window)
            return;
        // The platform shows alert titles as given, so the title is translated here.
        const QString title = Tr::text(u"Tak dapat buka pengurus fail"_s);
        // With the window as parent, open() shows the box window-modal and returns at once.
        auto *alert = new QMessageBox(window);
        alert->setObjectName(u"revealFailed"_s);
        alert->setIcon(QMessageBox::Warning);
        alert->setWindowTitle(title);
        alert->setText(title);
        alert->setInformativeText(Tr::text(u"Tiada pengurus fail yang dapat tunjuk "_s + path + u'.'));
        alert->addButton(Tr::text(u"OK"_s), QMessageBox::AcceptRole);
        // finished fires however the box is closed, so it is deleted through the event loop in
        // every case.
        QObject::connect(alert, &QMessageBox::finished, alert, &QObject::deleteLater);
        alert->open();
    });
}
