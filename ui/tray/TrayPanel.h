#pragma once

#include "ui/Pages.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QSystemTrayIcon;

/// The status icon ("sparkles", no text) and the frameless panel its click opens. It lives as
/// long as the application, whether the main window is open or not. Where the desktop has no
/// tray, nothing is shown and the main window is the way in.
class TrayPanel final : public QObject
{
    Q_OBJECT
public:
    /// `available` says whether to put an icon in the tray (normally
    /// QSystemTrayIcon::isSystemTrayAvailable()); the panel itself exists either way.
    TrayPanel(const PageEnv &env, std::function<void()> openWindow, bool available, QObject *parent = nullptr);
    ~TrayPanel() override;

    bool hasIcon() const { return m_icon != nullptr; }
    QSystemTrayIcon *icon() const { return m_icon; }
    /// The frameless panel window; its content comes from Pages::trayContent.
    QWidget *panel() const { return m_panel; }

public slots:
    /// Shows the panel under the icon (or the pointer), or hides it when it is showing.
    void togglePanel();
    void hidePanel();

private:
    void placePanel();

    PageEnv m_env;
    std::function<void()> m_openWindow;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<QWidget> m_panel;
};
