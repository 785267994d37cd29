#pragma once
// A stock document window saved with F2 while a Year-End has closed the
// creditors' period, as the window tests check it: refused before any
// authoriser is asked, nothing written.
#include "core/dbconnection.h"
#include "testsupport.h"

#include <QWidget>
#include <QtTest>
#include <initializer_list>

namespace qm::test {

// What each query reads, joined by "/": a state to compare before and after.
inline QString scalarsOf(DbConnection& db, std::initializer_list<const char*> queries)
{
    QStringList parts;
    for (const char* sql : queries) parts << db.scalar(QString::fromLatin1(sql)).toString();
    return parts.join(QLatin1Char('/'));
}

// F2 pressed in `box`: the creditors' words and stop icon, and no
// authoriser asked (`opened` lists the windows the opener was asked for).
inline void f2RefusedInAClosedCreditorsPeriod(ScriptedMessages& messages, QStringList& opened, QWidget* box)
{
    messages.clear();
    opened.clear();
    QTest::keyClick(box, Qt::Key_F2);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Invalid Transaction Date. Your Date Does Not Fall Into The Current Creditors Period")});
    QCOMPARE(messages.titles(), QStringList{QStringLiteral("Creditors Error")});
    QCOMPARE(messages.boxes.first().icon, MsgIcon::Stop);
    QVERIFY(!opened.contains(QStringLiteral("frmAuthorise")));
}

}  // namespace qm::test
