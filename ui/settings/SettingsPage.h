#pragma once

#include "app/Updater.h"
#include "ui/kit/Coalesced.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppState;
class ClampedText;
class Chip;
class HistoryLog;
class Monitor;
class Panel;
class PillButton;
class QComboBox;
class QLabel;
class QVBoxLayout;
class SectionHeader;
class SegmentedPicker;
class Stepper;
class Switch;
struct PageEnv;

/// The settings: interface language, update check and install, monitoring (low-disk notice
/// and its threshold, scheduled scans, opening at login), Full Disk Access, the "never touch"
/// list, a history summary and About. Every control stores its value through the typed
/// settings at once, and every refresh reads each stored value back, so what shows is what is
/// stored. The page's own state (a running check or install, the last note, the login error,
/// the access probe, a refused permission) lasts as long as the page.
class SettingsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsPage(const PageEnv &env, QWidget *parent = nullptr);

    bool checking() const { return m_checking; }
    bool downloading() const { return m_downloading; }
    std::optional<QString> updateNote() const { return m_updateNote; }
    std::optional<QString> loginError() const { return m_loginError; }
    std::optional<bool> fullDiskAccess() const { return m_fda; }
    bool notificationsDenied() const { return m_notifDenied; }

public slots:
    /// Stored values and page state to widgets; idempotent.
    void refresh();

signals:
    void refreshed();

private:
    Panel *buildLanguage();
    Panel *buildUpdates();
    Panel *buildMonitoring();
    Panel *buildAccess();
    Panel *buildExclusions();
    Panel *buildHistory();
    void refreshUpdates();
    void refreshExclusions();

    void checkNow();
    void install();
    void askToNotify();

    AppState &m_state;
    Monitor &m_monitor;
    HistoryLog &m_history;
    Coalesced m_refresh;

    bool m_checking = false;
    std::optional<QString> m_updateNote;
    bool m_downloading = false;
    std::optional<QString> m_loginError;
    std::optional<bool> m_fda;
    bool m_notifDenied = false;

    SectionHeader *m_header = nullptr;
    SegmentedPicker *m_language = nullptr;
    PillButton *m_checkNow = nullptr;
    QWidget *m_updateRow = nullptr;
    QLabel *m_updateTitle = nullptr;
    ClampedText *m_updateNotes = nullptr;
    PillButton *m_install = nullptr;
    QLabel *m_note = nullptr;
    Switch *m_checkDaily = nullptr;
    Switch *m_lowDisk = nullptr;
    Stepper *m_threshold = nullptr;
    QComboBox *m_scanEvery = nullptr;
    Switch *m_login = nullptr;
    QLabel *m_loginErrorLine = nullptr;
    QLabel *m_deniedLine = nullptr;
    QLabel *m_footnote = nullptr;
    Chip *m_fdaChip = nullptr;
    QLabel *m_fdaText = nullptr;
    Chip *m_exclusionCount = nullptr;
    QLabel *m_exclusionHint = nullptr;
    QVBoxLayout *m_exclusionRows = nullptr;
    QStringList m_shownExclusions;
    QList<QWidget *> m_exclusionWidgets;
    QLabel *m_historySummary = nullptr;
};
