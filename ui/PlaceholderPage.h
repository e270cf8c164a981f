#pragma once

#include "app/PendingClean.h"
#include "ui/Coalesced.h"
#include "ui/Pages.h"

#include <QAbstractButton>
#include <QDialog>
#include <QWidget>

#include <functional>

class PillButton;
class QCheckBox;
class QLabel;
class QPushButton;
class ScanProgress;
class SectionHeader;

// Stand-ins for the views that arrive later: each shows its section's title so that the window
// can be navigated and used end to end, and each is replaced by its real view in Pages.cpp.

/// A section's page header, with the overview's scan and clean buttons and a category's Clean
/// button so a clean-up can be started.
class PlaceholderPage final : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(const PageEnv &env, const Selection &selection, QWidget *parent = nullptr);

    const Selection &selection() const { return m_selection; }
    /// The section's title, a Malay source.
    QString title() const;

public slots:
    void refresh();

private:
    PageEnv m_env;
    Selection m_selection;
    SectionHeader *m_header;
    PillButton *m_scan = nullptr;
    PillButton *m_clean = nullptr;
    QLabel *m_count = nullptr;
    ScanProgress *m_progress = nullptr;
    Coalesced m_refresh;
};

/// One entry of the stand-in sidebar: an icon tile and a title over a highlight.
class NavRow final : public QAbstractButton
{
    Q_OBJECT
public:
    NavRow(const QString &icon, const QString &title, QWidget *parent = nullptr);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    QString m_title;
    bool m_selected = false;
    bool m_hover = false;
};

/// The left column: a row per section and per category, and the disk figures.
class PlaceholderSidebar final : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderSidebar(const PageEnv &env, QWidget *parent = nullptr);

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NavRow *addRow(const QString &icon, const QString &title, const Selection &target, QWidget *parent);

    PageEnv m_env;
    QList<QPair<Selection, NavRow *>> m_rows;
    QLabel *m_free;
    QLabel *m_total;
    QWidget *m_diskBar;
    Coalesced m_refresh;
};

/// The confirmation of a clean-up in its plainest form: what, how much, Trash or not.
class PlaceholderCleanSheet final : public QDialog
{
    Q_OBJECT
public:
    PlaceholderCleanSheet(AppState &state, const PendingClean &pending, bool toTrash, QWidget *parent = nullptr);

    bool toTrash() const;

private:
    void confirm();
    void retitle();

    AppState &m_state;
    PendingClean m_pending;
    QCheckBox *m_trash;
    QPushButton *m_confirm;
};

/// The tray panel's content until the status panel arrives: the name and two buttons.
class PlaceholderTrayContent final : public QWidget
{
    Q_OBJECT
public:
    PlaceholderTrayContent(const PageEnv &env, std::function<void()> openWindow, QWidget *parent = nullptr);
};
