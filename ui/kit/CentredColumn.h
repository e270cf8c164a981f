#pragma once

class QVBoxLayout;
class QWidget;

/// Lays out `page`, a page of the content area, as a column in its middle: its items `spacing`
/// apart, 32 in from the left and right, with equal room above and below. Returns the column;
/// add the items with Qt::AlignHCenter to centre them sideways too.
QVBoxLayout *centredColumn(QWidget *page, int spacing);
