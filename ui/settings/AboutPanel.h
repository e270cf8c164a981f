#pragma once

class Panel;
class QWidget;

/// The settings page's About card: the application's icon, name, version and line, then who
/// makes it and where to reach them (links open through the desktop), and the notice line.
Panel *aboutPanel(QWidget *parent);
