// The batch expiry typed by keys into a receipt's masked expiry box, with
// slashes or as digits, into the empty mask or over an expiry shown: the rows
// the receiving windows' tests share (columns held, typed, shown, stored).
#pragma once

#include <QDate>
#include <QtTest>

namespace qm::test {

inline void addExpiryKeyCases()
{
    QTest::addColumn<QString>("held");  // the box's text before the keys
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("stored");  // invalid: none
    const QDate dec15(2026, 12, 15);
    QTest::newRow("slashes, two-digit year") << "" << "15/12/26" << "15/12/2026" << dec15;
    QTest::newRow("six digits") << "" << "151226" << "15/12/2026" << dec15;
    QTest::newRow("slashes, four-digit year") << "" << "15/12/2026" << "15/12/2026" << dec15;
    QTest::newRow("eight digits") << "" << "15122026" << "15/12/2026" << dec15;
    QTest::newRow("one-digit parts") << "" << "1/2/27" << "01/02/2027" << QDate(2027, 2, 1);
    QTest::newRow("two-digit year over an expiry shown") << "30/11/2027" << "15/12/26" << "15/12/2026" << dec15;
    QTest::newRow("six digits over an expiry shown") << "30/11/2027" << "151226" << "15/12/2026" << dec15;
    QTest::newRow("31 November: none") << "" << "31/11/26" << "31/11/26__" << QDate();
}

}  // namespace qm::test
