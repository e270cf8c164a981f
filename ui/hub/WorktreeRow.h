#pragma once

#include "hub/HubRecords.h"

#include <QWidget>

class ClampedText;
class IconButton;
class QLabel;
class QMenu;

/// One worktree on the worktree page: status icon, name and detail, age of the last commit, size,
/// and the buttons that open it elsewhere or ask to remove it. The page keeps one row per path
/// and updates it in place, so a refresh never rebuilds a row under the pointer.
class WorktreeRow final : public QWidget
{
    Q_OBJECT
public:
    explicit WorktreeRow(QWidget *parent = nullptr);

    /// Shows `wt`. `busy`: a removal runs; `hasEditor`: a code editor is installed.
    void set(const WorktreeInfo &wt, bool busy, bool hasEditor);
    const WorktreeInfo &worktree() const { return m_wt; }

    /// The status symbol and its colour.
    QString statusIcon() const;
    QColor statusColor() const;
    /// The texts as shown now (translated).
    QString nameText() const;
    QString detailText() const;
    QString agoText() const;
    QString sizeText() const;
    IconButton *terminalButton() const { return m_terminal; }
    IconButton *editorButton() const { return m_editor; }
    IconButton *revealButton() const { return m_reveal; }
    IconButton *removeButton() const { return m_remove; }

    /// The row's context menu, owned by `parent`.
    QMenu *menuFor(QWidget *parent);

signals:
    void terminalRequested(const QString &path);
    void editorRequested(const QString &path);
    void revealRequested(const QString &path);
    void removeRequested(const WorktreeInfo &wt);
    void excludeRequested(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    WorktreeInfo m_wt;
    QWidget *m_status;
    ClampedText *m_name;
    ClampedText *m_detail;
    QLabel *m_ago;
    QString m_agoText;   // whole, also when the column shows it shortened
    QLabel *m_size;
    IconButton *m_terminal;
    IconButton *m_editor;
    IconButton *m_reveal;
    IconButton *m_remove;
};
