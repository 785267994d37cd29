// The batch expiry typed by keys into a receipt's masked expiry box, with
// slashes or as digits, into the empty mask or over an expiry shown, or over
// a part of it double-clicked, typed or pasted, or a text dragged from
// elsewhere and dropped on a part: the rows the receiving windows' tests
// share (columns held, over, how, typed, shown, stored), and the operator's
// keys for a row.
#pragma once

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

#include "pastedates.h"

namespace qm::test {

inline void addExpiryKeyCases()
{
    QTest::addColumn<QString>("held");  // the box's text before the keys
    QTest::addColumn<QString>("over");  // the part double-clicked first ("day", "month", "year"); "": none
    QTest::addColumn<QString>("how");   // "typed"; "pasted": Ctrl+V with the text on the clipboard; "dropped": on the part
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("stored");  // invalid: none
    const QDate dec15(2026, 12, 15);
    QTest::newRow("slashes, two-digit year") << "" << "" << "typed" << "15/12/26" << "15/12/2026" << dec15;
    QTest::newRow("six digits") << "" << "" << "typed" << "151226" << "15/12/2026" << dec15;
    QTest::newRow("slashes, four-digit year") << "" << "" << "typed" << "15/12/2026" << "15/12/2026" << dec15;
    QTest::newRow("eight digits") << "" << "" << "typed" << "15122026" << "15/12/2026" << dec15;
    QTest::newRow("one-digit parts") << "" << "" << "typed" << "1/2/27" << "01/02/2027" << QDate(2027, 2, 1);
    QTest::newRow("two-digit year over an expiry shown") << "30/11/2027" << "" << "typed" << "15/12/26" << "15/12/2026" << dec15;
    QTest::newRow("six digits over an expiry shown") << "30/11/2027" << "" << "typed" << "151226" << "15/12/2026" << dec15;
    const QDate jan20(2027, 1, 20);
    QTest::newRow("six digits over the day") << "15/12/2026" << "day" << "typed" << "200127" << "20/01/2027" << jan20;
    QTest::newRow("slashes over the month") << "15/12/2026" << "month" << "typed" << "20/01/2027" << "20/01/2027" << jan20;
    QTest::newRow("pasted over the month") << "15/12/2026" << "month" << "pasted" << "20/01/2027" << "20/01/2027" << jan20;
    QTest::newRow("the day alone over the day") << "15/12/2026" << "day" << "typed" << "20" << "20/12/2026" << QDate(2026, 12, 20);
    QTest::newRow("31 November: none") << "" << "" << "typed" << "31/11/26" << "31/11/26__" << QDate();
    // A date written year first, as other programs write it, pasted or
    // dropped on any part: the date whole (it gave 15/12/2022 on the year,
    // 12/02/7012 on the day); other text refused, the expiry kept.
    QTest::newRow("year first dropped on the year") << "15/12/2026" << "year" << "dropped" << "2027-01-20" << "20/01/2027" << jan20;
    QTest::newRow("year first dropped on the day") << "15/12/2026" << "day" << "dropped" << "2027-01-20" << "20/01/2027" << jan20;
    QTest::newRow("year first pasted on the year") << "15/12/2026" << "year" << "pasted" << "2027-01-20" << "20/01/2027" << jan20;
    QTest::newRow("year first pasted on the day") << "15/12/2026" << "day" << "pasted" << "2027-01-20" << "20/01/2027" << jan20;
    QTest::newRow("year first with slashes pasted: refused") << "15/12/2026" << "year" << "pasted" << "2027/01/20" << "15/12/2026" << dec15;
    QTest::newRow("words dropped on the month: refused") << "15/12/2026" << "month" << "dropped" << "next Tuesday" << "15/12/2026" << dec15;
}

// The row's keys into the expiry box, entered by Tab (its text selected):
// the part double-clicked first, then the text typed or pasted; or the text
// dropped on the part. A text refused says so (in a box the test answers).
inline void enterExpiry(QLineEdit* expiry, const QString& over, const QString& how, const QString& text)
{
    if (how == QLatin1String("dropped")) {
        const int part = over == QLatin1String("day") ? 0 : over == QLatin1String("month") ? 1 : 2;
        QString why;
        QVERIFY2(pasteOnPart(expiry, expiry, PasteWay::Drop, kDateParts[part], text, &why), qPrintable(why));
        return;
    }
    const bool pasted = how == QLatin1String("pasted");
    if (!over.isEmpty()) {
        // The middle of the part, as the operator double-clicks it.
        expiry->setCursorPosition(over == QLatin1String("day") ? 1 : over == QLatin1String("month") ? 4 : 8);
        QTest::mouseDClick(expiry, Qt::LeftButton, {}, expiry->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
    }
    if (pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(expiry, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(expiry, text);
    }
}

}  // namespace qm::test
