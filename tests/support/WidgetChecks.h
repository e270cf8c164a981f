#pragma once

// Checks on laid-out widgets, for the tests of the ui library and above.
#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>

/// Every visible child of `bar` lies inside it and overlaps no other.
inline void checkNoOverlap(QWidget *bar)
{
    using namespace Qt::Literals::StringLiterals;
    QList<QWidget *> shown;
    for (QWidget *w : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            shown.append(w);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QVERIFY2(bar->rect().contains(shown[i]->geometry()), qPrintable(shown[i]->objectName()));
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                     qPrintable(shown[i]->objectName() + u" / "_s + shown[j]->objectName()));
    }
}
