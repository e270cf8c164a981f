#pragma once

#include "ui/Pages.h"
#include "ui/kit/Coalesced.h"

#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>

class CleaningOverlay;
class ScanPill;
class ThemedBackground;

/// The main window's shell: the themed background, the sidebar, a 1-point divider and the page
/// of AppState::selection; the scan pill while a scan runs away from the overview, the cleaning
/// overlay while a clean-up runs, the clean confirmation while one is pending and the error
/// alert after a clean-up with errors.
///
/// Everything is drawn from the state after the whole main-thread step, through one queued
/// refresh. Pages and the content are replaced later too (a new page on a change of selection,
/// all new content on a change of language), never inside a signal of the widget that goes.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 272;
    static constexpr QSize minimumContent {1100, 780};
    static constexpr QSize defaultSize {1240, 840};

    explicit MainWindow(const PageEnv &env, QWidget *parent = nullptr);
    ~MainWindow() override;

    /// The page on show now.
    QWidget *page() const { return m_page; }
    /// The sidebar on show now.
    QWidget *sidebar() const { return m_sidebar; }
    ThemedBackground *background() const { return m_background; }
    /// The clean confirmation while it is open.
    QDialog *cleanSheet() const { return m_sheet; }
    /// The clean-up's outcome alert (errors, items already gone) while it is open.
    QMessageBox *errorAlert() const { return m_alert; }
    /// The alert's message: the first five `errors`, then the first five `gone`, one per line,
    /// each list followed by a line that counts what it leaves out.
    static QString errorMessage(const QStringList &errors, const QStringList &gone = {});

signals:
    /// The window's content came on screen: at start and each time the window is opened again.
    void contentShown();

public slots:
    /// Brings the shell in line with the state (queued; several calls in one step run once).
    void scheduleRefresh() { m_refresh.request(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addKeys();
    void buildContent();
    void refresh();
    void showPage();
    void placeOverlays();
    void presentSheet();
    void closeSheet();
    void presentAlert();
    void closeAlert();

    PageEnv m_env;
    ThemedBackground *m_background;
    QWidget *m_content = nullptr;
    QWidget *m_sidebarSlot = nullptr;
    QWidget *m_sidebar = nullptr;
    QWidget *m_pageSlot = nullptr;
    QWidget *m_page = nullptr;
    Selection m_pageFor;
    ScanPill *m_pill = nullptr;
    CleaningOverlay *m_overlay = nullptr;
    QPointer<QDialog> m_sheet;
    QUuid m_sheetFor;
    QPointer<QMessageBox> m_alert;
    bool m_reopened = false;
    Coalesced m_refresh;
    Coalesced m_rebuild;
};
