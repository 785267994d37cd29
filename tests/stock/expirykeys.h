// The batch expiry typed by keys into a receipt's masked expiry box, with
// slashes or as digits, into the empty mask or over an expiry shown, or over
// a part of it double-clicked, typed or pasted: the rows the receiving
// windows' tests share (columns held, over, pasted, typed, shown, stored),
// and the operator's keys for a row.
#pragma once

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

namespace qm::test {

inline void addExpiryKeyCases()
{
    QTest::addColumn<QString>("held");  // the box's text before the keys
    QTest::addColumn<QString>("over");  // the part double-clicked first ("day", "month", "year"); "": none
    QTest::addColumn<bool>("pasted");   // Ctrl+V with the text on the clipboard, not typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("stored");  // invalid: none
    const QDate dec15(2026, 12, 15);
    QTest::newRow("slashes, two-digit year") << "" << "" << false << "15/12/26" << "15/12/2026" << dec15;
    QTest::newRow("six digits") << "" << "" << false << "151226" << "15/12/2026" << dec15;
    QTest::newRow("slashes, four-digit year") << "" << "" << false << "15/12/2026" << "15/12/2026" << dec15;
    QTest::newRow("eight digits") << "" << "" << false << "15122026" << "15/12/2026" << dec15;
    QTest::newRow("one-digit parts") << "" << "" << false << "1/2/27" << "01/02/2027" << QDate(2027, 2, 1);
    QTest::newRow("two-digit year over an expiry shown") << "30/11/2027" << "" << false << "15/12/26" << "15/12/2026" << dec15;
    QTest::newRow("six digits over an expiry shown") << "30/11/2027" << "" << false << "151226" << "15/12/2026" << dec15;
    const QDate jan20(2027, 1, 20);
    QTest::newRow("six digits over the day") << "15/12/2026" << "day" << false << "200127" << "20/01/2027" << jan20;
    QTest::newRow("slashes over the month") << "15/12/2026" << "month" << false << "20/01/2027" << "20/01/2027" << jan20;
    QTest::newRow("pasted over the month") << "15/12/2026" << "month" << true << "20/01/2027" << "20/01/2027" << jan20;
    QTest::newRow("the day alone over the day") << "15/12/2026" << "day" << false << "20" << "20/12/2026" << QDate(2026, 12, 20);
    QTest::newRow("31 November: none") << "" << "" << false << "31/11/26" << "31/11/26__" << QDate();
}

// The row's keys into the expiry box, entered by Tab (its text selected):
// the part double-clicked first, then the text typed or pasted.
inline void enterExpiry(QLineEdit* expiry, const QString& over, bool pasted, const QString& text)
{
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
