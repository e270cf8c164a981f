#pragma once

#include "hub/HubRecords.h"
#include "ui/hub/WorktreeFilter.h"
#include "ui/kit/Coalesced.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class ClampedText;
class FilterChip;
class HubState;
class IconButton;
class PickerButton;
class PillButton;
class QMessageBox;
class QStackedWidget;
class QVBoxLayout;
class SectionHeader;
class WorktreeRow;

/// Every linked git worktree the hub has found, with its status, size and age: filtered by status
/// and repository, opened in a terminal, an editor or the file manager, removed one at a time or
/// all merged ones at once (branches stay), or marked never to be touched. The page owns only its
/// filter, its repository choice and the open confirmation; the list, its loading and the removal
/// belong to the hub state.
class WorktreesPage final : public QWidget
{
    Q_OBJECT
public:
    explicit WorktreesPage(HubState &hub, QWidget *parent = nullptr, WTFilter filter = WTFilter::All,
                           const QString &repo = WorktreeFilter::allRepos.toString());

    WTFilter filter() const { return m_filter; }
    QString repo() const { return m_repo; }
    /// The rows listed and the bulk set, as of the last refresh.
    const QList<WorktreeInfo> &shown() const { return m_shown; }
    const QList<WorktreeInfo> &bulk() const { return m_bulk; }
    /// The open confirmation, if any.
    QMessageBox *confirmation() const;

public slots:
    /// Hub state and page state -> widgets. Idempotent; runs queued once per burst of changes.
    void refresh();

private:
    QWidget *buildFilterBar();
    QWidget *buildContent();
    QWidget *buildBottomBar();
    void connectState();
    void syncRows();
    void setFilter(WTFilter filter);
    void setRepo(const QString &repo);
    void askRemoveOne(const WorktreeInfo &wt);
    void askRemoveBulk();
    void forgetWhenAnswered();
    void exclude(const QString &path);
    QString bulkConfirmTitle() const;
    QString bulkConfirmMessage() const;

    HubState &m_hub;
    WTFilter m_filter;
    QString m_repo;
    QList<WorktreeInfo> m_shown;
    QList<WorktreeInfo> m_bulk;
    Coalesced m_refresh;

    SectionHeader *m_header = nullptr;
    QList<FilterChip *> m_chips;   // in WTFilter order
    PickerButton *m_picker = nullptr;
    IconButton *m_rescan = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QHash<QString, WorktreeRow *> m_rows;   // by path
    ClampedText *m_message = nullptr;
    PillButton *m_bulkButton = nullptr;
    QPointer<QMessageBox> m_confirm;
    bool m_confirmIsBulk = false;
};
