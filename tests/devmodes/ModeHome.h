#pragma once

// A scratch home for running the built program in a self-check mode: the user's own files the
// modes must leave alone, folders for fake programs on PATH and behind the tool seam, and a
// temporary folder of its own for the child, outside the home.
#include "TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

/// What one run of the program printed and how it ended.
struct ModeOutput {
    bool finished = false;
    int status = -1;
    QStringList lines;
    qint64 ms = 0;

    QString last() const { return lines.isEmpty() ? QString() : lines.last(); }
    QStringList starting(const QString &prefix) const
    {
        QStringList out;
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                out << line;
        return out;
    }
};

class ModeHome
{
public:
    ModeHome()
    {
        using namespace Qt::Literals::StringLiterals;
        QDir().mkpath(bin());
        QDir().mkpath(tools());
        // Git of the fixtures: no system or user configuration, nothing above the home.
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        qputenv("GIT_CEILING_DIRECTORIES", QFileInfo(m_home.path()).path().toUtf8());
    }

    TempHome &home() { return m_home; }
    QString operator()(const QString &relative) const { return m_home(relative); }
    /// Put first on the child's PATH (the only folder on it unless a run asks for the system's).
    QString bin() const { return m_dirs.path() + QStringLiteral("/bin"); }
    /// The child's TIDRA_TOOL_DIR.
    QString tools() const { return m_dirs.path() + QStringLiteral("/tools"); }
    /// The child's TMPDIR, where the scratch folders are made.
    QString tmp() const { return m_tmp.path(); }

    /// An executable shell script `name` in `dir`.
    static void script(const QString &dir, const QString &name, const QByteArray &body)
    {
        QFile f(dir + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    /// A tool behind the seam that exists but cannot be started, as a missing one behaves.
    void unstartable(const QString &name) const
    {
        QFile f(tools() + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("no program\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    /// The user's own files the modes must not touch: settings (in English, with an exclusion
    /// and a checklist), history, scan cache, size cache, hub cache and one trashed file.
    void plantUserFiles()
    {
        using namespace Qt::Literals::StringLiterals;
        m_home.write(u".config/Tidra/settings.json"_s,
                     R"({"mirelo.lang": "en", "tidra.exclusions": ["/nowhere"], "tidra.checklist./a": [true, false, false, false, false]})");
        m_home.write(u".local/share/Tidra/history.json"_s,
                     R"([{"id":"7F1B8E0B-1111-4222-8333-444455556666","date":"2024-01-02T03:04:05Z","freed":4096,"count":1,"note":"Cleaner"}])");
        m_home.write(u".local/share/Tidra/scan-cache.json"_s, R"({"date":"2024-01-02T03:04:05Z","items":{}})");
        m_home.write(u".local/share/Tidra/size-cache.json"_s, R"({"/nowhere":{"size":1,"at":"2024-01-02T03:04:05Z"}})");
        m_home.write(u".local/share/Tidra/hub-cache.json"_s, R"({"date":"2024-01-02T03:04:05Z","worktrees":[],"apps":[]})");
        m_home.write(u".local/share/Trash/files/old.txt"_s, "old");
        m_home.write(u".local/share/Trash/info/old.txt.trashinfo"_s, "[Trash Info]\nPath=/old.txt\nDeletionDate=2024-01-02T03:04:05\n");
    }

    /// Every file and folder of the user's settings, application data and Trash, with contents.
    QMap<QString, QByteArray> userFiles() const
    {
        using namespace Qt::Literals::StringLiterals;
        QMap<QString, QByteArray> found;
        for (const QString &top : {u".config/Tidra"_s, u".local/share/Tidra"_s, u".local/share/Trash"_s}) {
            const QFileInfo root(m_home(top));
            if (root.isFile()) {
                found.insert(top, readAll(root.filePath()));
                continue;
            }
            QDirIterator it(root.filePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo entry(it.next());
                found.insert(entry.filePath().mid(m_home.path().size() + 1),
                             entry.isDir() ? QByteArray("<folder>") : readAll(entry.filePath()));
            }
        }
        return found;
    }

    /// The names left in the child's temporary folder.
    QStringList leftInTmp() const
    {
        return QDir(tmp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    /// Starts the program with `args`; PATH is bin() alone, or bin() before the system's folders.
    std::unique_ptr<QProcess> start(const QStringList &args, bool systemPath = false) const
    {
        using namespace Qt::Literals::StringLiterals;
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TMPDIR"_s, tmp());
        env.insert(u"PATH"_s, systemPath ? bin() + u":/usr/bin:/bin"_s : bin());
        env.insert(u"TIDRA_TOOL_DIR"_s, tools());
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_home.path());
        process->start(qEnvironmentVariable("TIDRA_BINARY"), args);
        return process;
    }

    /// Waits for a started program (at most `limitMs`) and reads what it printed.
    static ModeOutput finish(QProcess &process, int limitMs = 300'000)
    {
        QElapsedTimer timer;
        timer.start();
        ModeOutput out;
        out.finished = process.waitForFinished(limitMs);
        if (!out.finished) {
            process.kill();
            process.waitForFinished();
        }
        out.ms = timer.elapsed();
        out.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        out.lines = text.split(u'\n');
        if (out.lines.last().isEmpty())
            out.lines.removeLast();
        const QByteArray errors = process.readAllStandardError();
        if (out.status != 0 && !errors.isEmpty())
            qInfo("stderr: %s", errors.constData());
        return out;
    }

    ModeOutput run(const QStringList &args, bool systemPath = false, int limitMs = 300'000) const
    {
        std::unique_ptr<QProcess> process = start(args, systemPath);
        return finish(*process, limitMs);
    }

private:
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    TempHome m_home;
    QTemporaryDir m_dirs;
    QTemporaryDir m_tmp;
};

/// The checks every run of a mode must pass: the scratch folder is gone and the user's own files
/// are byte for byte as before.
#define VERIFY_LEFT_ALONE(modeHome, before)                                                      \
    do {                                                                                         \
        QCOMPARE((modeHome).leftInTmp(), QStringList());                                         \
        QCOMPARE((modeHome).userFiles(), (before));                                              \
    } while (false)

/// The CI form of a run: status 0, "SEMUA LULUS" last, no line beginning with "FAIL".
#define VERIFY_ALL_PASSED(output)                                                                \
    do {                                                                                         \
        QVERIFY((output).finished);                                                              \
        QCOMPARE((output).starting(QStringLiteral("FAIL")), QStringList());                      \
        QCOMPARE((output).last(), QStringLiteral("SEMUA LULUS"));                                \
        QCOMPARE((output).status, 0);                                                            \
    } while (false)
