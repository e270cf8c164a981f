// The builds page: its three states, the CI chip, the figures, the release checklist and the
// buttons that open the folder and the CI page.
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/Clock.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "hub/Ago.h"
#include "hub/HubSnapshot.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "platform/Opener.h"
#include "ui/Pages.h"
#include "ui/hub/BuildCard.h"
#include "ui/hub/BuildsPage.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SectionHeader.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The page never looks at the folders themselves.
BuildApp app(const QString &name)
{
    BuildApp a;
    a.name = name;
    a.dir = u"/projects/code/"_s + name;
    a.repoName = u"code"_s;
    a.repoPath = u"/projects/code"_s;
    a.kind = u"Expo"_s;
    return a;
}

// A hub that starts with `apps` (as from its cache) and loads nothing by itself.
struct Fixture {
    TempHome home;
    std::unique_ptr<AppState> state;
    std::unique_ptr<HubState> hub;
    SimState sims;
    std::unique_ptr<Monitor> monitor;
    HistoryLog history;
    std::unique_ptr<PageEnv> env;

    explicit Fixture(const QList<BuildApp> &apps = {}) { start(apps); }
    /// Starts over with a new state, as the next launch would.
    void start(const QList<BuildApp> &apps)
    {
        env.reset();
        monitor.reset();
        hub.reset();
        state.reset();
        if (!apps.isEmpty())
            HubSnapshot{QDateTime::currentDateTimeUtc().toOffsetFromUtc(0), {}, apps}.save();
        state = std::make_unique<AppState>([] { return std::optional(DiskFigures{500'000'000'000, 120'000'000'000}); });
        hub = std::make_unique<HubState>(nullptr, 0);
        monitor = std::make_unique<Monitor>(*state, Monitor::Services{[](const QString &, const QString &) {}, [] { return UpdateResult{}; }});
        env = std::make_unique<PageEnv>(PageEnv{*state, *hub, sims, *monitor, history});
    }
    ~Fixture() { QTRY_VERIFY_WITH_TIMEOUT(!hub->loadingApps(), 60000); }
    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;
};

QAbstractButton *button(QWidget *root, const QString &name)
{
    auto *b = root->findChild<QAbstractButton *>(name);
    if (!b)
        qWarning("no button %s", qPrintable(name));
    return b;
}

}

class BuildsPageTest : public QObject
{
    Q_OBJECT
private slots:
    void ciChip_data();
    void ciChip();
    void states();
    void cardFigures();
    void checklist();
    void oddStoredChecklist();
    void openers();
    void subtitleShowsWhole_data();
    void subtitleShowsWhole();
};

void BuildsPageTest::ciChip_data()
{
    QTest::addColumn<QString>("state");   // "-": no CI status at all
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<qreal>("opacity");
    const QColor white = Palette::text;
    QTest::newRow("no status") << u"-"_s << u"CI tiada data"_s << white << 0.7;
    QTest::newRow("success") << u"success"_s << u"CI lulus"_s << Palette::okColor << 1.0;
    QTest::newRow("failure") << u"failure"_s << u"CI gagal"_s << Palette::badColor << 1.0;
    QTest::newRow("timed out") << u"timed_out"_s << u"CI gagal"_s << Palette::badColor << 1.0;
    QTest::newRow("startup failure") << u"startup_failure"_s << u"CI gagal"_s << Palette::badColor << 1.0;
    QTest::newRow("in progress") << u"in_progress"_s << u"CI sedang jalan"_s << Palette::warnColor << 1.0;
    QTest::newRow("queued") << u"queued"_s << u"CI sedang jalan"_s << Palette::warnColor << 1.0;
    QTest::newRow("waiting") << u"waiting"_s << u"CI sedang jalan"_s << Palette::warnColor << 1.0;
    QTest::newRow("pending") << u"pending"_s << u"CI sedang jalan"_s << Palette::warnColor << 1.0;
    QTest::newRow("cancelled") << u"cancelled"_s << u"CI dibatalkan"_s << Palette::warnColor << 1.0;
    QTest::newRow("unknown state") << u"completed"_s << u"CI completed"_s << white << 1.0;
    QTest::newRow("case counts") << u"Success"_s << u"CI Success"_s << white << 1.0;
}

