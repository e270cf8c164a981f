#include "TempHome.h"
#include "TestMain.h"

#include "platform/Access.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class AccessTest : public QObject
{
    Q_OBJECT
private slots:
    void fullDisk_data();
    void fullDisk();
};

// A file where a guarded folder belongs exists but cannot be listed, which is how a refused
// folder looks to the probe (and works as root, unlike taking permissions away).
void AccessTest::fullDisk_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<std::optional<bool>>("access");
    QTest::newRow("none there: can't tell") << QStringList{u"Library/"_s} << std::optional<bool>();
    QTest::newRow("one listable after a refused one")
        << QStringList{u"Library/Mail"_s, u"Library/Messages/chat.db"_s} << std::optional(true);
    QTest::newRow("empty folder is listable") << QStringList{u"Library/Safari/"_s} << std::optional(true);
    QTest::newRow("all refused") << QStringList{u"Library/Safari"_s, u"Library/Mail"_s, u"Library/Messages"_s}
                                 << std::optional(false);
    QTest::newRow("only a refused one") << QStringList{u"Library/Messages"_s} << std::optional(false);
    QTest::newRow("broken link counts as missing") << QStringList{u"Library/Mail -> nowhere"_s} << std::optional<bool>();
}

void AccessTest::fullDisk()
{
    QFETCH(QStringList, tree);
    TempHome home(tree);
    QTEST(Access::fullDisk(), "access");
}

TIDRA_TEST_GUILESS_MAIN(AccessTest)
#include "accesstest.moc"
