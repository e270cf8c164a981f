#include "engine/DiskUsage.h"

#include "engine/Parallel.h"

#include <QFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DiskUsage {

namespace {

std::mutex s_hooksLock;
TestHooks s_hooks;

// A folder opened for reading; closed when the last folder opened relative to it has been opened.
struct Base {
    explicit Base(int f) : fd(f) {}
    ~Base() { ::close(fd); }
    Base(const Base &) = delete;
    Base &operator=(const Base &) = delete;
    int fd;
};

// Folders are opened relative to an open ancestor a few levels up, so a worker holds about one
// descriptor per kMaxHops levels of depth, and no path handed to the kernel grows past kMaxRel.
constexpr int kMaxHops = 8;
constexpr size_t kMaxRel = 2048;

struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId &) const = default;
};
struct FileIdHash {
    size_t operator()(const FileId &id) const { return std::hash<quint64>()(quint64(id.ino) * 31 + quint64(id.dev)); }
};

// One measured path.
struct Walk {
    QString path;
    std::atomic<quint64> blocks{0};   // 512-byte units, as st_blocks counts them
    std::atomic<qint64> pending{0};   // folders queued or being listed
    std::mutex linksLock;
    std::unordered_set<FileId, FileIdHash> links;   // files with several names seen so far

    bool firstSight(const struct stat &st)
    {
        std::lock_guard<std::mutex> locker(linksLock);
        return links.insert({st.st_dev, st.st_ino}).second;
    }
};

// One folder to list: `rel` opened relative to `base` (the working folder when there is none),
// which must still be the folder the listing of its parent saw.
struct Task {
    Walk *walk = nullptr;
    std::shared_ptr<Base> base;
    std::string rel;
    dev_t dev = 0;
    ino_t ino = 0;
    int hops = 0;
};

struct Shared {
    const std::atomic<bool> *stop = nullptr;
    std::function<bool(const char *name)> openFails;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Task> queue;   // guarded by lock: folders any worker may take
    int idle = 0;             // guarded by lock
    bool finished = false;    // guarded by lock: nothing left, or stopped
    std::atomic<int> idleHint{0};
    std::atomic<qint64> outstanding{0};   // folders not yet listed, in every queue

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
    void finish()
    {
        std::lock_guard<std::mutex> locker(lock);
        finished = true;
        wake.notify_all();
    }
};

struct ChildDir {
    std::string name;
    dev_t dev;
    ino_t ino;
};

// Per-thread buffers, reused from folder to folder.
struct Scratch {
    std::vector<ChildDir> dirs;
#ifdef __linux__
    std::vector<char> entries = std::vector<char>(64 * 1024);
#endif
};

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

