// Tender exchange rates and discounts (the rules of an edit, the save with
// its history) and the forex-rated departments' rate, with both windows.
#include "core/globals.h"
#include "core/workstation.h"
#include "reference/forexrate.h"
#include "reference/referenceschema.h"
#include "reference/tenderexchange.h"
#include "reference/ui/frmforexechangerates.h"
#include "reference/ui/frmtenderexchange.h"
#include "testsupport.h"
#include "userpace.h"
#include "core/ui/qtmessageservice.h"
#include "testmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace tst_tenderrates {

using namespace qm;
using reference::TenderExchange;

// The rules and formats are tested as plain calls without a database; the tests of the saves and
// the two windows each build their own TestEnv. The expected counts of 6 are the tenders that the
// schema module brings along.
class TstTenderRates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cap is the highest discount allowed, in percent. Rows in which nothing is applied leave
    // the two expected values empty, as the test stops before it reads them.
    void rules_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("cap");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("rateAfter");
        QTest::addColumn<QString>("discountAfter");
        QTest::addColumn<bool>("capped");
        QTest::newRow("plain") << "13.5" << "2" << "10" << true << "13.5" << "2" << false;
        // A discount above 99 is dropped to 0 and not cut to the cap, so capped stays false even
        // though the value changed; exactly 99 in the next row is kept.
        QTest::newRow("99.5 becomes 0") << "1" << "99.5" << "100" << true << "1" << "0" << false;
        QTest::newRow("99 with cap 99 stays") << "1" << "99" << "99" << true << "1" << "99" << false;
        // 7 is above the cap of 5, so it is lowered to 5 and capped tells the caller to report it.
        QTest::newRow("7 with cap 5") << "1" << "7" << "5" << true << "1" << "5" << true;
        // With a cap of 0 any positive discount is cut: 3 becomes 0 and, unlike the 0 that
        // replaces 99.5, it counts as capped.
        QTest::newRow("no controls row: cap 0") << "1" << "3" << "0" << true << "1" << "0" << true;
        QTest::newRow("rate 0 becomes 1") << "0" << "1" << "5" << true << "1" << "1" << false;
        // The rate has no error for zero or less; such a figure is replaced by 1.
        QTest::newRow("negative rate becomes 1") << "-2.5" << "1" << "5" << true << "1" << "1" << false;
        QTest::newRow("discount text becomes 0") << "2" << "abc" << "5" << true << "2" << "0" << false;
        QTest::newRow("empty discount becomes 0") << "2" << "" << "5" << true << "2" << "0" << false;
        // The cap works upwards only, so a discount below zero goes through unchanged.
        QTest::newRow("negative discount passes") << "2" << "-3" << "5" << true << "2" << "-3" << false;
        // The two figures are not treated alike: a rate that is no number cancels the whole edit,
        // while a discount that is no number only becomes 0.
        QTest::newRow("rate text: nothing applied") << "abc" << "2" << "5" << false << "" << "" << false;
        // Thousands separators are accepted, which lets a rate shown by formatRate be read in
        // again.
        QTest::newRow("grouped rate") << "1,234.000000000000" << "1" << "5" << true << "1234" << "1" << false;
        // A scan is no rate (its box refuses it in words), nor a discount.
        QTest::newRow("a scan as the rate: nothing applied") << "2000000000268" << "2" << "5" << false << "" << "" << false;
        QTest::newRow("scans beyond the rate type: nothing applied") << "20000000002686001234567890" << "2" << "5" << false << "" << "" << false;
        QTest::newRow("a scan as the discount becomes 0") << "2" << "20000000002686001234567890" << "5" << true << "2" << "0" << false;
    }
    void rules()
    {
        QFETCH(QString, rate);
        QFETCH(QString, discount);
        QFETCH(QString, cap);
        QFETCH(bool, applied);
        QFETCH(QString, rateAfter);
        QFETCH(QString, discountAfter);
        QFETCH(bool, capped);
        // The parsed cap is used without a check, so each data row needs a cap that is a number.
        const auto e = TenderExchange::applyRules(rate, discount, *Money::parse(cap));
        QCOMPARE(e.has_value(), applied);
        // An edit that was not applied has no value, and reading its members below would be
        // undefined.
        if (!e) return;
        // Compares numbers and not texts: "1,234.000000000000" and "1234" are the same rate.
        QCOMPARE(e->rate, *Rate::parse(rateAfter));
        QCOMPARE(e->discount, *Money::parse(discountAfter));
        QCOMPARE(e->capped, capped);
    }

    // Rates are shown with twelve decimals and thousands separators, discounts with two decimals.
    void formats()
    {
        QCOMPARE(TenderExchange::formatRate(*Rate::parse("1234567.5")), QStringLiteral("1,234,567.500000000000"));
        QCOMPARE(TenderExchange::formatRate(Rate(1)), QStringLiteral("1.000000000000"));
        // Pins the rounding of a half: 2.005 goes up to 2.01, where rounding to the even digit
        // would give 2.00.
        QCOMPARE(TenderExchange::formatDiscount(*Money::parse("2.005")), QStringLiteral("2.01"));
        QCOMPARE(TenderExchange::capMessage(Money(5)), QStringLiteral("The maximum discount allowed is 5%"));
        // The cap is shown without trailing zeros: 5 and 2.5, not 5.00 and 2.50.
        QCOMPARE(TenderExchange::capMessage(*Money::parse("2.5")), QStringLiteral("The maximum discount allowed is 2.5%"));
    }

    void saveWritesRatesAndHistory()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        // TIMETRANS in the history is compared with this moment below.
        Clock::setFixed(QDateTime(QDate(2026, 6, 1), QTime(8, 30)));
        // A tender without a transaction type is not listed.
        db.execute("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME) VALUES (500, 'Orphan')");
        auto rows = TenderExchange::list(db);
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.first().tenderName, QStringLiteral("Cash"));  // by name
        // The loop works on references so that the changes reach the list handed to the save. Rows
        // are picked by name, not by position.
        for (auto& r : rows) {
            if (r.tenderName == "US Dollar") {
                // Ten decimals must come back unchanged from both the rate and its history.
                r.rate = *Rate::parse("0.0725123456");
                r.discount = Money(3);
            }
            if (r.tenderName == "Cheque") r.rate = Rate(-1);
        }
        // After the rows come the user, the one who authorised the change and the branch; the
        // history check below finds them as 4, 9 and "12".
        TenderExchange::save(db, rows, 4, 9, "12");
        QCOMPARE(Rate::fromVariant(db.scalar("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = 3")), *Rate::parse("0.0725123456"));
        QCOMPARE(Money::fromVariant(db.scalar("SELECT MAXDISCOUNT FROM TRANTYPE WHERE TRANTYPE = 3")), Money(3));
        // This is the Cheque row, saved with a rate of -1. The save itself puts a rate below zero
        // to 1, also when the list did not pass through applyRules.
        QCOMPARE(Rate::fromVariant(db.scalar("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = 1")), Rate(1));
        // Only two tenders were edited, yet each listed tender gets a history row.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TENDEREXCHANGEHISTORY").toInt(), 6);
        const auto h = db.firstRow("SELECT BRANCHNO, USERID, AUTHORIZEDBY, EXCHANGERATE, MAXDISCOUNT, TIMETRANS FROM TENDEREXCHANGEHISTORY "
                                   "WHERE TENDERTYPEID = 3");
        QCOMPARE(h->value(0).toString(), QStringLiteral("12"));
        QCOMPARE(h->value(1).toInt(), 4);
        QCOMPARE(h->value(2).toInt(), 9);
        QCOMPARE(Rate::fromVariant(h->value(3)), *Rate::parse("0.0725123456"));
        QCOMPARE(Money::fromVariant(h->value(4)), Money(3));
        QCOMPARE(h->value(5).toDateTime(), QDateTime(QDate(2026, 6, 1), QTime(8, 30)));
        // Saving again without changes adds a second set of history rows.
        TenderExchange::save(db, TenderExchange::list(db), 4, 9, "12");
        // 6 rows from the first save and 6 from the second.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TENDEREXCHANGEHISTORY").toInt(), 12);
    }

    // A rate beyond an exchange rate's limit or a discount beyond a
    // percentage is refused in words and nothing is written: no rate, no
    // history row.
    void saveRefusesAFigureBeyondItsLimit_data()
    {
        // An empty message means that the save is expected to succeed.
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::newRow("a rate far past the limit") << "900000000" << "0" << "Exchange Rate must not be above 100,000";
        // Only 0.000001 above the limit, so the check must not round the rate first.
        QTest::newRow("a rate just past the limit") << "100000.000001" << "0" << "Exchange Rate must not be above 100,000";
        QTest::newRow("a scan as the discount") << "1" << "2000000001234" << "Discount % must not be above 100";
        // Both limits belong to the allowed range.
        QTest::newRow("at the limits") << "100000" << "100" << "";
    }
    void saveRefusesAFigureBeyondItsLimit()
    {
        QFETCH(QString, rate);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        auto rows = TenderExchange::list(db);
        // A copy of the row as stored, taken before the edit, to compare with after a refused
        // save.
        const reference::TenderRate held = rows.last();
        // The bad figure sits in the last row. A save that checked and wrote row by row would
        // already have written the tenders before it, and the history count of 0 below would fail.
        rows.last().rate = *Rate::parse(rate);
        rows.last().discount = *Money::parse(discount);
        // The save returns true only if it wrote the figures; a refused figure gives false and a
        // message, not an exception.
        QCOMPARE(TenderExchange::save(db, rows, 4, 9, "12"), message.isEmpty());
        QCOMPARE(env.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (message.isEmpty()) return;
        QCOMPARE(env.messages().titles(), QStringList{"Tender Exchange Rates"});
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TENDEREXCHANGEHISTORY").toInt(), 0);
        QCOMPARE(TenderExchange::list(db).last().rate, held.rate);
        QCOMPARE(TenderExchange::list(db).last().discount, held.discount);
    }

    // Makes the database refuse one history row and checks that the rates and history rows of the
    // other tenders are undone with it.
    void saveIsAllOrNothing()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        auto rows = TenderExchange::list(db);
        // The changed rate belongs to the first tender and the refusal to the last, so the failure
        // comes from a different tender than the change that has to be undone.
        rows.first().rate = Rate(5);
        // The last tender's history row is refused by the database.
        const int last = rows.last().tenderType;
        // The trigger needs two spellings: PostgreSQL calls a separate function that raises the
        // error, while the other branch raises it inside the trigger with SQLite's RAISE.
        if (test::onPostgres()) {
            db.execute("CREATE FUNCTION refuse_history() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql");
            db.execute(QString("CREATE TRIGGER refuse BEFORE INSERT ON TENDEREXCHANGEHISTORY FOR EACH ROW WHEN (NEW.TENDERTYPEID = %1) "
                               "EXECUTE FUNCTION refuse_history()").arg(last));
        } else {
            db.execute(QString("CREATE TRIGGER refuse BEFORE INSERT ON TENDEREXCHANGEHISTORY WHEN NEW.TENDERTYPEID = %1 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(last));
        }
        // A database error leaves the save as an AppError, unlike a figure beyond its limit, which
        // ends in a message and false.
        QVERIFY_THROWS_EXCEPTION(AppError, TenderExchange::save(db, rows, 1, 0, "1"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TENDEREXCHANGEHISTORY").toInt(), 0);
        // The 5 is gone again and the rate is back at 1.
        QCOMPARE(Rate::fromVariant(db.scalar("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = ?", {rows.first().tenderType})), Rate(1));
    }

    // Walks through an edit as an operator makes it: pick a row, change both boxes, confirm with
    // Enter, save with F2.
    void tenderWindow()
    {
        test::TestEnv env({reference::schemaModule()});
        // This is the cap the window applies to the discount typed below; it is set before the
        // window is built.
        env.db().execute("UPDATE CONTROLS SET MAXDISCOUNT = 5");
        // User 3 and branch "2" are found again in the history rows at the end.
        test::editSession([&](Session& edited) {
            edited.user.id = 3;
            edited.branch.branchNo = "2";
        });
        reference::frmTenderExchange w;
        // The leading 8 ends up as AUTHORIZEDBY in the history.
        w.takeInput({8, 1, true, false, QDateTime(), true});
        w.show();
        QApplication::setActiveWindow(&w);
        // The hasFocus checks below hold only in an active window, so the test waits for that
        // before it sends keys.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tender Exchange Rates"));
        auto* grid = w.findChild<QTableWidget*>("dgBanking");
        QCOMPARE(grid->rowCount(), 6);
        // Columns 2, 3 and 4 of the grid show the name, the rate and the discount.
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("Cash"));
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("1.000000000000"));
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("0.00"));
        auto* rate = w.findChild<QLineEdit*>("txtExchangeRate");
        auto* discount = w.findChild<QLineEdit*>("txtDiscount");
        QCOMPARE(discount->text(), QStringLiteral("0"));

        // Enter in the grid edits the second row (Cheque).
        grid->setFocus();
        // The grid is sorted by name, which puts Cheque right after Cash.
        grid->setCurrentCell(1, 2);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(w.findChild<QLineEdit*>("txtTender")->text(), QStringLiteral("Cheque"));
        QVERIFY(rate->hasFocus());
        rate->setText("abc");
        QTest::keyClick(rate, Qt::Key_Return);  // not a number: the old text comes back
        QCOMPARE(rate->text(), QStringLiteral("1.000000000000"));
        // The cursor moves on even though the text was rejected and put back.
        QVERIFY(discount->hasFocus());
        rate->setText("2.5");
        discount->setText("7");
        // Enter in the discount box applies both boxes to the row: the rate becomes 2.5, and the 7
        // is cut to the cap of 5 with a message.
        QTest::keyClick(discount, Qt::Key_Return);
        QCOMPARE(env.messages().texts(), QStringList{"The maximum discount allowed is 5%"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Tender Discount Error"));
        QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("2.500000000000"));
        QCOMPARE(grid->item(1, 4)->text(), QStringLiteral("5.00"));
        // After an applied edit the grid moves from row 1 to row 2 and the rate box is emptied,
        // ready for the next tender.
        QCOMPARE(grid->currentRow(), 2);
        QVERIFY(rate->text().isEmpty());

        env.messages().clear();
        // The key goes to the window itself, not to one of its boxes. Until here the edit is only
        // in the grid; this writes it.
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(env.messages().texts(), QStringList{"Tender Exchange Rates Updated Successfully"});
        // Success is shown with the warning icon too.
        QCOMPARE(env.messages().boxes[0].icon, MsgIcon::Warning);
        QCOMPARE(Rate::fromVariant(env.db().scalar("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = 1")), *Rate::parse("2.5"));
        // All six rows carry the authoriser, user and branch, not just the one for Cheque.
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM TENDEREXCHANGEHISTORY WHERE AUTHORIZEDBY = 8 AND USERID = 3 AND BRANCHNO = '2'").toInt(), 6);
    }

    // A rate typed and F2 at once, from the rate box: saved as the box
    // shows it, once; the keys typed on after the save (the rest of a
    // figure, Enter, F2) change nothing. A rate the save cannot take is
    // refused in words with the figure selected, so the one typed next
    // replaces it. Typed as the operator types, into the program's boxes.
    void aRateTypedIsSavedAsShown_data()
    {
        // Plain entries are typed as text, those in angle brackets are pressed as keys, and the
        // one in square brackets clicks the button of that name.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("saved");  // US Dollar's rate after
        QTest::addColumn<QStringList>("boxes");
        const QString updated = "Tender Exchange Rates Updated Successfully";
        const QString unchanged = "No exchange rate or discount has been changed";
        // The first F2 saves 1.3 and Enter closes its box. The 72, Enter and second F2 then find
        // nothing changed, which gives the second box, and the last Enter closes that one.
        QTest::newRow("1.3, F2, then 72 Enter F2") << QStringList{"1.3", "<F2>", "<Return>", "72", "<Return>", "<F2>", "<Return>"} << "1.3"
                                                  << QStringList{updated, unchanged};
        QTest::newRow("1.3, Alt+S") << QStringList{"1.3", "<Alt+S>", "<Return>"} << "1.3" << QStringList{updated};
        QTest::newRow("1.3, Save clicked") << QStringList{"1.3", "[cmdSave]", "<Return>"} << "1.3" << QStringList{updated};
        // The refused 1.3x stays selected, so typing 1.4 replaces it; without the selection the
        // new figure would be added to the old text.
        QTest::newRow("no number, F2, then 1.4 F2") << QStringList{"1.3x", "<F2>", "<Return>", "1.4", "<F2>", "<Return>"} << "1.4"
                                                    << QStringList{"The exchange rate must be numeric", updated};
        // Here the window refuses a rate of 0 with a message, although applyRules on its own would
        // turn it into 1.
        QTest::newRow("0, F2, then 1.4 F2") << QStringList{"0", "<F2>", "<Return>", "1.4", "<F2>", "<Return>"} << "1.4"
                                            << QStringList{"The exchange rate must be above 0", updated};
    }
    void aRateTypedIsSavedAsShown()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, saved);
        QFETCH(QStringList, boxes);
        test::TestEnv env({reference::schemaModule()});
        reference::frmTenderExchange w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* grid = w.findChild<QTableWidget*>("dgBanking");
        // The row is looked up by its name; -1 means not found and fails the check after the loop.
        int dollar = -1;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 2)->text() == "US Dollar") dollar = r;
        QVERIFY(dollar >= 0);
        grid->setFocus();
        grid->setCurrentCell(dollar, 2);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(w.findChild<QLineEdit*>("txtExchangeRate")->hasFocus());

        // Real message boxes are needed here, because the Enter keys in the list are meant to
        // close them. The recording service of the test environment is put back afterwards.
        setMessageService(std::make_shared<QtMessageService>());
        test::userpace::Typist typed(&w, keys);
        const bool done = typed.run();
        // Put back before the first check, since a failing check leaves the function at once and
        // later tests would then open real boxes. The deleter does nothing because the service
        // belongs to env, and the shared pointer must not delete it.
        setMessageService(std::shared_ptr<MessageService>(&env.messages(), [](MessageService*) {}));
        QVERIFY(done);
        // Compares the boxes in the order they appeared, so a box too many or too few fails as
        // well.
        QCOMPARE(typed.texts(), boxes);
        QCOMPARE(Rate::fromVariant(env.db().scalar("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = 3")), *Rate::parse(saved));
        // One save: one history row per tender.
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM TENDEREXCHANGEHISTORY").toInt(), grid->rowCount());
    }

    // Takes one rate through the window, first refused as text, then as too large, then saved, and
    // last with its row gone. The save is also called directly for a figure beyond the limit.
    void forexRate()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        // The rate is loaded as text without trailing zeros, ready for the box.
        QCOMPARE(reference::ForexRate::load(db), QStringLiteral("1"));
        reference::frmForexEchangeRates w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Exchange Rate"));
        auto* rate = w.findChild<QLineEdit*>("txtExchangeRate");
        // The old rate is selected when the window opens, so typing replaces it.
        QCOMPARE(rate->selectedText(), QStringLiteral("1"));
        auto* save = w.findChild<QPushButton*>("cmdSave");
        rate->setText("ten");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Invalid exchange rate"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Tariffs Error"));
        // A scan is refused in the box's words as Save leaves the box, and
        // by the save itself: nothing is written.
        env.messages().clear();
        rate->setText("2000000000268");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Exchange Rate must not be above 100,000"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Tariffs Error"));
        // The refused figure stays in the box, selected, for the next one to replace.
        QCOMPARE(rate->selectedText(), QStringLiteral("2000000000268"));
        // The save has its own limit check and reports it through its result, even for more digits
        // than a 64-bit integer holds.
        QCOMPARE(reference::ForexRate::save(db, "20000000002686001234567890"), reference::ForexRate::SaveResult::BeyondLimit);
        // Still the rate from the start, so none of the refused figures was written.
        QCOMPARE(Rate::fromVariant(db.scalar("SELECT FOREXRATEDDEPTEXCHANGERATE FROM CONTROLS")), Rate(1));
        rate->setText("-0.25");  // any number is accepted
        QTest::mouseClick(save, Qt::LeftButton);
        // Looks only at the last message, because the list was not emptied after the refusal
        // before it.
        QCOMPARE(env.messages().texts().last(), QStringLiteral("Pricing Structure updated successfully"));
        QCOMPARE(Rate::fromVariant(db.scalar("SELECT FOREXRATEDDEPTEXCHANGERATE FROM CONTROLS")), *Rate::parse("-0.25"));
        // Loads again from the database, so the box shows what was stored and not what was typed.
        w.loadValue();
        QCOMPARE(rate->text(), QStringLiteral("-0.25"));

        // Without the counters row the save says so instead of reporting success.
        env.messages().clear();
        db.execute("DELETE FROM CONTROLS");
        w.loadValue();
        // With no row to read, the box shows 0 and no error is raised by the load.
        QCOMPARE(rate->text(), QStringLiteral("0"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Record not found"});
    }
};

}  // namespace tst_tenderrates

// As in other Qt tests kept in one source file, the moc output has to be included after the class,
// or its test slots would not be known to Qt and the link would fail.
QM_TEST_MAIN(tst_tenderrates::TstTenderRates)
#include "tst_tenderrates.moc"
