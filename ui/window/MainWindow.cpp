#include "ui/window/MainWindow.h"

#include "app/AppState.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "ui/Sections.h"
#include "ui/cleaner/CleaningOverlay.h"
#include "ui/cleaner/ScanPill.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Tr.h"
#include "ui/window/ThemedBackground.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kPillTop = 14, kPillRight = 22;
constexpr qsizetype kErrorsShown = 5;

QWidget *slot(const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return w;
}
}

MainWindow::MainWindow(const PageEnv &env, QWidget *parent)
    : QMainWindow(parent)
    , m_env(env)
    , m_background(new ThemedBackground(this))
    , m_refresh(this, [this] { refresh(); })
    , m_rebuild(this, [this] {
        buildContent();
        refresh();
    })
{
    setObjectName(u"mainWindow"_s);
    setWindowTitle(u"Tidra"_s);
    setMinimumSize(minimumContent);
    resize(defaultSize);

    m_background->setObjectName(u"background"_s);
    auto *stack = new QVBoxLayout(m_background);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    setCentralWidget(m_background);
    m_background->setTheme(Sections::current(m_env.state), false);

    AppState &state = m_env.state;
    for (auto changed : {&AppState::selectionChanged, &AppState::scanningChanged, &AppState::cleaningChanged,
                         &AppState::pendingChanged, &AppState::errorsChanged})
        connect(&state, changed, this, &MainWindow::scheduleRefresh);
    // The whole content is rebuilt in the new language, so every page starts over from its
    // starting values; the sheet and the alert stay as they are.
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_rebuild.request(); });

    addKeys();
    buildContent();
    refresh();
}

MainWindow::~MainWindow() = default;

// The keys a desktop expects of a window. They belong to the window, not its content, so they
// work while the cleaning overlay holds the keyboard: quitting then waits for the clean-up as it
// does from the tray (the application holds back the quit it asks for), and closing does what
// the close button does.
void MainWindow::addKeys()
{
    auto *quit = new QAction(this);
    quit->setObjectName(u"quitAction"_s);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    addAction(quit);

    auto *close = new QAction(this);
    close->setObjectName(u"closeAction"_s);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close, Qt::QueuedConnection);
    addAction(close);
}

QString MainWindow::errorMessage(const QStringList &errors, const QStringList &gone)
{
    // A list cut short says how much of it is not shown.
    auto firstOf = [](const QStringList &lines, const QString &more) {
        QStringList shown = lines.mid(0, kErrorsShown);
        if (lines.size() > kErrorsShown)
            shown.append(u"dan "_s + QString::number(lines.size() - kErrorsShown) + more);
        return shown;
    };
    return (firstOf(errors, u" item lagi tak dapat di-clean"_s) + firstOf(gone, u" item lagi sudah tiada"_s)).join(u'\n');
}

void MainWindow::buildContent()
{
    if (QWidget *old = m_content) {
        old->hide();
        m_background->layout()->removeWidget(old);
        old->deleteLater();
    }
    m_content = new QWidget(m_background);
    m_content->setObjectName(u"content"_s);
    m_content->installEventFilter(this);

    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebarSlot = slot(u"sidebarSlot"_s, m_content);
    m_sidebarSlot->setFixedWidth(sidebarWidth);
    m_sidebar = Pages::sidebar(m_env, m_sidebarSlot);
    m_sidebarSlot->layout()->addWidget(m_sidebar);
    row->addWidget(m_sidebarSlot);

    auto *divider = new QWidget(m_content);
    divider->setObjectName(u"divider"_s);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, Palette::white(0.08));
    divider->setPalette(pal);
    row->addWidget(divider);

    m_pageSlot = slot(u"pageSlot"_s, m_content);
    row->addWidget(m_pageSlot, 1);
    m_page = nullptr;
    showPage();

    // Floating layers, above the row, placed by hand.
    m_pill = new ScanPill(m_env.state, m_content);
    m_pill->hide();
    m_pill->installEventFilter(this);   // its text grows with the counts; keep it in the corner
    m_overlay = new CleaningOverlay(m_env.state, m_content);
    m_overlay->hide();

    m_background->layout()->addWidget(m_content);
    // A layout shows a widget added to a visible parent only on a later turn; show it with the
    // rest of this step instead.
    m_content->show();
}