void BuildsPageTest::ciChip()
{
    QFETCH(QString, state);
    QFETCH(QString, label);
    QFETCH(QColor, color);
    QFETCH(qreal, opacity);
    std::optional<CIStatus> ci;
    if (state != u"-"_s)
        ci = CIStatus{state, u"Fix build"_s, std::nullopt};
    BuildCard::CiLook look = BuildCard::ciLook(ci);
    QCOMPARE(look.text, label);
    QCOMPARE(look.color, color);
    QCOMPARE(look.opacity, opacity);

    // A run with a date says how long ago, after a middle dot.
    if (ci) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        Clock::set(now);
        ci->when = now.addSecs(-3 * 3600);
        look = BuildCard::ciLook(ci);
        QCOMPARE(look.text, label + u" · "_s + ago(ci->when));
        QVERIFY(!ago(ci->when).isEmpty());
    }
}

void BuildsPageTest::states()
{
    // No apps yet and the first scan running: the spinner; done with none: the empty line.
    Fixture f;
    f.hub->loadApps();
    QVERIFY(f.hub->loadingApps());
    BuildsPage page(*f.env);
    QCOMPARE(page.content(), BuildsPage::Content::Loading);
    QVERIFY(!page.findChild<QWidget *>(u"loadingApps"_s)->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!f.hub->loadingApps(), 60000);
    QCOMPARE(page.content(), BuildsPage::Content::Empty);
    QTRY_VERIFY(!page.findChild<QWidget *>(u"noApps"_s)->isHidden());
    QVERIFY(page.findChild<QWidget *>(u"loadingApps"_s)->isHidden());
    QCOMPARE(page.findChild<SectionHeader *>(u"header"_s)->trailing(), std::nullopt);

    // Known apps stay on show while a new scan runs.
    Fixture g({app(u"kedai"_s), app(u"dompet"_s)});
    BuildsPage cards(*g.env);
    QCOMPARE(cards.content(), BuildsPage::Content::Cards);
    QCOMPARE(cards.cards().size(), 2);
    QCOMPARE(cards.cards().first()->app().name, u"kedai"_s);   // the hub's order
    QCOMPARE(cards.findChild<SectionHeader *>(u"header"_s)->trailing(), u"2 app"_s);
}

void BuildsPageTest::cardFigures()
{
    BuildApp bare = app(u"kosong"_s);
    BuildApp full = app(u"penuh"_s);
    full.version = u"2.3.0"_s;
    full.iosBuild = u"41"_s;
    full.androidCode = u"230"_s;
    full.bundleId = u"my.kedai.app"_s;
    full.branch = u"main"_s;
    full.lastCommit = QDateTime::currentDateTimeUtc().addDays(-2);
    full.remoteURL = u"https://github.com/kedai/app"_s;
    full.ci = CIStatus{u"success"_s, u"Naik versi"_s, std::nullopt};
    bare.ci = CIStatus{u"failure"_s, QString(), std::nullopt};
    Fixture f({bare, full});
    BuildsPage page(*f.env);
    QCOMPARE(page.cards().size(), 2);

    BuildCard *empty = page.cards().at(0);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(empty->statText(i), u"tiada"_s);
    QCOMPARE(empty->findChild<QLabel *>(u"bundleLine"_s)->text(), u"bundle id tak dijumpai"_s);
    QCOMPARE(empty->ciTitleText(), QString());   // an empty run title shows no line

    BuildCard *card = page.cards().at(1);
    const QStringList expected{u"2.3.0"_s, u"41"_s, u"230"_s, u"main"_s, ago(full.lastCommit)};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(card->statText(i), expected.at(i));
    QCOMPARE(card->findChild<QLabel *>(u"bundleLine"_s)->text(), u"my.kedai.app"_s);
    QCOMPARE(card->ciTitleText(), u"Larian CI terakhir: Naik versi"_s);

    Lang::shared().setCodeForRun(u"en"_s);
    QCOMPARE(card->ciTitleText(), u"Last CI run: Naik versi"_s);
    QCOMPARE(empty->statText(0), u"none"_s);
    QCOMPARE(empty->findChild<QLabel *>(u"bundleLine"_s)->text(), u"bundle id not found"_s);
}

