#pragma once

class QString;
class QWidget;

/// What a hub page shows under its header in place of its list: the first load still running,
/// or a line saying there is nothing to list. Both are centred in the space they are given.
namespace PageStates {

/// A large spinner over the fixed Malay text `malay`.
QWidget *loading(const QString &malay, QWidget *parent);
/// The fixed Malay text `malay` alone, wrapped when the page is narrow.
QWidget *notice(const QString &malay, QWidget *parent);

}
