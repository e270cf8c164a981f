#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QString;
class QWidget;

// The plain-text lines every page draws on its dark background: one font, white at an opacity
// (or a status colour), shown as plain text whatever it holds (names and paths included).

/// A line in white at `opacity`; its text is set by the caller, already through Tr::text.
QLabel *textLabel(const QFont &font, qreal opacity, QWidget *parent);
/// A line in `color` (opacity included), for the rare line that is not white.
QLabel *textLabel(const QFont &font, const QColor &color, QWidget *parent);
/// A line showing the fixed Malay text `malay`, translated now and again at every change of
/// the interface language.
QLabel *textLabel(const QString &malay, const QFont &font, qreal opacity, QWidget *parent);
