#pragma once

#include "hub/SimRecords.h"
#include "ui/kit/Coalesced.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class Chip;
class ClampedText;
class IconButton;
class Panel;
class PillButton;
class QLabel;
class QMessageBox;
class QStackedWidget;
class QVBoxLayout;
class SectionHeader;
class SimGroupPanel;
class SimRuntimeRow;
class SimState;
class Spinner;

/// The iOS simulators: devices grouped by runtime and the runtime images, with their sizes; erase
/// or delete a device, delete a runtime, shut every simulator down, delete the devices whose
/// runtime is gone, erase every device that is off. Everything destructive asks first; shutting
/// down does not. The page holds only the open question; the lists and the actions belong to
/// the simulator state.
class SimulatorsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit SimulatorsPage(SimState &sims, QWidget *parent = nullptr);

    /// The open confirmation, if any.
    QMessageBox *confirmation() const;
    /// The device panels in their order.
    QList<SimGroupPanel *> groups() const;

public slots:
    /// Simulator state -> widgets. Idempotent; runs queued once per burst of changes.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// One pending question: Malay title, message and button, and what the button does.
    struct Confirm {
        QString title;
        QString message;
        QString label;
        std::function<void()> run;
        qsizetype count = 1;   // how many things the message speaks of
    };

    QWidget *buildContent();
    QWidget *buildRuntimesPanel(QWidget *parent);
    QWidget *buildBottomBar();
    void refreshRuntimes(bool busy);
    void refreshGroups(bool busy);
    void refreshBottomBar();
    void ask(Confirm confirm);
    void askDeleteRuntime(const SimRuntime &runtime);
    void askErase(const SimDevice &device);
    void askDelete(const SimDevice &device);
    void askDeleteUnavailable();
    void askEraseAll();

    SimState &m_sims;
    Coalesced m_refresh;

    SectionHeader *m_header = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_notFoundPage = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_listLayout = nullptr;

    Chip *m_runtimesSize = nullptr;
    QLabel *m_noRuntimes = nullptr;
    QVBoxLayout *m_runtimeRowsLayout = nullptr;
    QHash<QString, SimRuntimeRow *> m_runtimeRows;   // by id
    QHash<QString, SimGroupPanel *> m_groups;        // by runtime name

    QWidget *m_status = nullptr;
    Spinner *m_spinner = nullptr;
    QLabel *m_running = nullptr;
    ClampedText *m_message = nullptr;
    IconButton *m_rescan = nullptr;
    PillButton *m_shutdown = nullptr;
    PillButton *m_deleteUnavailable = nullptr;
    PillButton *m_eraseAll = nullptr;
    QPointer<QMessageBox> m_confirm;
};
