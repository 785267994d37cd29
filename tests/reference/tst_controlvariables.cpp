// The control variables: load, save of changed values only, all or nothing,
// and the window driven through its widgets.
#include "core/counters.h"
#include "core/globals.h"
#include "reference/controlvariables.h"
#include "reference/referenceschema.h"
#include "reference/ui/frmcontrolvariables.h"
#include "testsupport.h"
#include "testmain.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Tests the control variables at two levels. The first tests call load and save directly and read
// the CONTROLS row back. The later ones build the window over the same row, type into its widgets
// and press its save button. In both, a change reaches the database only through a save, and the
// recorded message boxes show what the user would be told. The declaration below makes the field
// type known to Qt's metatype system, so that a test's data table can carry it as a column.
Q_DECLARE_METATYPE(qm::reference::ControlField)

namespace tst_controlvariables {

using namespace qm;
using reference::ControlField;
using reference::ControlVariables;

// Each test builds its own TestEnv, so none depends on rows, messages or counters left by another.
// QtTest pairs a slot with the one of the same name ending in _data and runs it once per row, so
// the two must be renamed together.
class TstControlVariables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savesOnlyWhatChanged()
    {
        // The fresh schema starts the transaction counter at 1, which the first compare relies on.
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        auto values = ControlVariables::load(db);
        QVERIFY(values);
        QCOMPARE(values->value(ControlField::TransNo).toLongLong(), 1);
        // Another till takes numbers while the window is open.
        Counters::take(db, "NEXTTRANSACTIONNO");
        // The two takes hand out 1 and 2 and leave the counter at 3, while the loaded values still
        // hold 1. A save that wrote back every loaded field would set it to 1 again and the same
        // numbers would be given twice.
        Counters::take(db, "NEXTTRANSACTIONNO");
        QCOMPARE(ControlVariables::save(db, {{ControlField::VatRegNo, "VAT-123"}, {ControlField::SlipMessage, "Thank you,Come again"}}),
                 ControlVariables::SaveResult::Saved);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 3);  // not wound back
        QCOMPARE(db.scalar("SELECT VATREGNO FROM CONTROLS").toString(), QStringLiteral("VAT-123"));
        // The next document after setting the counter to 5000 gets 5000.
        ControlVariables::save(db, {{ControlField::TransNo, "5000"}});
        // Take comes before peek because it moves the counter on: it returns 5000 and leaves 5001.
        // The figure saved is thus the next number to hand out, not the last one used.
        QCOMPARE(Counters::take(db, "NEXTTRANSACTIONNO"), 5000);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 5001);
        // An amount goes in as text, with its thousands comma, and a date as a QDate. One save
        // takes both kinds in one list of changes.
        ControlVariables::save(db, {{ControlField::MinPrintValue, "1,250.50"}, {ControlField::PeriodStart, QDate(2026, 1, 1)}});
        // Both sides are turned into Money, so the compare is of amounts and not of how the column
        // returns them.
        QCOMPARE(Money::fromVariant(db.scalar("SELECT MININVPRINTVAL FROM CONTROLS")), *Money::parse("1250.5"));
        QCOMPARE(db.scalar("SELECT FIRSTDAY FROM CONTROLS").toDate(), QDate(2026, 1, 1));
    }

    // A figure beyond its kind's limit (a scan; a number beyond what the
    // column holds, once a coded overflow), or a letter where a number is
    // due (once "13 Type mismatch"), is refused in its box's words and
    // nothing is written.
    void figureBeyondItsLimitWritesNothing_data()
    {
        QTest::addColumn<ControlField>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("a scan as the next transaction no") << ControlField::TransNo << "2000000000268"
                                                           << "Next Transaction No must not be above 999,999,999";
        // 3000000000 fits a 64-bit integer but is above 2147483647, the most a signed 32-bit one
        // holds, so the limit must be checked before any narrowing.
        QTest::newRow("a product no beyond a whole number") << ControlField::NextProductNo << "3000000000"
                                                            << "Next Product No must not be above 999,999,999";
        QTest::newRow("a scan as the cash-up point") << ControlField::TillCashUp << "6001234567890"
                                                     << "Till Cash Up Point must not be above 999,999,999";
        // The limit belongs to the field: 100 for the interest, 999,999,999 for the numbers and
        // 999,999,999.99 for the amount.
        QTest::newRow("a scan as the interest") << ControlField::Interest << "2000000001234" << "Interest % must not be above 100";
        QTest::newRow("a scan as the minimum print value") << ControlField::MinPrintValue << "2000000001784"
                                                           << "Minimum Inv Print Value must not be above 999,999,999.99";
        // Too long even for a 64-bit integer, yet the answer must be the limit and not "must be
        // numeric", so a failed conversion alone does not decide the message.
        QTest::newRow("an over-long department no") << ControlField::NextDeptNo << "99999999999999999999999"
                                                    << "Next Department No must not be above 999,999,999";
        // The field is NextLocationNo but its words say Category. The message follows the words,
        // so do not align one with the other.
        QTest::newRow("a letter as the category no") << ControlField::NextLocationNo << "x" << "Next Category No must be numeric";
        QTest::newRow("letters in product no") << ControlField::NextProductNo << "12AB" << "Next Product No must be numeric";
        QTest::newRow("empty cash-up point") << ControlField::TillCashUp << "" << "Till Cash Up Point must be numeric";
        QTest::newRow("letters in interest") << ControlField::Interest << "ten" << "Interest % must be numeric";
        // The last character is the letter O. A parser that stops at the first non-digit would
        // accept this as 12.
        QTest::newRow("a letter as the cash-up point") << ControlField::TillCashUp << "12O" << "Till Cash Up Point must be numeric";
        QTest::newRow("no transaction no") << ControlField::TransNo << "" << "Next Transaction No must be numeric";
        QTest::newRow("a letter as the interest") << ControlField::Interest << "x" << "Interest % must be numeric";
    }
    void figureBeyondItsLimitWritesNothing()
    {
        QFETCH(ControlField, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        const auto before = ControlVariables::load(db);
        // Starts at a field that no row uses as its bad one, so the compare with control passes
        // only if save has set it.
        ControlField refused = ControlField::VatRegNo;
        // A good change goes along with the bad one. If save wrote the fields one by one, NEW
        // would stay behind and the compare with the earlier load would fail.
        QCOMPARE(ControlVariables::save(db, {{ControlField::VatRegNo, "NEW"}, {control, text}}, &refused), ControlVariables::SaveResult::Refused);
        QCOMPARE(refused, control);
        // The whole list is compared, so a second box fails the test as well as a wrong text.
        QCOMPARE(env.messages().texts(), QStringList{message});
        QCOMPARE(env.messages().titles(), QStringList{"Control Variables Error"});
        QCOMPARE(ControlVariables::load(db), before);
    }

    // Without the CONTROLS row, load gives an empty result and save answers NoRow, kept apart from
    // Refused because the value itself is good.
    void noRow()
    {
        test::TestEnv env({reference::schemaModule()});
        env.db().execute("DELETE FROM CONTROLS");
        QVERIFY(!ControlVariables::load(env.db()));
        QCOMPARE(ControlVariables::save(env.db(), {{ControlField::VatRegNo, "X"}}), ControlVariables::SaveResult::NoRow);
    }

    void windowSavesThroughItsControls()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        // Set before the window is built, so that its boxes have known figures to show.
        db.execute("UPDATE CONTROLS SET MININVPRINTVAL = ?, INTERESTPERCENT = ?", {Money::parse("1234.5")->toVariant(), 2});
        reference::frmControlVariables w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Set Control Information"));
        QCOMPARE(w.findChild<QLineEdit*>("txtMinPrintValue")->text(), QStringLiteral("1,234.50"));
        QCOMPARE(w.findChild<QLineEdit*>("txtInterest")->text(), QStringLiteral("2"));
        // Widgets are found by object name. findChild returns null for an unknown name, so
        // renaming one in the form breaks this test at the next use of the pointer.
        auto* product = w.findChild<QLineEdit*>("txtProductNo");
        // Emptied first, as typed keys are added to the text already in the box.
        product->clear();
        QTest::keyClicks(product, "900");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Control Variables set"});
        // Indexing is in range here because the compare above has already ended the test unless
        // there is exactly one box.
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Control Variables"));
        QCOMPARE(env.messages().boxes[0].icon, MsgIcon::Information);
        QCOMPARE(db.scalar("SELECT NEXTPRODUCTNO FROM CONTROLS").toInt(), 900);
        // The amount was shown as 1,234.50 and not touched. It must still be 1234.5 after the
        // product number is saved.
        QCOMPARE(Money::fromVariant(db.scalar("SELECT MININVPRINTVAL FROM CONTROLS")), *Money::parse("1234.5"));

        // A letter is refused in the box's words, the figure selected.
        env.messages().clear();
        product->setText("9x");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Next Product No must be numeric"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Control Variables Error"));
        // Asks the window for its own focus widget, which does not need the window to be active.
        // This test never waits for that.
        QCOMPARE(w.focusWidget(), product);
        QCOMPARE(product->selectedText(), QStringLiteral("9x"));
        QCOMPARE(db.scalar("SELECT NEXTPRODUCTNO FROM CONTROLS").toInt(), 900);

        env.messages().clear();
        // The row goes while the window is open and 9x is still in the box. The refusal comes
        // first again, so the figures are checked before the missing row is reported.
        db.execute("DELETE FROM CONTROLS");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Next Product No must be numeric"});
        // A good figure, different from the saved 900, lets the save get as far as the missing
        // row.
        product->setText("901");
        env.messages().clear();
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Record not found"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Control Variables Error"));
    }

    // The month end's step: the period's dates typed by keys over the dates
    // held, with or without separators, are the dates saved (a day the old
    // month does not have is not cut to it).
    void windowSavesTheDatesTyped_data()
    {
        QTest::addColumn<QString>("startTyped");
        QTest::addColumn<QString>("endTyped");
        // Held as an int and turned back into a Qt::Key where it is pressed.
        QTest::addColumn<int>("leaveKey");
        // Day, month and year without separators: 01122026 is 1 December 2026.
        QTest::newRow("digits, Tab") << "01122026" << "31122026" << int(Qt::Key_Tab);
        QTest::newRow("slashes, Enter") << "01/12/2026" << "31/12/2026" << int(Qt::Key_Return);
    }
    void windowSavesTheDatesTyped()
    {
        QFETCH(QString, startTyped);
        QFETCH(QString, endTyped);
        QFETCH(int, leaveKey);
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET FIRSTDAY = ?, LASTDAY = ?", {QDate(2026, 11, 1), QDate(2026, 11, 30)});
        reference::frmControlVariables w;
        w.show();
        w.activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus compares below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* end = w.findChild<QDateEdit*>("dtpEndDate");
        auto* start = w.findChild<QDateEdit*>("dtpStartDate");
        // The held month must have 30 days for the case to mean anything. The 31 is typed before
        // the month, and cutting it to November at once would end in 30 December.
        QCOMPARE(end->date(), QDate(2026, 11, 30));
        // Entered as the operator does, by Tab.
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(start, startTyped);
        QTest::keyClick(start, Qt::Key(leaveKey));
        // Either key must move on to the next box, from start to end and then to the VAT number,
        // so that the operator can type straight through.
        QCOMPARE(QApplication::focusWidget(), end);
        QTest::keyClicks(end, endTyped);
        QTest::keyClick(end, Qt::Key(leaveKey));
        QCOMPARE(QApplication::focusWidget(), w.findChild<QLineEdit*>("txtVatReg"));
        QCOMPARE(end->date(), QDate(2026, 12, 31));
        // The start is checked only after the end has been typed, so a change to it by the second
        // edit would show too.
        QCOMPARE(start->date(), QDate(2026, 12, 1));
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Control Variables set"});
        QCOMPARE(db.scalar("SELECT LASTDAY FROM CONTROLS").toDate(), QDate(2026, 12, 31));
        QCOMPARE(db.scalar("SELECT FIRSTDAY FROM CONTROLS").toDate(), QDate(2026, 12, 1));
    }
};

}  // namespace tst_controlvariables

QM_TEST_MAIN(tst_controlvariables::TstControlVariables)
#include "tst_controlvariables.moc"