const char *lastComponent(const std::string &rel, bool whole)
{
    const size_t slash = whole ? std::string::npos : rel.rfind('/');
    return rel.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// Calls `each(name)` for every entry of the open folder `fd`; false when the listing failed
// part-way (what was seen still counts, as du counts it).
template <typename Each>
bool forEachEntry(int fd, Scratch &scratch, Each each)
{
#ifdef __linux__
    for (;;) {
        const ssize_t n = ::getdents64(fd, scratch.entries.data(), scratch.entries.size());
        if (n == 0)
            return true;
        if (n < 0)
            return false;
        for (ssize_t at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(scratch.entries.data() + at);
            at += entry->d_reclen;
            if (!isDotOrDotDot(entry->d_name))
                each(entry->d_name);
        }
    }
#else
    const int own = ::dup(fd);
    DIR *dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return false;
    }
    errno = 0;
    while (const struct dirent *entry = ::readdir(dir)) {
        if (!isDotOrDotDot(entry->d_name))
            each(entry->d_name);
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    return ok;
#endif
}

// Lists one folder: adds the blocks of its entries to the walk and its sub-folders to `local`.
// A folder that cannot be opened (or is no longer the one seen) adds nothing: its own blocks were
// counted by its parent, as du counts a folder it cannot read.
void listFolder(Shared &shared, const Task &task, Scratch &scratch, std::deque<Task> &local)
{
    Walk &walk = *task.walk;
    if (shared.openFails && shared.openFails(lastComponent(task.rel, !task.base)))
        return;
    const int fd = ::openat(task.base ? task.base->fd : AT_FDCWD, task.rel.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // A folder reached through several components must be the one its parent listed: a
    // component swapped for a link meanwhile would lead elsewhere.
    struct stat self;
    if (::fstat(fd, &self) != 0 || self.st_dev != task.dev || self.st_ino != task.ino) {
        ::close(fd);
        return;
    }
    scratch.dirs.clear();
    quint64 blocks = 0;
    forEachEntry(fd, scratch, [&](const char *name) {
        struct stat st;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;   // vanished or not allowed: du skips it too
        if (S_ISDIR(st.st_mode))
            scratch.dirs.push_back({name, st.st_dev, st.st_ino});
        else if (st.st_nlink > 1 && !walk.firstSight(st))
            return;
        blocks += quint64(st.st_blocks);
    });
    walk.blocks.fetch_add(blocks, std::memory_order_relaxed);

    if (scratch.dirs.empty()) {
        ::close(fd);
        return;
    }
    const bool ownBase = task.hops >= kMaxHops || task.rel.size() > kMaxRel;
    const std::shared_ptr<Base> base = ownBase ? std::make_shared<Base>(fd) : task.base;
    if (!ownBase)
        ::close(fd);
    walk.pending.fetch_add(qint64(scratch.dirs.size()), std::memory_order_relaxed);
    shared.outstanding.fetch_add(qint64(scratch.dirs.size()));
    for (ChildDir &d : scratch.dirs) {
        Task child{&walk, base, {}, d.dev, d.ino, ownBase ? 1 : task.hops + 1};
        if (ownBase) {
            child.rel = std::move(d.name);
        } else {
            child.rel.reserve(task.rel.size() + 1 + d.name.size());
            child.rel.append(task.rel).append(1, '/').append(d.name);
        }
        local.push_back(std::move(child));
    }
}

// Hands the oldest (shallowest, so likely largest) local folders to idle workers.
void share(Shared &shared, std::deque<Task> &local)
{
    std::lock_guard<std::mutex> locker(shared.lock);
    const size_t give = std::min(size_t(shared.idle), local.size() - 1);
    for (size_t i = 0; i < give; ++i) {
        shared.queue.push_back(std::move(local.front()));
        local.pop_front();
    }
    if (give == 1)
        shared.wake.notify_one();
    else if (give > 1)
        shared.wake.notify_all();
}

void work(Shared &shared)
{
    Scratch scratch;
    std::deque<Task> local;   // depth first: the newest folder next
    for (;;) {
        Task task;
        if (!local.empty()) {
            task = std::move(local.back());
            local.pop_back();
        } else {
            std::unique_lock<std::mutex> locker(shared.lock);
            shared.idleHint.store(++shared.idle);
            shared.wake.wait(locker, [&] { return !shared.queue.empty() || shared.finished; });
            shared.idleHint.store(--shared.idle);
            if (shared.finished)
                return;
            task = std::move(shared.queue.front());
            shared.queue.pop_front();
        }
        if (shared.stopped()) {
            shared.finish();   // what is still queued is dropped, its walks stay unfinished
            return;
        }
        listFolder(shared, task, scratch, local);
        task.walk->pending.fetch_sub(1, std::memory_order_relaxed);
        task = {};   // let go of the base before idling
        if (local.size() > 1 && shared.idleHint.load(std::memory_order_relaxed) > 0)
            share(shared, local);
        if (shared.outstanding.fetch_sub(1) == 1)
            shared.finish();
    }
}

qint64 bytesOf(quint64 blocks)
{
    // du adds bytes and rounds the total up to whole KiB.
    return qint64((blocks + 1) / 2) * 1024;
}

}

void setTestHooks(TestHooks hooks)
{
    std::lock_guard<std::mutex> locker(s_hooksLock);
    s_hooks = std::move(hooks);
}

SizeMap measure(const QStringList &paths, const std::atomic<bool> *stop)
{
    TestHooks hooks;
    {
        std::lock_guard<std::mutex> locker(s_hooksLock);
        hooks = s_hooks;
    }
    SizeMap result;
    Shared shared;
    shared.stop = stop;
    shared.openFails = hooks.openFails;

    // A path given twice is walked once.
    std::vector<std::unique_ptr<Walk>> walks;
    QSet<QString> seen;
    for (const QString &path : paths) {
        if (shared.stopped())
            return {};
        if (seen.contains(path))
            continue;
        seen.insert(path);
        if (hooks.before) {
            if (const std::optional<qint64> given = hooks.before(path)) {
                result.insert(path, *given);
                continue;
            }
        }
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        if (name.isEmpty() || ::fstatat(AT_FDCWD, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;   // du prints nothing for it
        auto walk = std::make_unique<Walk>();
        walk->path = path;
        walk->blocks = quint64(st.st_blocks);
        if (S_ISDIR(st.st_mode)) {
            walk->pending = 1;
            // The first level is opened from the path as given; below it, relative to it.
            shared.queue.push_back({walk.get(), nullptr, name.toStdString(), st.st_dev, st.st_ino, kMaxHops});
        }
        walks.push_back(std::move(walk));
    }

    if (!shared.queue.empty()) {
        shared.outstanding = qint64(shared.queue.size());
        // Threads beyond the cores only queue on the same locks in the kernel.
        const int width = std::max(1, std::min(Parallel::width(), QThread::idealThreadCount()));
        Parallel::forEach(width, [&](qsizetype) { work(shared); });
    }

    for (const std::unique_ptr<Walk> &walk : walks) {
        if (walk->pending.load() == 0)
            result.insert(walk->path, bytesOf(walk->blocks.load()));
    }
    return result;
}

}
