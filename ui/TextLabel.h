#pragma once

#include <QFont>

class QLabel;
class QWidget;

/// A plain-text label in white at `opacity` with `font`: the text lines every page draws on its
/// dark background.
QLabel *textLabel(const QFont &font, qreal opacity, QWidget *parent);
