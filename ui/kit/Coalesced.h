#pragma once

#include <QObject>

#include <functional>

/// Runs a refresh once, on the next turn of the event loop, however many signals asked for it
/// in the current step. A view redrawn this way reads the state after the whole main-thread
/// step (a clean-up clears its flags before it appends its history, for instance), and is
/// never rebuilt from inside a signal of one of its own children. Nothing runs once `owner`
/// is gone.
class Coalesced final
{
public:
    Coalesced(QObject *owner, std::function<void()> run);

    /// Asks for one run; further requests before it runs are folded into it.
    void request();
    bool pending() const { return m_pending; }

private:
    QObject *m_owner;
    std::function<void()> m_run;
    bool m_pending = false;
};
