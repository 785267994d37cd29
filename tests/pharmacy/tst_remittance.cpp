// Medical-aid remittances without windows: the rows a save writes (script
// awards, patients' unpaid amounts, payment lines, tender record, balance,
// journals, counters), the refusals that write nothing, the rollback of a
// save whose journal fails, the CSV import and the receipt's bytes and jobs.
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/messages.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "ledger/postingengine.h"
#include "pharmacy/remittance.h"
#include "pharmacy/remittancereceipt.h"
#include "pharmacy/remittancesave.h"
#include "platform/rawprint.h"
#include "remitfixture.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace qm;
using namespace qm::pharmacy;

namespace tst_remittance {

// A line entered as the operator would: the script looked up, the award typed.
void enter(test::RemitFixture& f, RemittanceCapture& c, int scriptNo, const QString& award)
{
    // The order matters. The lookup fills the entry with the claim and presets the award to the
    // full claim, so an award typed before it would be overwritten. Without a lookup
    // enterClaimLine answers NoScript, as captureLines shows.
    RemittanceEntry e;
    e.scriptNo = QString::number(scriptNo);
    QVERIFY(c.loadScriptClaim(f.db(), e));
    e.awarded = award;
    QCOMPARE(c.enterClaimLine(e), RemittanceCapture::EnterResult::Entered);
}

// Builds a form that saves as it stands. The tests then change one field or one database row to
// reach a single refusal, so a new required field has to be filled here too.
RemittanceForm formFor(const RemittanceCapture& c, const QString& tender = QStringLiteral("Cash"))
{
    RemittanceForm form;
    form.accountNo = QStringLiteral("CIM001");
    form.surname = QStringLiteral("Cimas");
    form.accountId = QStringLiteral("50");
    // The account the third journal credits. Zero here would mean that the debtor has no ledger
    // account yet, the case accountWithoutBalanceOrLedgerAccount covers.
    form.glAccountId = 700;
    form.accountPaymentType = 11;
    form.reference = QStringLiteral("EFT 123");
    form.tenderName = tender;
    form.lines = c.lines();
    return form;
}

// "journal:line:account:dr:cr:ref:details:rate:period" of every ledger row.
QStringList ledgerRows(DbConnection& db)
{
    QStringList out;
    // The ordering makes the list comparable with a fixed expectation: journals rise in the order
    // the save takes them, whatever order the table returns its rows in.
    QSqlQuery q = db.exec("SELECT JOURNALID, JOURNAL_LINENO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT, REF, DETAILS, EXCHANGERATE, PERIODID "
                          "FROM ACC_GLTRANSACTIONS ORDER BY JOURNALID, JOURNAL_LINENO");
    while (q.next()) {
        // The nine values go into one arg call, which replaces the places in a single pass. A
        // reference or detail text that held something like %1 would then stay as it is. Amounts
        // are brought to two decimals so that the driver's own number format does not matter.
        out << QStringLiteral("%1:%2:%3:%4:%5:%6:%7:%8:%9")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        Money::fromVariant(q.value(3)).toString(2), Money::fromVariant(q.value(4)).toString(2), q.value(5).toString(),
                        q.value(6).toString(), fmt::plain(Rate::fromVariant(q.value(7))), q.value(8).toString());
    }
    return out;
}

// "script:payment:line" of the payment lines.
QStringList paymentLines(DbConnection& db)
{
    QStringList out;
    // Sorted by transaction and then line, so that the line numbers of one remittance read 1, 2
    // and so on.
    QSqlQuery q = db.exec("SELECT SCRIPTNO, ACC_PAYMENT, TRANSLINENO FROM TRANSACTIONS ORDER BY TRANSNO, TRANSLINENO");
    while (q.next()) out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(2), q.value(2).toString());
    return out;
}

// What a refused save must have left alone.
QString untouched(test::RemitFixture& f)
{
    // Row counts, money totals and the three counters in one string, taken before and after a save
    // and compared. The counters belong in it because a refused or rolled back save must not use
    // up a payment, transaction or journal number. Each single arg call fills the lowest place
    // left, so the order of the calls is the order of the parts.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(f.count("TRANSACTIONS"))
        .arg(f.count("TRANSACTIONTOTALS"))
        .arg(f.count("ACC_GLTRANSACTIONS"))
        .arg(f.money("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 50").toString(2))
        .arg(f.money("SELECT SUM(MEDAIDAWARD) FROM SCRIPT").toString(2))
        .arg(f.money("SELECT SUM(UNPAIDSCRIPTS) FROM PATIENTDEPENDENTS").toString(2))
        .arg(f.db().scalar("SELECT NEXTPAYMENTNO FROM CONTROLS").toString(), f.db().scalar("SELECT NEXTTRANSACTIONNO FROM CONTROLS").toString(),
             f.db().scalar("SELECT NEXTJOURNALID FROM CONTROLS").toString());
}

