#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

/// Texts of the views: every literal is Malay and is shown through here, which gives the English
/// text while the interface language is English. Composed texts (with counts, sizes, names)
/// are passed whole, so the table's "{1}" patterns can match them.
namespace Tr {

/// `malay` as the interface shows it now.
QString text(const QString &malay);
/// The same, said of `count` things (English has plurals Malay does not show).
QString text(const QString &malay, qsizetype count);
/// Texts joined one per line (a removal's outcome, a clean-up's errors), each line translated on
/// its own: a pattern's placeholder would otherwise take in the lines before it.
QString lines(const QString &malay);
/// A tooltip: the same lookup, read when the tooltip is set.
QString help(const QString &malay);

/// Plain widgets whose Malay text follows the interface language by themselves.
QLabel *label(const QString &malay, QWidget *parent = nullptr);
QPushButton *button(const QString &malay, QWidget *parent = nullptr);
/// Keeps `widget`'s tooltip the translation of `malay` from now on.
void setHelp(QWidget *widget, const QString &malay);

}
