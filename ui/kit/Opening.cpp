/*
 * Helpers that ask Opener to open a path, folder, address or Docker Desktop and hand any failure
 * to showOpenFailed, which builds a warning box over the caller's window. The terminal and editor
 * openers report failure by their return value; the others pass a callback that holds the window
 * through a QPointer, so a window closed before the answer drops the alert.
 */
#include "ui/kit/Opening.h"

#include "platform/Opener.h"
#include "ui/kit/Tr.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

void showOpenFailed(QWidget *from, const QString &name, const QString &title, const QString &message)
{
    // Without a widget, or a widget without a window, there is nothing to parent the alert to, so
    // the failure shows nothing.
    QWidget *window = from ? from->window() : nullptr;
    if (!window)
        return;
    // The platform shows alert titles as given, so the title is translated here.
    const QString shownTitle = Tr::text(title);
    // With the window as parent, open() shows the box window-modal and returns at once.
    auto *alert = new QMessageBox(window);
    alert->setObjectName(name);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(shownTitle);
    alert->setText(shownTitle);
    alert->setInformativeText(Tr::text(message));
    alert->addButton(Tr::text(u"OK"_s), QMessageBox::AcceptRole);
    // finished fires however the box is closed, so it is deleted through the event loop in every
    // case.
    QObject::connect(alert, &QMessageBox::finished, alert, &QObject::deleteLater);
    alert->open();
}

void showInFileManager(QWidget *from, const QString &path)
{
    // The window is captured rather than from, which may be gone when the callback runs; the
    // QPointer turns null once the window is destroyed.
    QPointer<QWidget> window = from ? from->window() : nullptr;
    Opener::reveal(path, [window, path] {
        if (window)
            showOpenFailed(window, u"revealFailed"_s, u"Tak dapat buka pengurus fail"_s,
                           u"Tiada pengurus fail yang dapat tunjuk "_s + path + u'.');
    });
}

void openTerminal(QWidget *from, const QString &folder)
{
    if (!Opener::terminal(folder))
        showOpenFailed(from, u"terminalFailed"_s, u"Tak dapat buka terminal"_s,
                       u"Tiada terminal yang dapat dibuka di "_s + folder + u'.');
}

void openEditor(QWidget *from, const QString &folder)
{
    if (!Opener::openInEditor(folder))
        showOpenFailed(from, u"editorFailed"_s, u"Tak dapat buka editor"_s,
                       u"Tiada editor yang dapat buka "_s + folder + u'.');
}

void openAddress(QWidget *from, const QString &address)
{
    QPointer<QWidget> window = from ? from->window() : nullptr;
    auto failed = [window, address] {
        if (window)
            showOpenFailed(window, u"browserFailed"_s, u"Tak dapat buka pelayar"_s,
                           u"Tiada pelayar yang dapat buka "_s + address + u'.');
    };
    // failed runs both when url returns false and whenever Opener calls it back, so either kind of
    // failure shows the same alert.
    if (!Opener::url(address, failed))
        failed();
}

void startDocker(QWidget *from)
{
    QPointer<QWidget> window = from ? from->window() : nullptr;
    Opener::dockerDesktop([window] {
        if (window)
            showOpenFailed(window, u"dockerFailed"_s, u"Tak dapat buka Docker"_s,
                           u"Docker Desktop tak dapat dimulakan di komputer ini."_s);
    });
}

QString revealText(const QString &finderText)
{
    // On a Finder platform the caller's wording is used; everywhere else a generic Malay text.
    return Opener::fileManagerIsFinder ? finderText : u"Tunjuk dalam pengurus fail"_s;
}
