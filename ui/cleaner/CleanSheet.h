#pragma once

#include "app/PendingClean.h"
#include "ui/kit/Coalesced.h"

#include <QDialog>

class AppState;
class PillButton;
class QAbstractButton;
class QLabel;
class QListView;

/// Asks the user to confirm a clean-up: every item that will go, grouped by category, with how
/// each is removed, its safety and size, and the choice between the Trash and deleting for good.
/// A top-level dialog opened with open(). Return confirms (never cancels), Escape cancels.
/// Confirming stores the Trash choice and starts the clean-up of exactly the items shown;
/// cancelling stores nothing. It closes by itself when the state drops the clean-up.
class CleanSheet final : public QDialog
{
    Q_OBJECT
public:
    CleanSheet(AppState &state, PendingClean pending, bool trashFirst, QWidget *parent = nullptr);

    const PendingClean &pending() const { return m_pending; }
    bool toTrash() const { return m_toTrash; }
    void setToTrash(bool toTrash);
    /// Whether confirming would start the clean-up now (not while a scan or clean-up runs).
    bool canConfirm() const;

public slots:
    /// Stores the Trash choice and starts the clean-up; nothing while it cannot start.
    void confirm();
    /// Drops the clean-up without storing anything.
    void reject() override;
    /// State -> widgets. Idempotent.
    void refresh();
    void retranslate();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool isCurrent() const;
    void scheduleRefresh();

    AppState &m_state;
    const PendingClean m_pending;
    bool m_toTrash;
    Coalesced m_refresh{this, [this] { refresh(); }};

    QLabel *m_title;
    QLabel *m_subtitle;
    QListView *m_list;
    QAbstractButton *m_switch;
    QLabel *m_switchTitle;
    QLabel *m_switchNote;
    PillButton *m_cancel;
    QLabel *m_blocked;
    PillButton *m_confirm;
};
