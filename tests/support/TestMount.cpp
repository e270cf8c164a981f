#include "TestMount.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {
// Why no mounts can be made; set before main, so kept where the order of static initialisers
// of different files cannot undo it.
std::optional<QString> &noNamespace()
{
    static std::optional<QString> why = u"the test program did not ask for a mount namespace of its own"_s;
    return why;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }
}

bool TestMount::enterOwnNamespace()
{
#ifdef Q_OS_LINUX
    // A namespace is a thread's: with other threads running, they would stay in the machine's.
    if (QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() != 1) {
        noNamespace() = u"threads were running before the mount namespace was asked for"_s;
        return false;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        noNamespace() = u"no mount namespace of our own (needs root or CAP_SYS_ADMIN): "_s + systemError();
        return false;
    }
    // Without this a mount made here could still reach the machine's own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        noNamespace() = u"mounts of our own namespace would not stay private: "_s + systemError();
        return false;
    }
    noNamespace().reset();
    return true;
#else
    noNamespace() = u"mounts are made by the tests on Linux only"_s;
    return false;
#endif
}

TestMount::TestMount(const QString &target, const QString &source, const QByteArray &type)
{
    if (noNamespace()) {
        m_unavailable = noNamespace();
        return;
    }
#ifdef Q_OS_LINUX
    const QByteArray to = QFile::encodeName(target), from = QFile::encodeName(source);
    const int r = source.isEmpty() ? ::mount(type.constData(), to.constData(), type.constData(), 0, nullptr)
                                   : ::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr);
    if (r != 0) {
        m_unavailable = u"mounting at "_s + target + u" failed: "_s + systemError();
        return;
    }
    m_target = target;
#endif
}

TestMount::~TestMount()
{
#ifdef Q_OS_LINUX
    if (!m_target.isEmpty())
        ::umount2(QFile::encodeName(m_target).constData(), MNT_DETACH);
#endif
}
