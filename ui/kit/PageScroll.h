#pragma once

class QScrollArea;
class QWidget;

/// The vertical scroll area of a page's body: no frame, no background of its own, the thin
/// scroll bar, never scrolling sideways; `content` takes its width and scrolls up and down.
QScrollArea *pageScroll(QWidget *content, QWidget *parent);
