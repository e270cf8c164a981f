#pragma once

#include "ui/Pages.h"

#include <QWidget>

#include <functional>

/// The tray panel's content until the status panel arrives: the name and two buttons.
class PlaceholderTrayContent final : public QWidget
{
    Q_OBJECT
public:
    PlaceholderTrayContent(const PageEnv &env, std::function<void()> openWindow, QWidget *parent = nullptr);
};
