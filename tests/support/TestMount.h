#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// One file system mounted by a test at `target` while the object lives: a bind mount of `source`,
/// or a fresh one of `type` ("tmpfs", "ramfs") when `source` is empty. Detached when it goes.
/// The mounts live in a mount namespace of the test program's own (enterOwnNamespace), so they are
/// never seen by the machine running it and vanish with the program, even when it crashes.
class TestMount
{
public:
    TestMount(const QString &target, const QString &source, const QByteArray &type = {});
    ~TestMount();
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;

    /// Why it could not be mounted (no mounts here, or the call failed); nothing when mounted.
    const std::optional<QString> &unavailable() const { return m_unavailable; }

    /// Moves the program into a mount namespace of its own whose mounts never propagate back.
    /// A namespace belongs to a thread: call it before any thread starts, from a static
    /// initialiser of the test's file. Where it cannot be done (not root, no CAP_SYS_ADMIN,
    /// another system), every TestMount says why it is unavailable.
    static bool enterOwnNamespace();

private:
    QString m_target;
    std::optional<QString> m_unavailable;
};
