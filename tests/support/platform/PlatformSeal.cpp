// The platform library's process-wide values, put back between test functions (TestSeal).
#include "TestSeal.h"

#include "platform/Bundle.h"
#include "platform/Notifier.h"
#include "platform/Opener.h"

#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {
// The desktop's openers are never the real ones (xdg-open would open the browser or the file
// manager, systemctl start the Docker service): they are found only where a test put its fake,
// inside the sealed folder.
QString findSealed(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (name != u"xdg-open"_s && name != u"systemctl"_s)
        return found;
    return found.startsWith(QFileInfo(TestSeal::home()).path() + u'/') ? found : QString();
}

const bool s_added = (TestSeal::addReset([] {
                          Opener::setLauncher({});
                          Opener::setFinder(findSealed);
                          Notifier::setBundleTest({});
                          Bundle::setExecutable({});
                      }),
                      true);
}
