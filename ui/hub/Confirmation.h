#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

/// The question a page asks before it removes or erases anything: a window-modal alert with the
/// title, the message, "Batal" and one destructive button.
namespace Confirmation {

/// Opens the alert over `parent` with open() and returns it. Texts are Malay sources; the title
/// is translated here because alert titles are shown as given. `run` runs only when the
/// destructive button `action` is pressed; "Batal", Escape or closing the alert runs nothing.
/// The alert deletes itself once closed. Its buttons are named "cancel" and "confirm". `count`
/// is how many things the message speaks of, for English plurals that the Malay does not show.
QMessageBox *open(QWidget *parent, const QString &title, const QString &message, const QString &action,
                  std::function<void()> run, qsizetype count = 1);
/// Replaces an open alert's title (a Malay source).
void setTitle(QMessageBox *box, const QString &title);
/// Replaces an open alert's message (a Malay source, said of `count` things).
void setMessage(QMessageBox *box, const QString &message, qsizetype count = 1);

}