void BuildsPageTest::checklist()
{
    // Two apps of one repository keep separate lists.
    const BuildApp first = app(u"kedai"_s), second = app(u"kedai-admin"_s);
    Fixture f({first, second});
    BuildsPage page(*f.env);
    BuildCard *card = page.cards().at(0);
    QCOMPARE(card->checklistLabel(), u"Senarai semak 0/5"_s);
    QVERIFY(!card->expanded());
    QVERIFY(card->findChild<QWidget *>(u"checklist"_s)->isHidden());

    button(card, u"checklistToggle"_s)->click();
    QVERIFY(card->expanded());
    QVERIFY(!card->findChild<QWidget *>(u"checklist"_s)->isHidden());
    QVERIFY(card->findChild<QWidget *>(u"resetChecks"_s)->isHidden());   // nothing ticked yet

    button(card, u"check2"_s)->click();   // "Diuji pada peranti sebenar"
    QCOMPARE(Prefs::get(Prefs::checklist, first.dir), (QList<bool>{false, false, true, false, false}));
    QCOMPARE(Prefs::get(Prefs::checklist, second.dir), std::nullopt);
    QCOMPARE(card->checklistLabel(), u"Senarai semak 1/5"_s);
    QVERIFY(button(card, u"check2"_s)->isChecked());
    QVERIFY(!button(card, u"check1"_s)->isChecked());
    QVERIFY(!card->findChild<QWidget *>(u"resetChecks"_s)->isHidden());
    QCOMPARE(page.cards().at(1)->checklistLabel(), u"Senarai semak 0/5"_s);

    // Collapsing and opening again keeps the ticks; so does a new page.
    button(card, u"checklistToggle"_s)->click();
    QVERIFY(!card->expanded());
    QCOMPARE(card->checklistLabel(), u"Senarai semak 1/5"_s);
    {
        BuildsPage again(*f.env);
        QCOMPARE(again.cards().at(0)->checklistLabel(), u"Senarai semak 1/5"_s);
        QVERIFY(!again.cards().at(0)->expanded());
    }

    button(card, u"checklistToggle"_s)->click();
    button(card, u"resetChecks"_s)->click();
    QCOMPARE(Prefs::get(Prefs::checklist, first.dir), std::nullopt);
    QCOMPARE(card->checklistLabel(), u"Senarai semak 0/5"_s);
    QVERIFY(!button(card, u"check2"_s)->isChecked());
    QTRY_VERIFY(card->findChild<QWidget *>(u"resetChecks"_s)->isHidden());
}

void BuildsPageTest::oddStoredChecklist()
{
    // A list written from outside with fewer or more flags: counted as stored, five rows shown,
    // and ticking the last row pads the list instead of writing past its end.
    const BuildApp a = app(u"kedai"_s), b = app(u"dompet"_s);
    Fixture f({a, b});
    // The hub reads the stored lists when it starts.
    Prefs::set(Prefs::checklist, a.dir, {true, true});
    Prefs::set(Prefs::checklist, b.dir, {true, false, false, false, false, true, true});
    f.start({});
    BuildsPage page(*f.env);
    BuildCard *shortList = page.cards().at(0);
    QCOMPARE(shortList->checklistLabel(), u"Senarai semak 2/5"_s);
    button(shortList, u"checklistToggle"_s)->click();
    QVERIFY(button(shortList, u"check1"_s)->isChecked());
    QVERIFY(!button(shortList, u"check4"_s)->isChecked());
    button(shortList, u"check4"_s)->click();
    QCOMPARE(Prefs::get(Prefs::checklist, a.dir), (QList<bool>{true, true, false, false, true}));
    QCOMPARE(page.cards().at(1)->checklistLabel(), u"Senarai semak 3/5"_s);
}

