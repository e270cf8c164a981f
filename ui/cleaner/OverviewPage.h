#pragma once

#include "ui/kit/Coalesced.h"

#include <QList>
#include <QWidget>

class AppState;
class CategoryCard;
class DiskRing;
class HistoryLog;
class PillButton;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class ScanButton;
struct PageEnv;

/// The first page of the window: how full the disk is, what the last scan found and freed, one
/// card per category, and the two main actions (scan, clean everything selected).
class OverviewPage final : public QWidget
{
    Q_OBJECT
public:
    explicit OverviewPage(const PageEnv &env, QWidget *parent = nullptr);

    /// State to widgets; idempotent. Runs queued, once per burst of state changes.
    void refresh();
    /// Texts only, in the current interface language.
    void retranslate();

    /// The header texts as Malay sources (before translation); the last-scan line is empty when hidden.
    QString headline() const;
    QString subline() const;
    QString lastScanLine() const;

signals:
    /// A refresh has been applied (tests and the screenshot tour wait on it).
    void refreshed();

private:
    void syncCards();
    void syncActions();

    AppState &m_state;
    HistoryLog &m_history;
    Coalesced m_refresh;

    DiskRing *m_ring;
    QLabel *m_headline;
    QLabel *m_subline;
    QLabel *m_lastScan;
    QGridLayout *m_grid;
    QList<CategoryCard *> m_cards;
    QHBoxLayout *m_actions;
    ScanButton *m_scanButton;
    QWidget *m_pills;
    PillButton *m_rescan;
    PillButton *m_clean;
    QWidget *m_progress = nullptr;   // exists only while a scan runs
};