void MainWindow::showPage()
{
    const Selection selection = m_env.state.selection();
    if (m_page && selection == m_pageFor)
        return;
    QWidget *old = m_page;
    m_page = Sections::page(selection, m_env, m_pageSlot);
    m_pageFor = selection;
    m_pageSlot->layout()->addWidget(m_page);
    m_page->show();
    if (old) {
        // The old page may be the sender of the change that brought us here: let it finish first.
        old->hide();
        m_pageSlot->layout()->removeWidget(old);
        old->deleteLater();
    }
}

void MainWindow::refresh()
{
    const AppState &state = m_env.state;
    m_background->setTheme(Sections::current(state));
    showPage();

    m_pill->setVisible(state.scanning() && state.selection().kind != Selection::Overview);
    m_overlay->setVisible(state.cleaning());
    placeOverlays();

    // Sheets and alerts wait until the window is on screen.
    if (!isVisible())
        return;
    const std::optional<PendingClean> &pending = state.pending();
    if (pending && (!m_sheet || m_sheetFor != pending->id)) {
        closeSheet();
        presentSheet();
    } else if (!pending) {
        closeSheet();
    }
    if (state.showErrors() && !m_alert)
        presentAlert();
    else if (!state.showErrors())
        closeAlert();
}

void MainWindow::placeOverlays()
{
    if (m_pill->isVisible()) {
        m_pill->move(m_content->width() - m_pill->width() - kPillRight, kPillTop);
        m_pill->raise();
    }
    if (m_overlay->isVisible()) {
        m_overlay->setGeometry(m_content->rect());
        m_overlay->raise();
    }
}

void MainWindow::presentSheet()
{
    const PendingClean pending = *m_env.state.pending();
    QDialog *sheet = Pages::cleanSheet(m_env, pending, Prefs::get(Prefs::trashFirst), this);
    m_sheet = sheet;
    m_sheetFor = pending.id;
    // However it closes, the pending clean-up it was opened for is dropped.
    connect(sheet, &QDialog::finished, this, [this, sheet, id = pending.id] {
        if (m_sheet == sheet)
            m_sheet = nullptr;
        sheet->deleteLater();
        if (m_env.state.pending() && m_env.state.pending()->id == id)
            m_env.state.clearPending();
    });
    sheet->open();
}

void MainWindow::closeSheet()
{
    if (!m_sheet)
        return;
    QDialog *sheet = m_sheet;
    m_sheet = nullptr;
    disconnect(sheet, nullptr, this, nullptr);
    sheet->hide();
    sheet->deleteLater();
}

void MainWindow::presentAlert()
{
    // The platform shows alert titles as given, so the title is translated here. Items that were
    // already gone are no failure: alone, they are only told.
    const bool failed = !m_env.state.errors().isEmpty();
    const QString title = Tr::text(failed ? u"Ada item tak dapat di-clean"_s : u"Ada item yang sudah tiada"_s);
    auto *alert = new QMessageBox(this);
    alert->setObjectName(u"errorAlert"_s);
    alert->setIcon(failed ? QMessageBox::Warning : QMessageBox::Information);
    alert->setWindowTitle(title);
    alert->setText(title);
    alert->setInformativeText(Tr::lines(errorMessage(m_env.state.errors(), m_env.state.gone())));
    alert->addButton(Tr::text(u"OK"_s), QMessageBox::AcceptRole);
    m_alert = alert;
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        if (m_alert == alert)
            m_alert = nullptr;
        alert->deleteLater();
        m_env.state.setShowErrors(false);
    });
    alert->open();
}

void MainWindow::closeAlert()
{
    if (!m_alert)
        return;
    QMessageBox *alert = m_alert;
    m_alert = nullptr;
    disconnect(alert, nullptr, this, nullptr);
    alert->hide();
    alert->deleteLater();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())   // brought back from the dock or another desktop: nothing new
        return;
    if (m_reopened) {
        // A window opened again starts with fresh content, as a new window would.
        m_reopened = false;
        m_rebuild.request();
    }
    scheduleRefresh();
    emit contentShown();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing dismisses the sheet and the alert, which clears what they were shown for.
    if (m_sheet)
        m_sheet->reject();
    if (m_alert)
        m_alert->done(0);
    m_reopened = true;
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_content || watched == m_pill) && event->type() == QEvent::Resize)
        placeOverlays();
    return QMainWindow::eventFilter(watched, event);
}