void BuildsPageTest::openers()
{
    BuildApp local = app(u"lokal"_s);
    BuildApp hosted = app(u"kedai"_s);
    hosted.remoteURL = u"https://github.com/kedai/app"_s;
    Fixture f({local, hosted});
    QList<Opener::Launch> launched;
    Opener::setLauncher([&](const Opener::Launch &l) { launched << l; return true; });
    Opener::setFinder([](const QString &name) -> QString { return u"/usr/bin/"_s + name; });
    BuildsPage page(*f.env);

    BuildCard *noRemote = page.cards().at(0);
    QVERIFY(!button(noRemote, u"repoButton"_s)->isEnabled());
    QTest::mouseClick(button(noRemote, u"repoButton"_s), Qt::LeftButton);
    QVERIFY(launched.isEmpty());

    BuildCard *card = page.cards().at(1);
    QVERIFY(button(card, u"repoButton"_s)->isEnabled());
    button(card, u"repoButton"_s)->click();
    QCOMPARE(launched.size(), 1);
    QCOMPARE(launched.last().program, u"url"_s);
    QCOMPARE(launched.last().args, QStringList{u"https://github.com/kedai/app/actions"_s});

    button(card, u"terminalButton"_s)->click();
    QCOMPARE(launched.size(), 2);
    QCOMPARE(launched.last().cwd, hosted.dir);
    button(card, u"finderButton"_s)->click();
    QCOMPARE(launched.size(), 3);
    QVERIFY(launched.last().args.value(0).endsWith(u"/code"_s));   // the folder that holds it
    QVERIFY(!page.findChild<QMessageBox *>(u"revealFailed"_s));
    Opener::setLauncher([](const Opener::Launch &) { return false; });
    button(card, u"finderButton"_s)->click();
    QVERIFY(page.findChild<QMessageBox *>(u"revealFailed"_s));   // nothing could show it: said so
    // No browser and no terminal started: each says so too.
    button(card, u"repoButton"_s)->click();
    QVERIFY(page.findChild<QMessageBox *>(u"browserFailed"_s));
    Opener::setFinder([](const QString &) { return QString(); });
    button(card, u"terminalButton"_s)->click();
    QVERIFY(page.findChild<QMessageBox *>(u"terminalFailed"_s));

    QCOMPARE(f.hub->apps().at(1), hosted);   // opening changes nothing
}

void BuildsPageTest::subtitleShowsWhole_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("width");
    for (const char *lang : {"ms", "en"})
        for (int width : {1100, 1240})   // the window; the page is what the sidebar leaves
            QTest::addRow("%s %d", lang, width) << QString::fromLatin1(lang) << width;
}

// With a dozen apps the header's figure is wide; the long English subtitle takes a second line
// rather than being cut.
void BuildsPageTest::subtitleShowsWhole()
{
    QFETCH(QString, lang);
    QFETCH(int, width);
    QList<BuildApp> apps;
    for (int i = 0; i < 12; ++i)
        apps.append(app(u"app-%1"_s.arg(i)));
    Fixture f(apps);
    Lang::shared().setCodeForRun(lang);
    BuildsPage page(*f.env);
    page.resize(width - MainWindow::sidebarWidth - 1, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *header = page.findChild<SectionHeader *>(u"header"_s);
    QTRY_COMPARE(header->trailing(), std::optional(u"12 app"_s));
    QCoreApplication::processEvents();
    QVERIFY2(header->showsWhole(), qPrintable(u"%1 wide"_s.arg(header->width())));
    // The text column is what the old one-line header had: at the smallest window in English the
    // subtitle needs its second line.
    if (lang == u"en"_s && width == 1100)
        QVERIFY(header->height() > header->sizeHint().height());
}

TIDRA_TEST_MAIN(BuildsPageTest)
#include "buildspagetest.moc"
