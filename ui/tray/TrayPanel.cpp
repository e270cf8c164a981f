/*
 * Owns the tray icon, its context menu and a popup frame holding the tray content. The frame is
 * built even without a tray; with one, a Trigger activation of the icon toggles the frame, and the
 * menu's open and quit actions retitle themselves on a language change. togglePanel sizes, places,
 * shows and activates the frame; placePanel anchors it on the icon's geometry, or on the pointer,
 * and keeps it 6 pixels inside the screen's available area. The destructor deletes the frame and
 * the menu.
 */
#include "ui/tray/TrayPanel.h"

#include "engine/Lang.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The panel's window: a dark rounded card that closes when the pointer clicks elsewhere.
class PanelFrame final : public QWidget
{
public:
    PanelFrame()
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setObjectName(u"trayPanel"_s);
        // The corners outside the rounded path stay see-through.
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1-pixel stroke inside the widget.
        const QPainterPath shape = RoundedShape::rect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
        p.fillPath(shape, Palette::sheet);
        p.strokePath(shape, QPen(Palette::white(0.12), 1));
    }
};

}

TrayPanel::TrayPanel(const PageEnv &env, std::function<void()> openWindow, bool available, QObject *parent)
    : QObject(parent)
    , m_env(env)
    , m_openWindow(std::move(openWindow))
{
    auto *frame = new PanelFrame;
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel's own buttons hide it before they act, as a menu would.
    layout->addWidget(Pages::trayContent(m_env, [this] {
        // The panel hides before the window opens, as a menu would.
        hidePanel();
        if (m_openWindow)
            m_openWindow();
    }, frame));
    m_panel = frame;

    // Without a tray, m_icon stays null and hasIcon() is false; the frame still exists.
    if (!available)
        return;
    m_icon = new QSystemTrayIcon(Icons::icon(u"sparkles"_s, Palette::text, 22), this);
    m_icon->setObjectName(u"trayIcon"_s);
    // Some desktops only ever show the menu; it offers the two ways out of the panel.
    m_menu = new QMenu;
    QAction *open = m_menu->addAction(QString());
    QAction *quit = m_menu->addAction(QString());
    auto retitle = [open, quit] {
        open->setText(Tr::text(u"Buka Tidra"_s));
        quit->setText(Tr::text(u"Keluar"_s));
    };
    retitle();
    // With the menu as context, the connection ends when the menu is deleted.
    connect(&Lang::shared(), &Lang::codeChanged, m_menu, retitle);
    connect(open, &QAction::triggered, this, [this] {
        if (m_openWindow)
            m_openWindow();
    });
    // Queued, so the menu action returns before the quit begins.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            togglePanel();
    });
    m_icon->show();
}

TrayPanel::~TrayPanel()
{
    // The frame has no parent; through the QPointer, a frame that is already gone gives null, and
    // deleting null does nothing.
    delete m_panel.data();
    delete m_menu;
}

void TrayPanel::togglePanel()
{
    if (!m_panel)
        return;
    if (m_panel->isVisible()) {
        hidePanel();
        return;
    }
    // Placement reads the frame's size, so it is sized first.
    m_panel->adjustSize();
    placePanel();
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void TrayPanel::hidePanel()
{
    if (m_panel)
        m_panel->hide();
}

void TrayPanel::placePanel()
{
    const QRect iconRect = m_icon ? m_icon->geometry() : QRect();
    // An invalid icon geometry falls back to the pointer position.
    const QPoint anchor = iconRect.isValid() ? iconRect.center() : QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the area is just the panel's own size at the origin.
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), m_panel->size());
    const QSize size = m_panel->size();
    // Under the icon when it sits at the top of the screen, above it otherwise.
    const bool top = anchor.y() < area.center().y();
    // With left 0, right 1919, width 330 and an anchor at x 1900, centring gives 1735, clamped to
    // 1919 - 330 - 6 = 1583.
    const int x = qBound(area.left() + 6, anchor.x() - size.width() / 2, area.right() - size.width() - 6);
    const int y = top ? qMax(area.top() + 6, (iconRect.isValid() ? iconRect.bottom() : anchor.y()) + 6)
                      : qMin(area.bottom() - size.height() - 6, (iconRect.isValid() ? iconRect.top() : anchor.y()) - size.height() - 6);
    m_panel->move(x, y);
}