QByteArray crlf(const QStringList& lines)
{
    // The last line gets its line end too, which join alone would leave out. Latin-1 turns each
    // character into one byte, so the printer's control characters pass unchanged.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

RemittanceReceipt sampleReceipt()
{
    RemittanceReceipt r;
    // One digit after the point and more than a thousand, so the receipt has to add both the
    // second decimal and the separator: 1,234.50.
    r.amountPaid = *Money::parse("1234.5");
    r.accountNo = QStringLiteral("CIM001");
    r.holder = {QStringLiteral("Messrs"), QStringLiteral("Medical"), QStringLiteral("Cimas"), QStringLiteral("1 Baker Ave"),
                QStringLiteral("Avondale"), QStringLiteral("Harare")};
    r.reference = QStringLiteral("EFT 123");
    r.tenderName = QStringLiteral("Cash");
    r.transNo = 9000;
    r.userFullName = QStringLiteral("Anna Banda");
    r.tillNo = 4;
    r.slip.localBranchName = QStringLiteral("Main Pharmacy");
    r.slip.branchStreet = QStringLiteral("5 Jason Moyo");
    r.slip.branchArea = QStringLiteral("CBD");
    r.slip.branchPhone = QStringLiteral("0242 700");
    r.slip.printTillSlipMessage = true;
    r.slip.tillSlipMessageTop = QStringLiteral("Welcome");
    // The commas separate lines of the message, and the empty part between the two makes a line of
    // blanks: "Thank you", blanks, "Get well".
    r.slip.tillSlipMessage = QStringLiteral("Thank you,,Get well");
    r.printedAt = QDateTime(QDate(2026, 3, 10), QTime(10, 5, 7));
    return r;
}

// Back offices saving a remittance at once ("script:award" each), each a
// helper process of this test, held back by another till's lock until all
// wait; their printed results ("RESULT ..." lines), sorted.
QStringList runTills(test::RemitFixture& f, test::LockHolder& holder, const QStringList& jobs)
{
    QList<QProcess*> tills;
    // Handed to each helper process as its parent, so the processes are deleted when this function
    // returns and the list holds plain pointers.
    QObject parent;
    for (const QString& job : jobs) tills << test::startTill(f.env, "worker", {{"QM_REMIT_WORKER", job}}, &parent);
    // The lock is kept until as many sessions wait as there are jobs. Released earlier, the first
    // save could be over before the second began, and the test would pass without any contention.
    const bool waited = test::waitForLockWaiters(f.db(), int(jobs.size()));
    // Released even when the wait failed, so that the helpers can run to their end and their
    // results can be read.
    holder.release();
    QStringList results;
    for (QProcess* p : tills) results << test::tillResult(*p);
    // An extra entry makes the caller's comparison fail and says why, instead of letting an
    // uncontended run count as a pass.
    if (!waited) results << "the tills never waited for the lock";
    // Which helper gets the lock first is not fixed, so callers list their expectations in sorted
    // order.
    std::sort(results.begin(), results.end());
    return results;
}

// Two back offices, held back by a lock on the counters row.
QStringList runTwoTills(test::RemitFixture& f, test::LockHolder& holder) { return runTills(f, holder, {"100:80", "200:100"}); }

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Tests that need the database build their own RemitFixture, so numbering
// starts again at transaction 9000, document 500 and journal 70. The worker slot is the entry for
// helper processes.
class TstRemittance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the window lists and looks up: exact names and numbers in any
    // letter case, no wildcards, never the system account.
    void lookUps()
    {
        test::RemitFixture f;
        const RemittanceChoices c = loadRemittanceChoices(f.db());
        QCOMPARE(c.accountPaymentType, 11);
        QCOMPARE(c.tenders.first(), "Cash");
        QVERIFY(c.tenders.contains("US Dollar"));
        QVERIFY(!c.tenders.contains("RTGS"));
        // A remittance pays into an account: only money does.
        QVERIFY(!c.tenders.contains("Loyalty Points"));
        QVERIFY(!c.tenders.contains("COD OUT"));
        pos::ChequeDetails cheque;
        // The tender is refused by name even when it does not come from the offered list, since
        // the operator could type it.
        QVERIFY(!ChooseTender(f.db(), "COD OUT", cheque));
        QCOMPARE(f.env.messages().texts(),
                 QStringList{"COD OUT cannot pay into an account: it only marks a cash sale as paid on delivery, and the money comes in "
                             "through COD IN. Choose a tender that is money."});
        QCOMPARE(c.societies.size(), 3);
        // Blanks around the typed name and its letter case do not count, but the rest must match
        // in full; the percent sign in the next check is an ordinary character.
        QCOMPARE(societyCodeByName(f.db(), " psmas"), 2);
        QCOMPARE(societyCodeByName(f.db(), "PS%"), std::nullopt);
        QCOMPARE(findRemittanceAccount(f.db(), "cim001")->society->name, "CIMAS");
        // The arrow needs an account to be there: PSM001 is found, and it is just its society that
        // is absent. The two checks after it find no account at all.
        QVERIFY(!findRemittanceAccount(f.db(), "psm001")->society);
        QVERIFY(!findRemittanceAccount(f.db(), "CIM%"));
        QVERIFY(!findRemittanceAccount(f.db(), "SYS001"));
        // The same rate of 2.5 is behind the US dollar figures in the saving tests, where 100.00
        // becomes 40.00 in base money.
        QCOMPARE(findRemittanceTender(f.db(), "us dollar")->rate, *Rate::parse("2.5"));
        QVERIFY(findRemittanceTender(f.db(), "cheque")->holderDetails);
        QVERIFY(!findRemittanceTender(f.db(), "C%"));
    }

    // The claim of a script in its tender's currency and the awards before.
    void scriptClaims_data()
    {
        QTest::addColumn<int>("scriptNo");
        QTest::addColumn<QString>("earlierAward");
        QTest::addColumn<QString>("claimed");
        QTest::addColumn<QString>("prevAwards");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("change");  // statements run first, ';' between
        // The plain case: the script's part for the society is 100.00 at rate 1, and the dependant
        // takes the member's surname, Moyo.
        QTest::newRow("new claim, dependant without own surname") << 100 << "0" << "100.00" << "0" << "Moyo Tendai" << "";
        // What is claimed is the society's part less the earlier awards: 100.00 - 30 = 70.00.
        QTest::newRow("earlier award of 30") << 100 << "30" << "70.00" << "30" << "Moyo Tendai" << "";
        QTest::newRow("fully awarded") << 100 << "100" << "0.00" << "100" << "Moyo Tendai" << "";
        // The script stores base money and the claim is shown in the currency it was dispensed in:
        // 40 x 2.5 = 100.00.
        QTest::newRow("rate 2.5 of a base claim of 40") << 200 << "0" << "100.00" << "0" << "Dube Rudo" << "";
        // Parts finer than a cent are claimed as they were charged: each
        // line's part to the cent, then added (18.055 and 7.205 make 25.27).
        const QString fine = QStringLiteral(
            "UPDATE SCRIPT SET SELLINGPRICE = 48.055 WHERE SCRIPTNO = 100;"
            "INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, PRODUCTCODE, PACKSIZE, "
            "QUANTITY, SELLINGPRICE, SHORTFALL) VALUES (100, 2, 1, 10, 0, 1, 101, 1, 1, 7.205, 0)");
        // Traced: 48.055 less the shortfall of 30 is 18.055, which becomes 18.06, and 7.205
        // becomes 7.21, together 25.27. Adding before rounding would give 25.26. Halves go up
        // here, unlike the base awards in baseTotals, where they go to the even cent.
        QTest::newRow("parts finer than a cent") << 100 << "0" << "25.27" << "0" << "Moyo Tendai" << fine;
        QTest::newRow("parts finer than a cent, after an award of 20") << 100 << "20" << "5.27" << "20" << "Moyo Tendai" << fine;
        // Rounding each line also decides when a script is settled: 25.27 - 25.27 leaves exactly
        // 0.00, with no fraction of a cent still claimed.
        QTest::newRow("parts finer than a cent, fully awarded") << 100 << "25.27" << "0.00" << "25.27" << "Moyo Tendai" << fine;
        // The part to the cent (40.01), then at the script's rate.
        QTest::newRow("a part finer than a cent at rate 2.5") << 200 << "0" << "100.03" << "0" << "Dube Rudo"
                                                              << "UPDATE SCRIPT SET SELLINGPRICE = 50.005 WHERE SCRIPTNO = 200";
    }
    void scriptClaims()
    {
        QFETCH(int, scriptNo);
        QFETCH(QString, earlierAward);
        QFETCH(QString, claimed);
        QFETCH(QString, prevAwards);
        QFETCH(QString, patient);
        QFETCH(QString, change);
        test::RemitFixture f;
        // The change runs before the award is set, so that a row which adds a second script line
        // or alters a price has it in place when the claim is read.
        for (const QString& statement : change.split(QLatin1Char(';'), Qt::SkipEmptyParts)) f.db().execute(statement);
        f.db().execute("UPDATE SCRIPT SET MEDAIDAWARD = ? WHERE SCRIPTNO = ? AND SCRIPTLINENO = 1", {earlierAward, scriptNo});
        RemittanceCapture c;
        RemittanceEntry e;
        e.scriptNo = QString::number(scriptNo);
        QVERIFY(c.loadScriptClaim(f.db(), e));
        QCOMPARE(e.claimed, claimed);
        // The award starts as the full claim, so a script paid in full needs no typing.
        QCOMPARE(e.awarded, claimed);
        QCOMPARE(e.prevAwards, prevAwards);
        QCOMPARE(e.patientName, patient);
        // A deleted line, or one of a product not on file, is no claim.
        f.db().execute("UPDATE SCRIPT SET DELETED = 1");
        RemittanceEntry gone;
        gone.scriptNo = QString::number(scriptNo);
        // True says that the number was fit to be looked up, not that a claim was found. The empty
        // claimed field is what tells the two apart.
        QVERIFY(c.loadScriptClaim(f.db(), gone));
        QCOMPARE(gone.claimed, QString());
    }

    // A society name stored with blanks around it is still found by name.
    void societyNameWithBlanks()
    {
        test::RemitFixture f;
        // Blanks on both sides of the stored name, while the name looked up has one on its right:
        // both sides have to be trimmed before they are compared.
        f.db().execute("UPDATE MEDICALAIDSOCIETIES SET MEDICALAIDNAME = ' Fml  ' WHERE MEDICALAIDCODE = 3");
        QCOMPARE(societyCodeByName(f.db(), "FML "), 3);
        // A beginning of the name is not enough, even after trimming.
        QCOMPARE(societyCodeByName(f.db(), "FM"), std::nullopt);
    }

    // A dependant surname of blanks counts as none: the member's is shown. A
    // script whose patient is not on file still has its claim, unnamed.
    void scriptPatientNames()
    {
        test::RemitFixture f;
        // This dependant is Dube Rudo in the other tests. With the surname blanked out, the
        // member's surname has to step in, which gives Moyo Rudo.
        f.db().execute("UPDATE PATIENTDEPENDENTS SET DEPENDENTSURNAME = '   ' WHERE MEMBERCODE = 10 AND DEPENDENTID = 1");
        std::optional<ScriptClaim> c = lookUpScriptClaim(f.db(), 200);
        QVERIFY(c);
        QCOMPARE(c->patientName, "Moyo Rudo");
        f.db().execute("DELETE FROM PATIENTS");
        // The patient tables must not decide whether the script is found. A lookup that insisted
        // on a patient row would lose the claim here, and the remittance could not be entered.
        c = lookUpScriptClaim(f.db(), 200);
        QVERIFY(c);
        QCOMPARE(c->patientName, QString());
        QCOMPARE(c->claimed, Money(100));
    }

    // Lines in the grid: a negative award is entered as 0, editing replaces
    // the row, removing takes the row and its award out of the total.
    void captureLines()
    {
        test::RemitFixture f;
        RemittanceCapture c;
        enter(f, c, 100, "80");
        enter(f, c, 200, "-5");
        // The thousands separator is accepted in a typed award. With the -5 entered as 0, the
        // total is 80 + 0 + 1000.50 = 1080.50.
        enter(f, c, 300, "1,000.50");
        QCOMPARE(c.lines().at(1).awarded, Money());
        QCOMPARE(c.total(), *Money::parse("1080.5"));
        RemittanceEntry e;
        // Taking a line back for editing removes its award from the total at once: 1080.50 - 80 =
        // 1000.50. The entry then shows 0.00 and not the old 80, so the award has to be typed
        // again.
        c.editClaimLine(0, e);
        QCOMPARE(e.awarded, "0.00");
        QCOMPARE(c.total(), *Money::parse("1000.5"));
        e.awarded = QStringLiteral("60");
        // While a line is being edited, entering replaces that row in place. The count stays at
        // three, the row keeps index 0, and the total becomes 1000.50 + 60 = 1060.50.
        QCOMPARE(c.enterClaimLine(e), RemittanceCapture::EnterResult::Entered);
        QCOMPARE(c.lines().size(), 3);
        QCOMPARE(c.lines().at(0).awarded, Money(60));
        QCOMPARE(c.total(), *Money::parse("1060.5"));
        // Removes the line with award 0, so the total does not move. Script 300 slides from index
        // 2 to 1 and must bring its own rate of 3 with it.
        c.removeClaimLine(1);
        QCOMPARE(c.lines().size(), 2);
        QCOMPARE(c.lines().at(1).scriptNo, 300);
        QCOMPARE(c.lines().at(1).rate, Rate(3));
        QCOMPARE(c.total(), *Money::parse("1060.5"));
        // A line taken back and then removed leaves the total once; taking
        // back one line and then another puts the first back in the total.
        c.editClaimLine(0, e);
        QCOMPARE(c.total(), *Money::parse("1000.5"));
        // Editing a second line ends the edit of the first. Its 60 returns to the total and the
        // other line's 1000.50 leaves it: 1000.50 + 60 - 1000.50 = 60.
        c.editClaimLine(1, e);
        QCOMPARE(c.total(), Money(60));
        // The line being edited is already out of the total, so removing it must not subtract its
        // award again; doing so would leave 60 - 1000.50.
        c.removeClaimLine(1);
        QCOMPARE(c.total(), Money(60));
        // Removing the edited line must also end the edit. Otherwise the next entry would replace
        // a row instead of adding one.
        QVERIFY(!c.editingLine());
        e.clear();
        enter(f, c, 300, "1,000.50");
        QCOMPARE(c.total(), *Money::parse("1060.5"));
        // Refusals of the entry: no script, no award, no claim found.
        RemittanceEntry bad;
        QCOMPARE(c.enterClaimLine(bad), RemittanceCapture::EnterResult::Refused);
        bad.scriptNo = QStringLiteral("100");
        QCOMPARE(c.enterClaimLine(bad), RemittanceCapture::EnterResult::Refused);
        bad.awarded = QStringLiteral("5");
        // No claim was looked up into this entry, so it is turned down with NoScript. That outcome
        // shows no message, and the award is cleared.
        QCOMPARE(c.enterClaimLine(bad), RemittanceCapture::EnterResult::NoScript);
        QCOMPARE(bad.awarded, QString());
        bad.scriptNo = QStringLiteral("1x");
        QVERIFY(!c.loadScriptClaim(f.db(), bad));
        // A scan as the script, or one longer than any number: refused in
        // words as the script is looked up and as the line is entered.
        for (const QString scan : {"2000000000268", "99999999999999999999999"}) {
            // The first number is too large for 32 bits and the second for 64, so a check made
            // after conversion to either would not catch both.
            bad.scriptNo = scan;
            QVERIFY(!c.loadScriptClaim(f.db(), bad));
            QCOMPARE(c.enterClaimLine(bad), RemittanceCapture::EnterResult::Refused);
        }
        const QString beyond = QStringLiteral("Script No must not be above 999,999,999");
        // Seven texts: one for each of the first two refusals, none for NoScript, one for "1x",
        // then two for each of the two scans, from the lookup and from the entry.
        QCOMPARE(f.env.messages().texts(), (QStringList{"Select the script to pay", "Re-select your script to pay", "Script Number Must Be Numeric",
                                                        beyond, beyond, beyond, beyond}));
        QCOMPARE(c.lines().size(), 2);
    }

    // A first award below the claim, then a later award on the same script.
    void savesFirstAndLaterAward()
    {
        test::RemitFixture f;
        RemittanceCapture c;
        enter(f, c, 100, "80");
        const RemittanceSaveResult r = SaveRemittancePayments(f.db(), formFor(c));
        QCOMPARE(r.status, RemittanceSaveStatus::Saved);
        QCOMPARE(f.env.messages().texts(), QStringList());
        // On a first award the part the society did not pay goes onto the patient: 100 - 80 = 20.
        QCOMPARE(f.money("SELECT UNPAIDSCRIPTS FROM PATIENTDEPENDENTS WHERE DEPENDENTID = 0"), Money(20));
        QCOMPARE(f.money("SELECT MEDAIDAWARD FROM SCRIPT WHERE SCRIPTNO = 100"), Money(80));
        const auto line = f.db().firstRow("SELECT BRANCHNO, PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, TAXCODE, TILLNO, "
                                          "TRANSNO, DOCNO, COMMENT, USERID, TIMETRANS, PACKSIZE FROM TRANSACTIONS");
        QStringList values;
        // Stops at USERID. The date and the pack size are compared as typed values below, because
        // their text form may depend on the driver.
        for (int i = 0; i < 11; ++i) values << line->value(i).toString();
        // Type 11 is the account payment type from the form, 8 the tender's own type, 9000 and 500
        // the transaction and payment numbers taken by this save. The comment column carries the
        // payment reference.
        QCOMPARE(values.join('|'), "3|2|11|8|50|1|4|9000|500|EFT 123|1");
        QCOMPARE(line->value(11).toDate(), QDate(2026, 3, 10));
        QCOMPARE(Money::fromVariant(line->value(12)), Money(1));
        QCOMPARE(paymentLines(f.db()), QStringList{"100:80.00:1"});
        const auto total = f.db().firstRow("SELECT TRANSNO, TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE FROM TRANSACTIONTOTALS");
        QCOMPARE(total->value(0).toInt(), 9000);
        QCOMPARE(total->value(1).toInt(), 8);
        // The transaction total stays 0 and the money stands in AMOUNTTENDERED: a remittance sells
        // nothing.
        QCOMPARE(Money::fromVariant(total->value(2)), Money());
        QCOMPARE(Money::fromVariant(total->value(3)), Money(80));
        QCOMPARE(Money::fromVariant(total->value(4)), Money());
        QCOMPARE(Rate::fromVariant(total->value(5)), Rate(1));
        // The account starts at 250, and the award lowers what the society owes: 250 - 80 = 170.
        QCOMPARE(f.money("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 50"), Money(170));
        // Journal 71 is taken and not used.
        QCOMPARE(ledgerRows(f.db()), (QStringList{"70:2:600:0.00:80.00:Med Aid Remit-9000:Med Aid Remittance:1:3",
                                                  "72:2:900:80.00:0.00:Med Aid Remit9000:EFT 123:1:3",
                                                  "73:1:700:0.00:80.00:Med Aid Remit-9000:Acc-Rec:1:3"}));
        // Ties the three ledger rows to this payment through the transaction number, and to the
        // fixed clock through the date.
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = 9000 AND TRANSDATE = ?", {QDate(2026, 3, 10)}).toInt(), 3);
        QCOMPARE(Counters::peek(f.db(), "NEXTPAYMENTNO"), 501);
        QCOMPARE(Counters::peek(f.db(), "NEXTTRANSACTIONNO"), 9001);
        // Four journal numbers are used up, 70 to 73, even though three carry rows. Code that
        // counts journals from this counter has to allow for the gap.
        QCOMPARE(Counters::peek(f.db(), "NEXTJOURNALID"), 74);
        QCOMPARE(r.saved->transNo, 9000);
        QCOMPARE(r.saved->docNo, 500);
        QCOMPARE(r.saved->holder.city, "Harare");

        // The later award comes off the patient's unpaid amount.
        RemittanceCapture later;
        RemittanceEntry e;
        e.scriptNo = QStringLiteral("100");
        // A new capture reads the script again and finds 100 - 80 = 20.00 still claimed.
        QVERIFY(later.loadScriptClaim(f.db(), e));
        QCOMPARE(e.claimed, "20.00");
        QCOMPARE(e.prevAwards, "80");
        e.awarded = QStringLiteral("15");
        QCOMPARE(later.enterClaimLine(e), RemittanceCapture::EnterResult::Entered);
        QCOMPARE(SaveRemittancePayments(f.db(), formFor(later)).status, RemittanceSaveStatus::Saved);
        // A first award adds the unpaid rest to the patient, while a later one subtracts itself:
        // 20 - 15 = 5. Treating the second as a first would add to the debt again.
        QCOMPARE(f.money("SELECT UNPAIDSCRIPTS FROM PATIENTDEPENDENTS WHERE DEPENDENTID = 0"), Money(5));
        QCOMPARE(f.money("SELECT MEDAIDAWARD FROM SCRIPT WHERE SCRIPTNO = 100"), Money(95));
        // 250 - 80 - 15 = 155, so each save moves the balance by its own award.
        QCOMPARE(f.money("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 50"), Money(155));
    }

    // A script dispensed at rate 2.5 and a rejected one beside it, paid in
    // US dollars: base figures move by the award at the script's rate, the
    // tender's by the awards as typed at the tender's rate.
    void foreignRateAndRejectedLine()
    {
        test::RemitFixture f;
        RemittanceCapture c;
        enter(f, c, 200, "100");
        // An award of 0 records that the society rejected the script. It is a valid line beside a
        // paid one, although a remittance made up of nothing else is not saved.
        enter(f, c, 300, "0");
        QCOMPARE(SaveRemittancePayments(f.db(), formFor(c, "us dollar")).status, RemittanceSaveStatus::Saved);
        QCOMPARE(paymentLines(f.db()), (QStringList{"200:40.00:1", "300:0.00:2"}));
        QCOMPARE(f.money("SELECT MEDAIDAWARD FROM SCRIPT WHERE SCRIPTNO = 200"), Money(40));
        QCOMPARE(f.money("SELECT MEDAIDAWARD FROM SCRIPT WHERE SCRIPTNO = 300"), Money());
        // Script 200 was paid in full; the rejected 60.00 at rate 3 is 20.00 unpaid.
        QCOMPARE(f.money("SELECT UNPAIDSCRIPTS FROM PATIENTDEPENDENTS WHERE DEPENDENTID = 1"), Money(20));
        // The tendered amount stays as typed, in dollars, and the rate beside it brings it back to
        // base: 100 / 2.5 = 40.
        QCOMPARE(f.money("SELECT AMOUNTTENDERED FROM TRANSACTIONTOTALS"), Money(100));
        QCOMPARE(Rate::fromVariant(f.db().scalar("SELECT TENDEREXCHANGE FROM TRANSACTIONTOTALS")), *Rate::parse("2.5"));
        QCOMPARE(f.money("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 50"), Money(210));
        // The debit is 100.00 at rate 2.5, worth the same 40.00 in base money as the credits at
        // rate 1. The tender also decides the account debited, 901 here and 900 for cash.
        QCOMPARE(ledgerRows(f.db()), (QStringList{"70:2:600:0.00:40.00:Med Aid Remit-9000:Med Aid Remittance:1:3",
                                                  "72:2:901:100.00:0.00:Med Aid Remit9000:EFT 123:2.5:3",
                                                  "73:1:700:0.00:40.00:Med Aid Remit-9000:Acc-Rec:1:3"}));
    }

    // Base awards round to cents each, halves to even; the base total is their sum.
    void baseTotals()
    {
        const RemittanceLine third{300, {}, Money(60), Money(10), 10, {}, 1, Rate(3)};
        // Each award is 10 / 3 = 3.33 and three of them make 9.99. Adding first and converting 30
        // / 3 would give 10.00, a cent more than the payment lines hold.
        QCOMPARE(remittanceBaseTotal({third, third, third}), *Money::parse("9.99"));
        // A half goes to the even cent: 0.125 becomes 0.12, and 0.135 on the next line becomes
        // 0.14. Plain rounding up would turn the first into 0.13.
        QCOMPARE(ledger::baseAtRate(*Money::parse("0.125"), Rate(1)), *Money::parse("0.12"));
        QCOMPARE(ledger::baseAtRate(*Money::parse("0.135"), Rate(1)), *Money::parse("0.14"));
    }

    // Another till awards the same script (10.00 of its 100.00, the rest on
    // the patient) and changes the balance after the lines were captured:
    // the save moves each by its own amount and keeps the other till's
    // change. It reads the script's awards afresh, so this award is the
    // script's second: it comes off the patient's unpaid amount.
    void concurrentChangesAreKept()
    {
        test::RemitFixture f;
        RemittanceCapture c;
        enter(f, c, 100, "80");
        {
            // A second connection stands in for the other till. Its changes are committed inside
            // this block, after the capture above has read the script and before the save, so the
            // captured figures are stale by then.
            const auto other = f.env.openSecond();
            Transaction tx(*other);
            other->execute("UPDATE SCRIPT SET MEDAIDAWARD = MEDAIDAWARD + 10 WHERE SCRIPTNO = 100");
            other->execute("UPDATE PATIENTDEPENDENTS SET UNPAIDSCRIPTS = UNPAIDSCRIPTS + 90 WHERE MEMBERCODE = 10 AND DEPENDENTID = 0");
            other->execute("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE - 25 WHERE ACCOUNTID = 50");
            // The other till uses up number 9000, which is why the save below must get 9001.
            Counters::take(*other, "NEXTTRANSACTIONNO");
            tx.commit();
        }
        QCOMPARE(SaveRemittancePayments(f.db(), formFor(c)).status, RemittanceSaveStatus::Saved);
        // 10 + 80 = 90. Writing an award worked out from the captured figures would store 80 and
        // lose the other till's 10.
        QCOMPARE(f.money("SELECT MEDAIDAWARD FROM SCRIPT WHERE SCRIPTNO = 100"), Money(90));
        // The script already has an award, so the 80 comes off the 90 the other till put on the
        // patient, leaving 10. Handled as a first award, it would raise the amount instead.
        QCOMPARE(f.money("SELECT UNPAIDSCRIPTS FROM PATIENTDEPENDENTS WHERE DEPENDENTID = 0"), Money(10));
        // 250 - 25 - 80 = 145.
        QCOMPARE(f.money("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 50"), Money(145));
        QCOMPARE(f.db().scalar("SELECT TRANSNO FROM TRANSACTIONS").toInt(), 9001);
    }

    // Two remittances saved at once while another till holds the counters:
    // each gets its own numbers and journals, and both move the balance.
    void twoTillsSaveAtOnce()
    {
        test::RemitFixture f;
        test::LockHolder holder(f.env);
        // Sets the value to itself: nothing changes, but the row stays locked until the holder
        // lets go, so both saves queue up for their numbers.
        holder.db->execute("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID");
        QCOMPARE(runTwoTills(f, holder), (QStringList{"9000", "9001"}));
        QCOMPARE(f.db().scalar("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS").toInt(), 2);
        // Each save writes three journals, so six different numbers mean that neither took one of
        // the other's.
        QCOMPARE(f.db().scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toInt(), 6);
        QCOMPARE(f.count("ACC_GLTRANSACTIONS"), 6);
        // 80 at rate 1 and 100 at rate 2.5 take 80 + 40 = 120 in base money off the 250.
        QCOMPARE(f.money("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 50"), Money(130));
        QCOMPARE(f.money("SELECT SUM(MEDAIDAWARD) FROM SCRIPT"), Money(120));
        // Four numbers for each of two saves: 70 + 8 = 78.
        QCOMPARE(Counters::peek(f.db(), "NEXTJOURNALID"), 78);
    }

    // The society's balance row is added by another till while this one
    // saves: the save waits for it and moves that row, not failing on it.
    void balanceRowAddedMeanwhile()
    {
        test::RemitFixture f;
        f.db().execute("DELETE FROM DEBTOR_BALS WHERE ACCOUNTID = 50");
        test::LockHolder holder(f.env);
        // Not yet committed, so the till that finds no row and tries to add its own has to wait
        // for this session. Once the row is there, the save must update it: 40 - 80 = -40.
        holder.db->execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, CURRENT_BALANCE) VALUES (50, 40)");
        QCOMPARE(runTills(f, holder, {"100:80"}), QStringList{"9000"});
        // A second row for the account would split its balance, so exactly one must remain.
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 50").toInt(), 1);
        QCOMPARE(f.money("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 50"), Money(-40));
    }

    // The same remittance line saved by two back offices at once, each
    // having read the whole claim: the first pays it, the second finds
    // nothing left to claim and saves nothing (a third session holds the
    // script's line until both wait).
    void sameAwardSavedTwiceAtOnce()
    {
        test::RemitFixture f;
        test::LockHolder holder(f.env);
        // Locks the script's own line and not the counters: the two saves have to meet at the
        // point where the claim is read again.
        holder.db->execute("UPDATE SCRIPT SET MEDAIDAWARD = MEDAIDAWARD WHERE SCRIPTNO = 100");
        // The winner awards the full 100. The loser then reads the script afresh, finds 100 - 100
        // = 0.00 left, and is refused although its capture had shown the whole claim.
        QCOMPARE(runTills(f, holder, {"100:100", "100:100"}),
                 (QStringList{"9000", "Script No 100: the award of 100.00 is more than what the script still claims (0.00). "
                                      "The remittance has not been saved."}));
        QCOMPARE(f.money("SELECT MEDAIDAWARD FROM SCRIPT WHERE SCRIPTNO = 100"), Money(100));
        QCOMPARE(f.money("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 50"), Money(150));
        QCOMPARE(f.count("TRANSACTIONS"), 1);
        QCOMPARE(f.money("SELECT UNPAIDSCRIPTS FROM PATIENTDEPENDENTS WHERE DEPENDENTID = 0"), Money());
    }

    // An award above what the script still claims is refused at the save,
    // with nothing written; one equal to it is paid.
    void awardBeyondTheClaimRefused()
    {
        test::RemitFixture f;
        RemittanceCapture c;
        // Entering the line does not check it against the claim, so the excess of one cent reaches
        // the save, which is where the limit is enforced.
        enter(f, c, 200, "100.01");
        const QString before = untouched(f);
        QCOMPARE(SaveRemittancePayments(f.db(), formFor(c)).status, RemittanceSaveStatus::Refused);
        QCOMPARE(f.env.messages().texts(),
                 QStringList{"Script No 200: the award of 100.01 is more than what the script still claims (100.00). "
                             "The remittance has not been saved."});
        QCOMPARE(f.env.messages().boxes.first().title, QStringLiteral("Detailed Account Payments Error"));
        QCOMPARE(untouched(f), before);
        // A new capture, because the first one still holds the refused line.
        RemittanceCapture exact;
        enter(f, exact, 200, "100");
        QCOMPARE(SaveRemittancePayments(f.db(), formFor(exact)).status, RemittanceSaveStatus::Saved);
    }

    void worker()
    {
        // Runs only as a helper process of the test above: one back office.
        const QString job = qEnvironmentVariable("QM_REMIT_WORKER");
        // An ordinary run of the tests comes through here without the variable and skips. runTills
        // sets it to a job such as "100:80".
        if (job.isEmpty()) QSKIP("helper only");
        // Collects the messages in place of showing them, so that a refusal can be printed below
        // and no box holds up the helper.
        auto messages = std::make_shared<test::ScriptedMessages>();
        setMessageService(messages);
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        // Set before the settings are loaded, so the helper finds the database of the test that
        // started it.
        Workstation::setProgramFolder(qEnvironmentVariable("QUILLOMART_HOME"));
        g().DbConnection = DbConnection::open(DbSettings::load());
        // User 1, till 4 and branch 3 are the values the saved transaction line carries in
        // savesFirstAndLaterAward.
        test::editSession([&](Session& edited) {
            edited.user.id = 1;
            edited.tillNo = 4;
            edited.branch.branchNo = "3";
        });
        DbConnection& db = *g().DbConnection;
        RemittanceCapture c;
        RemittanceEntry e;
        e.scriptNo = job.section(':', 0, 0);
        // The claim is read here, ahead of the save, so two helpers with the same job can both
        // have seen the full claim before either pays it.
        c.loadScriptClaim(db, e);
        e.awarded = job.section(':', 1, 1);
        c.enterClaimLine(e);
        RemittanceForm form;
        form.accountNo = "CIM001";
        form.surname = "Cimas";
        form.accountId = "50";
        form.glAccountId = 700;
        form.accountPaymentType = 11;
        form.reference = "EFT";
        form.tenderName = "Cash";
        form.lines = c.lines();
        const RemittanceSaveResult r = SaveRemittancePayments(db, form);
        // One line holds the outcome: the transaction number if the save went through, otherwise
        // the messages it showed. The parent looks for the RESULT prefix among the other output.
        printf("RESULT %s\n", qPrintable(r.saved ? QString::number(r.saved->transNo) : messages->texts().join("; ")));
        // Output to a pipe is buffered, so it is pushed out before the clean-up that follows.
        fflush(stdout);
        g().DbConnection->close();
        // The connection sits in a global, so it is dropped here and not left to static
        // destruction at exit.
        g().DbConnection.reset();
    }

    // An account without a balance row gets one; without a ledger account
    // of its own it gets its sub-account now, under the debtors' main
    // account, and the debtor line goes on it.
    void accountWithoutBalanceOrLedgerAccount()
    {
        test::RemitFixture f;
        RemittanceCapture c;
        enter(f, c, 100, "80");
        RemittanceForm form = formFor(c);
        form.accountNo = QStringLiteral("psm001");
        form.surname = QStringLiteral("Psmas");
        form.accountId = QStringLiteral("51");
        // Zero stands for no ledger account, which makes the save create one.
        form.glAccountId = 0;
        QCOMPARE(SaveRemittancePayments(f.db(), form).status, RemittanceSaveStatus::Saved);
        // The new row starts from nothing: 0 - 80 = -80. The opening balance stays 0, so the
        // payment counts as movement.
        QCOMPARE(f.money("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 51"), Money(-80));
        QCOMPARE(f.money("SELECT OPENING_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 51"), Money());
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = 700").toInt(), 0);
        // Follows the debtor to the account by its stored id, which also proves that the new
        // account was written back to the debtor and will be found by the next save.
        const auto own = f.db().firstRow("SELECT D.GLACCOUNTID, A.MAINACCOUNTNO, A.SUBACCOUNTNO, A.ACCOUNTNAME FROM DEBTORS D "
                                         "INNER JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = D.GLACCOUNTID WHERE D.ACCOUNTID = 51");
        QVERIFY(own);
        QCOMPARE(own->value(1).toString() + "-" + own->value(2).toString() + " " + own->value(3).toString(),
                 QStringLiteral("1100-002 Psmas Society"));
        // The id of the new account is given out during the save, so the expected row is built
        // from the one just read.
        QCOMPARE(ledgerRows(f.db()),
                 (QStringList{"70:2:600:0.00:80.00:Med Aid Remit-9000:Med Aid Remittance:1:3", "72:2:900:80.00:0.00:Med Aid Remit9000:EFT 123:1:3",
                              QStringLiteral("73:1:%1:0.00:80.00:Med Aid Remit-9000:Acc-Rec:1:3").arg(own->value(0).toInt())}));
    }

    // Every refusal shows its message (or none where the save just ends)
    // and writes nothing at all.
    void refusalsWriteNothing_data()
    {
        // The number picks the case in the switch of the test, so rows and cases have to be kept
        // in step.
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("no surname") << 0 << QStringList{"Select the debtor's account"};
        QTest::newRow("account id 0") << 1 << QStringList{"Select the debtor's account"};
        QTest::newRow("no lines") << 2 << QStringList{"Select the script to pay"};
        QTest::newRow("blank reference") << 3 << QStringList{"Enter payment reference"};
        QTest::newRow("unknown tender") << 4 << QStringList{"Tender Type Not Found"};
        QTest::newRow("holder details not captured") << 5 << QStringList{"Contact information for this tender was not captured"};
        // The hook turned the save down, and the save adds no message of its own.
        QTest::newRow("authorisation refused") << 6 << QStringList{};
        QTest::newRow("every award 0") << 7 << QStringList{};
        QTest::newRow("account no longer on file") << 8 << QStringList{"This is not a valid account"};
        QTest::newRow("no account-payment type") << 9 << QStringList{"System failed to get Transaction Type"};
        QTest::newRow("no counters row") << 10 << QStringList{"System failed to get Transaction Number"};
        // A rate of 0 cannot convert the award to base money, and the message comes up before
        // anything is written.
        QTest::newRow("script rate 0") << 11 << QStringList{"11 Division by zero"};
        // Checked against the column's 100 characters, so that 101 are refused in words and do not
        // fail in the database.
        QTest::newRow("reference longer than its column") << 12 << QStringList{"Reference is too long: at most 100 characters (101 typed)"};
    }
    void refusalsWriteNothing()
    {
        QFETCH(int, which);
        QFETCH(QStringList, texts);
        test::RemitFixture f;
        RemittanceCapture c;
        // Case 7 is made here and not in the switch, since the award has to be 0 when the line is
        // entered.
        enter(f, c, 100, which == 7 ? "0" : "80");
        RemittanceForm form = formFor(c);
        RemittanceSaveHooks hooks;
        bool asked = false;
        // Both hooks record that they were called and then give nothing, the first by returning no
        // details, the second by answering false.
        hooks.captureChequeHolder = [&] {
            asked = true;
            return std::optional<pos::ChequeDetails>();
        };
        hooks.checkAuthorisation = [&] { asked = true; return false; };
        switch (which) {
        case 0: form.surname.clear(); break;
        case 1: form.accountId = QStringLiteral("0"); break;
        case 2: form.lines.clear(); break;
        case 3: form.reference = QStringLiteral("   "); break;
        case 4: form.tenderName = QStringLiteral("Bitcoin"); break;
        // Type 8 is the Cash tender that formFor chooses by default.
        case 5: f.db().execute("UPDATE TRANTYPE SET GETHOLDERDETAILS = 1 WHERE TRANTYPE = 8"); break;
        case 6: f.db().execute("UPDATE TRANTYPE SET SEEKAUTHORIZATION = 1 WHERE TRANTYPE = 8"); break;
        case 8: form.accountNo = QStringLiteral("CIM002"); break;
        case 9: form.accountPaymentType.reset(); break;
        case 10: f.db().execute("DELETE FROM CONTROLS"); break;
        // Altered on the form after the capture, because a line taken from a script comes with
        // that script's own rate.
        case 11: form.lines[0].rate = Rate(); break;
        case 12: form.reference = QString(101, QLatin1Char('R')); break;
        default: break;
        }
        // Taken after the switch, as some cases change the database themselves. With the counters
        // row deleted, the counter parts are empty in both strings and still compare equal.
        const QString before = untouched(f);
        const RemittanceSaveResult r = SaveRemittancePayments(f.db(), form, hooks);
        // Excludes Saved instead of naming a status, so the cases may differ in how they end.
        QVERIFY(r.status != RemittanceSaveStatus::Saved);
        QCOMPARE(f.env.messages().texts(), texts);
        // The hooks may be called just for tenders flagged to need them, so no other case may ask
        // the operator anything.
        QCOMPARE(asked, which == 5 || which == 6);
        QCOMPARE(untouched(f), before);
        QCOMPARE(f.count("TRANSACTIONS") + f.count("TRANSACTIONTOTALS") + f.count("ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(f.money("SELECT SUM(MEDAIDAWARD) FROM SCRIPT"), Money());
    }

    // The tender's holder captured and a supervisor's authorisation given:
    // the save goes ahead.
    void holderAndAuthorisationGiven()
    {
        test::RemitFixture f;
        f.db().execute("UPDATE TRANTYPE SET GETHOLDERDETAILS = 1, SEEKAUTHORIZATION = 1 WHERE TRANTYPE = 8");
        RemittanceCapture c;
        enter(f, c, 100, "80");
        RemittanceSaveHooks hooks;
        // The details handed back take the place of a dialog, and together with the authorisation
        // below they satisfy both flags set on the tender.
        hooks.captureChequeHolder = [] { return std::optional<pos::ChequeDetails>({12, "Jo", "100", "Bank", "55", "077"}); };
        hooks.checkAuthorisation = [] { return true; };
        QCOMPARE(SaveRemittancePayments(f.db(), formFor(c), hooks).status, RemittanceSaveStatus::Saved);
        QCOMPARE(f.count("TRANSACTIONS"), 1);

        // The cheque captured when the tender was chosen stands when the
        // save's dialog is closed by its close box (it hands nothing back).
        RemittanceCapture other;
        enter(f, other, 200, "50");
        RemittanceForm held = formFor(other);
        // The form already carries the holder, so an empty answer from the hook falls back on it.
        // The refusal "holder details not captured" has the same empty answer but nothing on the
        // form.
        held.cheque = {12, "Jo", "100", "Bank", "55", "077"};
        hooks.captureChequeHolder = [] { return std::optional<pos::ChequeDetails>(); };
        QCOMPARE(SaveRemittancePayments(f.db(), held, hooks).status, RemittanceSaveStatus::Saved);
        QCOMPARE(f.count("TRANSACTIONS"), 2);
    }

    // A journal that cannot be written takes the whole remittance with it.
    void failingJournalRollsBackEverything()
    {
        test::RemitFixture f;
        RemittanceCapture c;
        enter(f, c, 100, "80");
        // Two scripts, so the rollback has to undo more than one payment line and award.
        enter(f, c, 200, "100");
        const QString before = untouched(f);
        // Hidden after the first snapshot, because untouched counts this table, and renamed back
        // before the second for the same reason.
        f.db().execute("ALTER TABLE ACC_GLTRANSACTIONS RENAME TO ACC_GLTRANSACTIONS_OFF");
        bool failed = false;
        try {
            // A journal failure leaves as an exception and not as a Refused status, so callers
            // have to be ready for both.
            SaveRemittancePayments(f.db(), formFor(c));
        } catch (const AppError&) {
            failed = true;
        }
        QVERIFY(failed);
        f.db().execute("ALTER TABLE ACC_GLTRANSACTIONS_OFF RENAME TO ACC_GLTRANSACTIONS");
        // The counters are part of the comparison, so the numbers the failed save had taken are
        // back as well.
        QCOMPARE(untouched(f), before);
    }

    // Receipt after a save: written and printed only where the workstation
    // prints tax invoices without a fiscal printer, one raw job per copy.
    void receiptAfterSave_data()
    {
        QTest::addColumn<bool>("printTaxInvoice");
        QTest::addColumn<bool>("fiscal");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("jobs");
        QTest::newRow("two copies") << true << false << 2 << true << 2;
        // The number of copies governs printing alone: with 0 the receipt file is still written.
        QTest::newRow("no copies") << true << false << 0 << true << 0;
        QTest::newRow("no tax invoices") << false << false << 2 << false << 0;
        QTest::newRow("fiscal printer") << true << true << 2 << false << 0;
    }
    void receiptAfterSave()
    {
        QFETCH(bool, printTaxInvoice);
        QFETCH(bool, fiscal);
        QFETCH(int, copies);
        QFETCH(bool, written);
        QFETCH(int, jobs);
        test::RemitFixture f;
        // Sends raw print jobs to files in the test's folder instead of to a printer. The setting
        // outlives the fixture, so it is cleared again below.
        platform::setRawPrintFolder(f.env.folder());
        test::editSession([&](Session& edited) { edited.printers.pos = QStringLiteral("POS"); });
        test::setBranchSetting(&BranchSettings::printTaxInvoice, printTaxInvoice);
        test::setBranchSetting(&BranchSettings::isFiscalPrinter, fiscal);
        test::setBranchSetting(&BranchSettings::accReceiptCopies, copies);
        test::editSession([&](Session& edited) { edited.printers.is32Columns = true; });
        RemittanceCapture c;
        enter(f, c, 200, "100");
        QCOMPARE(SaveRemittancePayments(f.db(), formFor(c, "US Dollar")).status, RemittanceSaveStatus::Saved);
        // Read while the folder is still set, since the jobs are looked for there.
        const QStringList names = platform::rawPrintJobNames(QStringLiteral("POS"));
        platform::setRawPrintFolder(QString());
        // The receipt file and the print jobs are checked apart, as they follow different
        // settings.
        QCOMPARE(QFile::exists(f.env.file("Receipt.txt")), written);
        QCOMPARE(names, QStringList(jobs, QStringLiteral("Receipt")));
        if (!written) return;
        const QByteArray slip = f.env.readFile("Receipt.txt");
        // The base total, not the dollars typed; 32 columns.
        QVERIFY(slip.contains("\r\nAmount Paid:" + QByteArray(15, ' ') + "40.00\r\n"));
        QVERIFY(slip.contains("\r\nUS Dollar" + QByteArray(18, ' ') + "40.00\r\n"));
        QVERIFY(slip.contains("Trans No: 9000\r\n"));
        QVERIFY(!slip.contains('\x1b'));
        if (jobs > 0) {
            const QByteArray printed = f.env.readFile("POS.prn");
            // Both copies end up one after the other in the printer's file, each identical to the
            // receipt on disk.
            QCOMPARE(printed, slip + slip);
        }
    }

    // A receipt that cannot be made after the commit shows as a printing
    // problem of the saved payment; the save still reports the payment
    // saved, so the window empties.
    void receiptFailureAfterCommit()
    {
        test::RemitFixture f;
        RemittanceCapture c;
        enter(f, c, 100, "80");
        // Without this table the receipt cannot be made, yet the payment itself can still be
        // saved. That separates a failure after the commit from one before it.
        f.db().execute("ALTER TABLE SETUP RENAME TO SETUP_OFF");
        const RemittanceSaveResult r = SaveRemittancePayments(f.db(), formFor(c));
        f.db().execute("ALTER TABLE SETUP_OFF RENAME TO SETUP");
        // Reporting anything else would invite the operator to enter the same remittance again.
        QCOMPARE(r.status, RemittanceSaveStatus::Saved);
        QCOMPARE(f.env.messages().titles(), QStringList{"Printing Error"});
        // value(0) gives an empty string when no message was shown, so the check fails cleanly
        // instead of reading past the end.
        QVERIFY(f.env.messages().texts().value(0).startsWith("Remittance payment 9000 has been saved, but printing failed:\r"));
        QCOMPARE(f.count("TRANSACTIONS"), 1);
        QCOMPARE(f.count("ACC_GLTRANSACTIONS"), 3);
    }

    // The receipt's bytes at both widths.
    void receiptBytes()
    {
        const RemittanceReceipt r = sampleReceipt();
        const QString on = QStringLiteral("\x1bG"), off = QStringLiteral("\x1bH");
        // Pads on the left alone and rounds the margin down: "Welcome" gets (40 - 7) / 2 = 16
        // blanks on the wide slip and (32 - 7) / 2 = 12 on the narrow one. An empty text still
        // gives half a line of blanks.
        auto centre = [](const QString& t, int w) { return QString((w - int(t.size())) / 2, QLatin1Char(' ')) + t; };
        auto blanks = [](int n) { return QString(n, QLatin1Char(' ')); };
        // Builds the expected slip for either width. The three numbers are column positions from
        // which each amount's blanks are worked out. For the wide slip, Amount Paid takes 12 + 20
        // + 8, the tender 4 + 28 + 8 and Change 7 + 29 + 4, each 40. The narrow numbers bring the
        // same lines to 32.
        auto slip = [&](int w, const QString& title, const QString& em1, const QString& em2, int paid, int name, int change) {
            QStringList l{em1 + title, em2 + QString(w, '-'), centre("Welcome", w), "", em1 + centre("Main Pharmacy", w),
                          em2 + centre("5 Jason Moyo", w), centre("CBD", w), centre("Tel : 0242 700", w), QString(w, '-'), "",
                          "Account No: CIM001", "Messrs Medical Cimas", "1 Baker Ave", "Avondale", "Harare", "",
                          "10-Mar-2026 Time: 10:05:07", "Trans No: 9000", "REF: EFT 123", "Till Operator : Anna Banda", "Till Number : 4",
                          "Desc" + blanks(w - 10) + "Amount", QString(w, '-'), "Amount Paid:" + blanks(paid - 8) + "1,234.50", QString(w, '-'),
                          "Cash" + blanks(name - 4 + 12) + "1,234.50", "Change:" + blanks(change - 4) + "0.00", QString(w, '-'),
                          centre("Thank you", w), blanks(w / 2), centre("Get well", w)};
            // Eight empty lines follow the message, and the closing control sequence has a line
            // end of its own like any other line.
            for (int i = 0; i < 8; ++i) l << QString();
            l << QStringLiteral("\x1dV1");
            return crlf(l);
        };
        const QByteArray wide = WriteSalesReceipt(r);
        QCOMPARE(wide, slip(40, "       Account Payment Receipt", on, off, 28, 20, 33));
        // Emphasis is switched on and off twice, around the title and around the branch name. The
        // narrow layout has none.
        QCOMPARE(wide.count("\x1b"), 4);
        // The amount ends in the last column of both layouts.
        QVERIFY(wide.contains("\r\nAmount Paid:" + QByteArray(20, ' ') + "1,234.50\r\n"));
        const QByteArray narrow = WriteSalesReceipt_32Cols(r);
        QCOMPARE(narrow, slip(32, "     Account Payment Receipt", "", "", 20, 12, 25));
        QVERIFY(!narrow.contains('\x1b'));

        // Without slip messages neither message prints; values too wide for
        // their fields are cut to them.
        RemittanceReceipt plain = sampleReceipt();
        plain.slip.printTillSlipMessage = false;
        // The tender name has 12 columns on the narrow slip, so it is cut to "A very long " with
        // its last blank, and the amount still ends in column 32: 12 + 12 + 8.
        plain.tenderName = QStringLiteral("A very long tender name indeed");
        plain.reference = QString(50, 'R');
        const QByteArray p = WriteSalesReceipt_32Cols(plain);
        QVERIFY(!p.contains("Welcome"));
        QVERIFY(!p.contains("Thank you"));
        QVERIFY(p.contains("\r\nA very long " + QByteArray(12, ' ') + "1,234.50\r\n"));
        // "REF: " takes 5 of the 32 columns, so 27 of the 50 characters remain.
        QVERIFY(p.contains("\r\nREF: " + QByteArray(27, 'R') + "\r\n"));
    }

    void delimitedFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("first") << "a,b,c" << 0 << "a";
        QTest::newRow("middle") << "a,b,c" << 1 << "b";
        QTest::newRow("last") << "a,b,c" << 2 << "c";
        // An index beyond the end gives the last field and not an empty one.
        // importAwardPastLastField relies on this for a society whose award column is set too
        // high.
        QTest::newRow("past the last") << "a,b,c,d" << 9 << "d";
        QTest::newRow("empty field") << "a,,c" << 1 << "";
        // Text without a comma is a single field, so it is the answer for index 2 as well.
        QTest::newRow("no separator") << "abc" << 2 << "abc";
        // Quotes do not protect a comma: the text splits into "x then y" then z. An amount written
        // with a separator inside quotes would be split in the same way.
        QTest::newRow("quotes stay") << "\"x,y\",z" << 1 << "y\"";
    }
    void delimitedFields()
    {
        QFETCH(QString, text);
        QFETCH(int, field);
        QFETCH(QString, value);
        QCOMPARE(GetDelimitedField(text, field), value);
    }

    // Import files as the societies send them: "script:award" of the grid,
    // the message, and what a refused import leaves in the grid.
    void importFiles_data()
    {
        QTest::addColumn<QString>("society");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("grid");
        QTest::addColumn<QString>("message");
        const QString ok = QStringLiteral("All Remittance lines imported successfully");
        // Dated lines of one script are added up until a line without a date closes the block: 80
        // + 20 = 100.00. The heading line before them is passed over.
        QTest::newRow("a script over two dated lines")
            << "1" << QByteArray("Member 5501\r\n2024/03/01,100,Pills,80.00\r\n2024/03/01,100,Cream,20.00\r\nTotal,,,100.00\r\n")
            << QStringList{"100:100.00"} << ok;
        // The end of the file closes the open block too, with neither a closing line nor a final
        // line end, and a lone CR counts as a line end.
        QTest::newRow("a dated last line, lone CR line ends")
            << "1" << QByteArray("Member\r2024/03/01,100,Pills,80.00\r2024/03/01,100,Cream,20.00") << QStringList{"100:100.00"} << ok;
        // A new script number closes the block before it: 80.00 goes to script 100 before 60.00
        // and 40.00 are added for script 200.
        QTest::newRow("a script change without a closing line")
            << "1" << QByteArray("2024/03/01,100,Pills,80.00\n2024/03/02,200,Syrup,60.00\n2024/03/02,200,Fee,40.00\nTotal\n")
            << QStringList{"100:80.00", "200:100.00"} << ok;
        QTest::newRow("two blocks with closing lines")
            << "1" << QByteArray("M1\n2024/03/01,100,Pills,80\nTotal\nM2\n2024/03/02,300,Gel,30\n2024/03/02,300,Fee,10\nTotal\n")
            << QStringList{"100:80.00", "300:40.00"} << ok;
        // A line whose award cannot be read is skipped and counted, and the block carries on with
        // the next line of the same script.
        QTest::newRow("a bad award")
            << "1" << QByteArray("2024/03/01,100,Pills,abc\n2024/03/01,100,Cream,20.00\nTotal\n") << QStringList{"100:20.00"}
            << "Remittance lines imported: 1. Lines skipped: 1.";
        QTest::newRow("a script that is no number")
            << "1" << QByteArray("2024/03/01,ABC,Pills,20.00\nTotal\n2024/03/01,100,Cream,20.00\n") << QStringList{"100:20.00"}
            << "Remittance lines imported: 1. Lines skipped: 1.";
        // A block that adds up to less than 0 is skipped, where a negative award typed by hand is
        // entered as 0.
        QTest::newRow("a negative block")
            << "1" << QByteArray("2024/03/01,100,Pills,-20.00\nTotal\n2024/03/02,300,Gel,30\n") << QStringList{"300:30.00"}
            << "Remittance lines imported: 1. Lines skipped: 1.";
        // 200:5.00 is the line entered before the import. A refused import keeps it, while a file
        // that was read replaces the grid.
        QTest::newRow("a society with a text file type")
            << "2" << QByteArray("2024/03/01,100,Pills,80.00\n") << QStringList{"200:5.00"}
            << "The remittance file settings of this medical aid are not set for CSV files. Nothing was imported.";
        QTest::newRow("a society without settings")
            << "3" << QByteArray("2024/03/01,100,Pills,80.00\n") << QStringList{"200:5.00"}
            << "The remittance file settings of this medical aid are not set for CSV files. Nothing was imported.";
        // A null array, unlike the empty one further down, tells the test not to create the file
        // at all.
        QTest::newRow("an unreadable file")
            << "1" << QByteArray() << QStringList{"200:5.00"} << "The remittance file could not be read. Nothing was imported.";
        // What cannot be read is refused with its line, and the grid is kept.
        QTest::newRow("a script number past 32 bits")
            << "1" << QByteArray("2024/03/01,100,Pills,20.00\nTotal\n2024/03/01,4294967296,Pills,20.00\nTotal\n") << QStringList{"200:5.00"}
            << "Line 3 of the remittance file holds a script number too large to be one: 4294967296. Nothing was imported.";
        QTest::newRow("two awards summing past the money range")
            << "1" << QByteArray("2024/03/01,100,Pills,900000000000000\n2024/03/01,100,Cream,900000000000000\nTotal\n")
            << QStringList{"200:5.00"}
            << "Line 2 of the remittance file takes the awards of script 100 past the largest amount. Nothing was imported.";
        QTest::newRow("an award past the money range")
            << "1" << QByteArray("2024/03/01,100,Pills,99999999999999999999\nTotal\n") << QStringList{"200:5.00"}
            << "Line 1 of the remittance file holds an award beyond the largest amount: 99999999999999999999. Nothing was imported.";
        // The length is given because the bytes include a zero, at which a plain literal would
        // end.
        QTest::newRow("binary bytes on a line")
            << "1" << QByteArray("2024/03/01,100,Pills,80.00\n") + QByteArray("\x89PNG\x00\x01\x02\n", 8) + "Total\n"
            << QStringList{"200:5.00"}
            << "Line 2 of the remittance file is not text: the file may be binary or UTF-16. Nothing was imported.";
        const QString text = QStringLiteral("2024/03/01,100,Pills,80.00\r\nTotal\r\n");
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 with its byte-order mark")
            << "1" << QByteArray("\xFF\xFE") + utf16 << QStringList{"200:5.00"}
            << "The remittance file is UTF-16 text. Save it as a CSV file (ANSI or UTF-8) and import it again. Nothing was imported.";
        QTest::newRow("UTF-16 without its mark")
            << "1" << utf16 << QStringList{"200:5.00"}
            << "Line 1 of the remittance file is not text: the file may be binary or UTF-16. Nothing was imported.";
        // The literal is split on purpose: a hex escape takes in as many hex digits as follow it,
        // so the 2 of the date would otherwise become part of the last byte.
        QTest::newRow("UTF-8 with its byte-order mark is read")
            << "1" << QByteArray("\xEF\xBB\xBF" "2024/03/01,100,Pills,80.00\r\nTotal\r\n") << QStringList{"100:80.00"} << ok;
        QTest::newRow("UTF-8 that is not")
            << "1" << QByteArray("\xEF\xBB\xBF" "2024/03/01,100,Pills,80.00\r\nM\xFCller\r\n") << QStringList{"200:5.00"}
            << "Line 2 of the remittance file is not UTF-8 text, as the file's beginning says. Nothing was imported.";
        // A file without a single dated line is refused as a different layout and not reported as
        // an import of 0 lines, so the grid is kept.
        QTest::newRow("no dated line: another layout")
            << "1" << QByteArray("Member 5501\r\nMar 01 2024,100,Pills,80.00\r\nTotal,,,80.00\r\n") << QStringList{"200:5.00"}
            << "The remittance file holds no line that begins with a date. Nothing was imported.";
        QTest::newRow("an empty file") << "1" << QByteArray("") << QStringList{"200:5.00"}
                                       << "The remittance file holds no line that begins with a date. Nothing was imported.";
        // The three blocks fail on +50, +300 and 1e2, forms a lenient number parser would accept.
        // The file did count as read, so the earlier line is gone from the grid and nothing takes
        // its place.
        QTest::newRow("a plus sign makes no number")
            << "1" << QByteArray("2024/03/01,100,Pills,+50\nTotal\n2024/03/01,+300,Gel,30\nTotal\n2024/03/01,300,Gel,1e2\nTotal\n")
            << QStringList{} << "Remittance lines imported: 0. Lines skipped: 3.";
    }
    void importFiles()
    {
        QFETCH(QString, society);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, grid);
        QFETCH(QString, message);
        test::RemitFixture f;
        RemittanceCapture c;
        enter(f, c, 200, "5");  // what the grid held before
        RemittanceEntry e;
        // Points at a file that was never written when the row has a null array.
        const QString name = file.isNull() ? f.env.file("missing.csv") : f.env.file("remit.csv");
        if (!file.isNull()) f.env.writeFile("remit.csv", file);
        ImportRemittance(f.db(), c, e, name, society);
        QStringList shown;
        Money sum;
        for (const RemittanceLine& l : c.lines()) {
            shown << QStringLiteral("%1:%2").arg(l.scriptNo).arg(l.awarded.toString(2));
            sum += l.awarded;
        }
        QCOMPARE(shown, grid);
        // The total is kept apart from the lines, so it is compared with a fresh sum. An import
        // that replaced the lines but kept the old 5.00 would fail here.
        QCOMPARE(c.total(), sum);
        QCOMPARE(f.env.messages().texts(), QStringList{message});
        QCOMPARE(f.env.messages().titles(), QStringList{"Remittance Import"});
    }

    // A file over the size limit is not read at all.
    void importRefusesAFileTooLarge()
    {
        test::RemitFixture f;
        RemittanceCapture c;
        enter(f, c, 200, "5");
        {
            QFile big(f.env.file("big.csv"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            // A good first line, so that reading even the beginning of the file would show up as
            // an imported script.
            big.write("2024/03/01,100,Pills,80.00\r\n");
            // Growing the file by its size avoids writing 32 MB. One byte above the limit is
            // enough, and the message rounds it up to 33 MB.
            QVERIFY(big.resize(kMaxRemittanceFileBytes + 1));
        }
        RemittanceEntry e;
        const RemittanceImport r = ImportRemittance(f.db(), c, e, f.env.file("big.csv"), "1");
        QVERIFY(!r.read);
        QCOMPARE(c.lines().size(), 1);
        QCOMPARE(f.env.messages().texts(), QStringList{"The remittance file is 33 MB; files over 32 MB are not imported. Ask the medical "
                                                       "aid for the remittance in smaller files. Nothing was imported."});
    }

    // Progress runs to 100; a cancel at any point leaves the grid as it was
    // and says nothing.
    void importProgressAndCancel()
    {
        test::RemitFixture f;
        QByteArray file;
        // Each dated line has its own closing line, so the three scripts, 100, 200 and 300 in
        // turn, make 30000 separate blocks. Blocks of the same script are not merged.
        for (int i = 0; i < 30000; ++i) file += "2024/03/01," + QByteArray::number(100 + 100 * (i % 3)) + ",Pills,1.00\r\nTotal\r\n";
        f.env.writeFile("remit.csv", file);
        // -1 lets the import finish, 0 cancels at the first report, and 40 and 90 cancel once that
        // percentage is reached, when part of the file has already been worked through.
        for (int stopAt : {-1, 0, 40, 90}) {
            RemittanceCapture c;
            enter(f, c, 200, "5");
            RemittanceEntry e;
            QList<int> seen;
            const RemittanceImport r = ImportRemittance(f.db(), c, e, f.env.file("remit.csv"), "1", [&](int percent) {
                seen << percent;
                // False from the callback is the request to cancel.
                return stopAt < 0 || percent < stopAt;
            });
            // The percentage may repeat but must not fall.
            QVERIFY(std::is_sorted(seen.begin(), seen.end()));
            if (stopAt < 0) {
                QVERIFY(r.read && !r.cancelled);
                QCOMPARE(seen.last(), 100);
                QCOMPARE(c.lines().size(), 30000);
                QCOMPARE(r.entered, 30000);
                QCOMPARE(f.env.messages().texts(), QStringList{"All Remittance lines imported successfully"});
            } else {
                QVERIFY(r.cancelled && !r.read);
                // The line from before the import is still the single one, so lines are not put
                // into the grid until the import can no longer be cancelled.
                QCOMPARE(c.lines().size(), 1);
                QCOMPARE(c.lines().at(0).scriptNo, 200);
                QCOMPARE(f.env.messages().texts(), QStringList{});
            }
            // One fixture serves the four rounds, so the messages of one would otherwise be
            // compared in the next.
            f.env.messages().clear();
        }
    }

    // Scripts looked up many at once have the claims they have one by one;
    // scripts not on file are left out.
    void claimsLookedUpTogether()
    {
        test::RemitFixture f;
        // Gives one script an earlier award, so that prevAwards is compared with something other
        // than 0.
        f.db().execute("UPDATE SCRIPT SET MEDAIDAWARD = 20 WHERE SCRIPTNO = 300");
        // A second line on script 100, worth 40 - 5 = 35 to the society, makes the joint lookup
        // add up lines within a script.
        f.db().execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, PRODUCTCODE, "
                       "PACKSIZE, QUANTITY, SELLINGPRICE, SHORTFALL) VALUES (100, 2, 1, 10, 0, 1, 101, 1, 1, 40, 5)");
        const QHash<int, ScriptClaim> all = lookUpScriptClaims(f.db(), {100, 200, 300, 999});
        QCOMPARE(all.size(), 3);
        for (int script : {100, 200, 300}) {
            const auto one = lookUpScriptClaim(f.db(), script);
            QVERIFY(one);
            // value returns a temporary, whose life the const reference extends to the end of the
            // loop body.
            const ScriptClaim& c = all.value(script);
            QCOMPARE(c.claimed, one->claimed);
            QCOMPARE(c.prevAwards, one->prevAwards);
            QCOMPARE(c.rate, one->rate);
            QCOMPARE(c.patientName, one->patientName);
            QCOMPARE(c.memberCode, one->memberCode);
            QCOMPARE(c.dependentId, one->dependentId);
        }
        // 100 + 35 = 135. The loop above would also pass if both lookups left out the second line,
        // and this figure rules that out.
        QCOMPARE(all.value(100).claimed, Money(135));
    }

    // The award field past the last field reads the last one.
    void importAwardPastLastField()
    {
        test::RemitFixture f;
        // The file has four fields and the setting asks for one far beyond them, so 80.00 is read
        // from the last.
        f.db().execute("UPDATE MEDICALAIDSOCIETIES SET AWARDCOLNO = 9 WHERE MEDICALAIDCODE = 1");
        f.env.writeFile("remit.csv", "2024/03/01,100,Pills,80.00\r\nTotal\r\n");
        RemittanceCapture c;
        RemittanceEntry e;
        const RemittanceImport r = ImportRemittance(f.db(), c, e, f.env.file("remit.csv"), "1");
        QCOMPARE(r.entered, 1);
        QCOMPARE(c.lines().size(), 1);
        QCOMPARE(c.lines().at(0).awarded, Money(80));
        // The claimed amount comes from the script on file, since the import file carries no more
        // than the award.
        QCOMPARE(c.lines().at(0).claimed, Money(100));
    }
};

}  // namespace tst_remittance

QM_TEST_GUILESS_MAIN(tst_remittance::TstRemittance)
#include "tst_remittance.moc"
