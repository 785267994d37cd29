// The general journal without its window: naming a line's account per line
// type, the checks of a line in their order, and the store: save, a second
// save, reload, the unposted lists, posting with every row written, the
// refusals, and a posting that fails on its last ledger row.
#include "core/apperror.h"
#include "core/counters.h"
#include "core/valueconv.h"
#include "ledger/cashbook.h"
#include "ledger/journalcapture.h"
#include "journalfixture.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_journals {

using namespace qm;
using namespace qm::ledger;
using test::line;
using test::money;
using T = JournalLineType;

// Gives the smallest journal the store accepts: two lines, numbered 1 and 2, with 100 debited to
// account 10 and 100 credited to account 14. A test that alters one amount must alter the other
// too, or the save is refused as not balancing before it gets to what the test is about.
QVector<JournalLine> twoLines(const char* refA = "INV1", const char* refB = "INV2")
{
    return test::numbered({line(T::GL, 10, "100-001", "100", "0", refA), line(T::GL, 14, "600-002", "0", "100", refB)});
}

// One stored row, its columns joined for comparison.
QString storedRow(DbConnection& db, qint64 journal, int lineNo)
{
    // The column order is fixed: the loop below picks out the date by index 1 and the amounts by
    // indexes 10 and 11, and the expected texts list the cells in this order. A column added in
    // the middle shifts all three.
    const auto r = db.firstRow(QStringLiteral("SELECT JOURNAL_LINENO, TRANSDATE, ACCPERIODID, JNLACCTYPE, BRANCHNO, ACCOUNTID, DEBTORACCOUNTID, "
                                              "CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, POSTEDBY, USERID FROM ACC_JOURNALS "
                                              "WHERE JOURNALID = ? AND JOURNAL_LINENO = ?"),
                               {journal, lineNo});
    // A missing row gives an empty text, so the comparison fails and shows what was expected
    // instead of reading a row that is not there.
    if (!r) return {};
    QStringList cells;
    for (int c = 0; c < r->count(); ++c) {
        // Dates and amounts are brought to one form, 2026-06-14 and 100.00, so that the comparison
        // does not hang on how the driver returns them. The other cells are taken as text, where
        // NULL and an empty string look alike.
        if (c == 1) cells << dayOf(r->value(c)).toString(Qt::ISODate);
        else if (c == 10 || c == 11) cells << Money::fromVariant(r->value(c)).toString(2);
        else cells << r->value(c).toString();
    }
    return cells.join(QLatin1Char('|'));
}

// The ledger rows of a journal: line, account, debit, credit, reference, transaction number, branch.
QStringList glRows(DbConnection& db, qint64 journal)
{
    // Sorted by line and then account because two ledger rows of one journal can share a line
    // number: a debtor or creditor line writes its row on line + 1, where the next line may have
    // its own.
    QSqlQuery q = db.exec(QStringLiteral("SELECT JOURNAL_LINENO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT, REF, TRANSNO, BRANCHNO, PERIODID, USERID, "
                                         "DEBTORACCOUNTID, CREDITORID FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ? ORDER BY JOURNAL_LINENO, ACCOUNTID"),
                          {journal});
    // A row reads like "1 10 250.00/0.00 G1 t9000 b3 p6 u7 d0 c0". The first arg call fills the
    // nine lowest places in one pass and the second fills %10 and %11, so a reference holding a
    // percent sign and a digit would upset the second pass.
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3/%4 %5 t%6 b%7 p%8 u%9 d%10 c%11")
                    .arg(q.value(0).toString(), q.value(1).toString(), Money::fromVariant(q.value(2)).toString(2),
                         Money::fromVariant(q.value(3)).toString(2), q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                         q.value(7).toString(), q.value(8).toString())
                    .arg(q.value(9).toString(), q.value(10).toString());
    return rows;
}

// The debtor and creditor rows: line, product code, account, supplier, payment, reference, document, types.
QStringList ledgerRows(DbConnection& db, qint64 transNo)
{
    // Looked up by transaction number, not by journal: a posting takes its number from
    // NEXTTRANSACTIONNO, which stands at 9000 in a new environment. The journal's own number comes
    // back in DOCNO.
    QSqlQuery q = db.exec(QStringLiteral("SELECT TRANSLINENO, PRODUCTCODE, ACCOUNTID, SUPPLIERCODE, ACC_PAYMENT, REFERENCE, DOCNO, TRANTYPE, "
                                         "TENDER_TYPE, COMMENT, PERIODID, BRANCHNO FROM TRANSACTIONS WHERE TRANSNO = ? ORDER BY TRANSLINENO"),
                          {transNo});
    // The letters keep neighbouring numbers apart: in "2 p7 a0 s7 170.00 A2 d500 t21/21 Line on 13
    // p6 b3" the first p is the product code and the last one the period.
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 p%2 a%3 s%4 %5 %6 d%7 t%8/%9 %10 p%11 b%12")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         Money::fromVariant(q.value(4)).toString(2), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                         q.value(8).toString())
                    .arg(q.value(9).toString(), q.value(10).toString(), q.value(11).toString());
    return rows;
}

// What a line check gave: the line's ledger ids and amounts, the message
// and its title, or "throws".
QString checkOutcome(test::JournalEnv& e, const std::function<CheckedLine()>& check)
{
    // Cleared before each check, because one test runs two checks in the same environment and the
    // second would otherwise report the messages of the first too.
    e.messages().clear();
    try {
        const CheckedLine c = check();
        // An accepted line is described by its ids and amounts alone, as in "d5/c7 5.00/0.00";
        // messages enter the text only when no line came back.
        if (c.line)
            return QStringLiteral("d%1/c%2 %3/%4").arg(c.line->debtorAccountId).arg(c.line->creditorId).arg(c.line->debit.toString(2), c.line->credit.toString(2));
        return e.messages().texts().join(QLatin1Char(',')) + QStringLiteral(" | ") + e.messages().titles().join(QLatin1Char(','));
    } catch (const AppError&) {
        // Only the program's own error becomes "throws". Any other exception leaves this function
        // and fails the test.
        return QStringLiteral("throws");
    }
}

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its rows. The tests that need a database build their own JournalEnv, so each one
// starts from journal number 500, transaction number 9000, branch 3 and user 7, and none depends
// on what another has written.
class TstJournals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Naming the account of a line, per type.
    void resolution_data()
    {
        // The columns are declared in the fixture, so the values of each row must keep that order:
        // type, typed text, the id chosen in the list with -1 for Esc, the list call expected,
        // whether a result comes back, the result, the messages. A result reads
        // account/debtor/creditor ids, number, name.
        test::resolutionColumns();
        QTest::newRow("GL by number") << "GL" << "100-001" << -1 << "" << true << "10/0/0 100-001 Sales Shop" << QStringList{};
        QTest::newRow("GL with branch: the branch is dropped") << "GL" << "002-100-001" << -1 << "" << true << "10/0/0 100-001 Sales Shop"
                                                              << QStringList{};
        QTest::newRow("GL slash") << "GL" << "100/001" << -1 << "" << true << "10/0/0 100-001 Sales Shop" << QStringList{};
        // 100-1 does not find 100-001 although the parts are equal as numbers. The result still
        // comes back, with id 0 and the typed text as its number, so the entry keeps what the user
        // wrote.
        QTest::newRow("GL numbers compared as typed") << "GL" << "100-1" << -1 << "" << true << "0/0/0 100-1 "
                                                      << QStringList{"Account number not found"};
        // A number whose second part is 000 names a main account, which is not posted to directly:
        // the list opens on it, and the account chosen there, here 14, replaces the typed one.
        QTest::newRow("GL main account opens the list") << "GL" << "100-000" << 14 << "gl:100-000" << true << "14/0/0 600-002 Rent"
                                                        << QStringList{};
        QTest::newRow("GL name prefix") << "GL" << "Ren" << 14 << "gl:Ren" << true << "14/0/0 600-002 Rent" << QStringList{};
        // Esc has a different outcome per type: GL gives a message and no result, AR gives
        // neither, and AP gives a message together with a result whose ids are zero.
        QTest::newRow("GL list left with Esc") << "GL" << "Ren" << -1 << "gl:Ren" << false << "" << QStringList{"Account number not found"};
        // The id chosen in the list is looked up again. When 99 is not found, the result falls
        // back to zero ids and the typed text, so no id without an account gets into the line.
        QTest::newRow("GL chosen id gone") << "GL" << "Ren" << 99 << "gl:Ren" << true << "0/0/0 Ren " << QStringList{"Account number not found"};
        // The part before the dash is taken off before the search, so the debtor list is asked for
        // "Smi". The account of the result is the debtor's ledger account 12, with the debtor's
        // own id 5 beside it.
        QTest::newRow("AR: branch prefix dropped, debtor's sub-account") << "AR" << "3-Smi" << 5 << "debtor:Smi" << true
                                                                          << "12/5/0 1100-001 John Smith" << QStringList{};
        QTest::newRow("ar in lower case") << "ar" << "Smi" << 5 << "debtor:Smi" << true << "12/5/0 1100-001 John Smith" << QStringList{};
        QTest::newRow("AR Esc: nothing") << "AR" << "Smi" << -1 << "debtor:Smi" << false << "" << QStringList{};
        QTest::newRow("AR debtor gone") << "AR" << "Smi" << 6 << "debtor:Smi" << true << "0/0/0 Smi "
                                        << QStringList{"debtor Account number not found"};
        // For a supplier the ids and the number are replaced, but the name stays as the entry had
        // it, unlike the GL and AR rows, where the name found is shown.
        QTest::newRow("AP: supplier's sub-account, name kept") << "AP" << "Acm" << 7 << "supplier:Acm" << true << "13/0/7 2100-001 kept"
                                                               << QStringList{};
        QTest::newRow("AP Esc") << "AP" << "Acm" << -1 << "supplier:Acm" << true << "0/0/0 Acm kept"
                                << QStringList{"Creditor's Account not found"};
        // The supplier is found, so its id 8 stays in the result, while the account id is 0 and
        // the number is empty. The zero account is what the line check later refuses with "Select
        // the account".
        QTest::newRow("AP supplier without ledger account") << "AP" << "No" << 8 << "supplier:No" << true << "0/0/8  kept"
                                                            << QStringList{"General Ledger account not found"};
        QTest::newRow("unknown type") << "XX" << "100-001" << -1 << "" << false << "" << QStringList{"Account type not found"};
        // Empty text is no error: no list opens, no message is shown and no result comes back.
        QTest::newRow("empty text") << "GL" << "" << -1 << "" << false << "" << QStringList{};
    }
    void resolution()
    {
        test::JournalEnv e;
        // The fixture reads the row and supplies scripted lists in place of windows; only the
        // function under test is passed in, so no dialog ever waits for a user.
        test::verifyResolution(e, [&](const QString& type, const QString& typed, const EntryAccount& current, const JournalPickers& p) {
            return ResolveJournalAccount(e.db(), type, typed, current, p);
        }, true);
    }

    // A number part that is not a number ends in the error box.
    void resolutionOfTextNumber()
    {
        test::JournalEnv e;
        test::ScriptedPickers picks;
        // A number that is well formed but unknown, such as 100-1, gives a message and a result
        // with id 0. Here the part 10A cannot be read as a number at all, and the call throws
        // instead.
        QVERIFY_THROWS_EXCEPTION(AppError, ResolveJournalAccount(e.db(), "GL", "10A-001", {}, picks.pickers()));
    }

    // The checks of a line, the first that fails shown.
    void lineChecks_data()
    {
        // In the refusal rows the fields after the failing one are mostly bad or empty as well.
        // Since exactly one message is expected, each row also proves its place in the order:
        // moving a check up or down changes the message of some row.
        QTest::addColumn<QString>("date");
        QTest::addColumn<qint64>("account");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("amounts");
        // Everything is wrong here, the account, details and amounts too, and still only the date
        // is reported.
        QTest::newRow("date first") << "31/02/2026" << qint64(0) << "" << "" << "" << "Invalid transaction date" << "";
        QTest::newRow("then the account") << "14/06/2026" << qint64(0) << "" << "" << "" << "Select the account" << "";
        // 14/06/2025 is a real date that falls in no accounting period. It passes the date check
        // and is stopped only after the account has been found present.
        QTest::newRow("then the period") << "14/06/2025" << qint64(10) << "" << "" << "" << "Invalid period" << "";
        // Details of nothing but spaces count as empty.
        QTest::newRow("then details") << "14/06/2026" << qint64(10) << "  " << "" << "" << "Enter the details of the journal line" << "";
        // Text that is no amount counts as no amount: "x" on the credit side beside an empty debit
        // gives the same message as two empty sides.
        QTest::newRow("then an amount") << "14/06/2026" << qint64(10) << "Rent" << "" << "x" << "Enter the amount for the transaction" << "";
        QTest::newRow("not both sides") << "14/06/2026" << qint64(10) << "Rent" << "150" << "20"
                                        << "You can not post both the debit and the credit side on one line" << "";
        QTest::newRow("debit, credit empty") << "14/06/2026" << qint64(10) << "Rent" << "150" << "" << "" << "150.00/0.00";
        QTest::newRow("credit with grouping") << "14/06/2026" << qint64(10) << "Rent" << "" << "1,250.5" << "" << "0.00/1250.50";
        // A typed zero differs from an empty field: two zeros make a valid line of 0.00/0.00,
        // while two empty fields are refused for want of an amount.
        QTest::newRow("both zero accepted") << "14/06/2026" << qint64(10) << "Rent" << "0" << "0" << "" << "0.00/0.00";
        QTest::newRow("two-digit year is this century's") << "14/06/26" << qint64(10) << "Rent" << "150" << "" << "" << "150.00/0.00";
        QTest::newRow("date in digits") << "140626" << qint64(10) << "Rent" << "150" << "" << "" << "150.00/0.00";
    }
    void lineChecks()
    {
        QFETCH(QString, date);
        QFETCH(qint64, account);
        QFETCH(QString, details);
        QFETCH(QString, debit);
        QFETCH(QString, credit);
        QFETCH(QString, message);
        QFETCH(QString, amounts);
        test::JournalEnv e;
        JournalLineEntry entry;
        entry.date = date;
        entry.typeText = QStringLiteral("GL");
        // The account is set by id as though it had already been resolved, so this test covers the
        // line check alone. With id 0 the number is still filled in, which shows that the check
        // goes by the id.
        entry.account.accountId = account;
        entry.account.accountNo = QStringLiteral("100-001");
        entry.details = details;
        entry.debit = debit;
        entry.credit = credit;
        const CheckedLine checked = checkJournalLine(e.db(), entry);
        // The whole list is compared, so a second message after the first failure would fail the
        // row, as would any message on an accepted line.
        QCOMPARE(e.messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!message.isEmpty()) QCOMPARE(e.messages().titles(), QStringList{"Journal Creation Error"});
        // A line comes back exactly when nothing was reported; callers can rely on either sign.
        QCOMPARE(checked.line.has_value(), message.isEmpty());
        // The period follows a valid date, whatever fails after it.
        QCOMPARE(checked.periodId.has_value(), date != QLatin1String("31/02/2026"));
        if (checked.line) {
            // All the accepted rows mean the same day, written as 14/06/2026, 14/06/26 or 140626,
            // so one date and one period serve them all.
            QCOMPARE(checked.line->periodId, 6);
            QCOMPARE(checked.line->date, QDate(2026, 6, 14));
            QCOMPARE(checked.line->debit.toString(2) + QLatin1Char('/') + checked.line->credit.toString(2), amounts);
        }
    }

    // The general journal and the cash book run one line check, each with
    // its own rules: the same entry side by side.
    void lineCheckRulesPerJournal_data()
    {
        // The last two columns hold the text of checkOutcome for the same entry, first from the
        // general journal, then from the cash book.
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("debtor");
        QTest::addColumn<qint64>("creditor");
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("cashBook");  // paid so far 0, balance 1000
        const QString day = QStringLiteral("14/06/2026");
        // Two faults in one entry show which is met first. The general journal stops at the
        // impossible date and does not get to 1.00001; the cash book reads that amount before the
        // date, and the reading throws.
        QTest::newRow("the cash book reads the amounts first") << "31/02/2026" << "GL" << qint64(0) << qint64(0) << "1.00001" << ""
                                                               << "Invalid transaction date | Journal Creation Error" << "throws";
        QTest::newRow("titles of the refusals") << "14/06/2025" << "GL" << qint64(0) << qint64(0) << "5" << ""
                                                << "Invalid period | Journal Creation Error" << "Invalid period | Cashbook Error";
        // The cash book takes empty amounts as zeros and so gives the same refusal here as for
        // typed zeros in the next row. The general journal tells the two apart.
        QTest::newRow("no amount typed") << day << "GL" << qint64(0) << qint64(0) << "" << ""
                                         << "Enter the amount for the transaction | Journal Creation Error"
                                         << "Debtit and credit amounts cannot be both zero | Cashbook Error";
        QTest::newRow("a line of zeros") << day << "GL" << qint64(0) << qint64(0) << "0" << "0" << "d0/c0 0.00/0.00"
                                         << "Debtit and credit amounts cannot be both zero | Cashbook Error";
        // Only the cash book insists that an AR line carries a debtor id. The title of this
        // refusal is the general journal's even though the cash book raises it, so callers cannot
        // tell the window from the title.
        QTest::newRow("AR line without its debtor") << day << "AR" << qint64(0) << qint64(0) << "5" << "" << "d0/c0 5.00/0.00"
                                                    << "Debtor Account not linked to General Ledger | Journal Creation Error";
        // A GL line needs neither a debtor nor a creditor. The cash book sets both ids to 0, while
        // the general journal passes on 5 and 7 as they were given.
        QTest::newRow("the ledger ids of another kind") << day << "GL" << qint64(5) << qint64(7) << "5" << "" << "d5/c7 5.00/0.00"
                                                        << "d0/c0 5.00/0.00";
        QTest::newRow("unknown type") << day << "XX" << qint64(0) << qint64(0) << "5" << ""
                                      << "Account type not found | Journal Error" << "Account type not found | Cashbook Error";
        // The credit side is the payment. With nothing paid so far and a balance of 1000, a
        // payment of 1000.01 is one cent over; the general journal has no such limit and accepts
        // the line.
        QTest::newRow("the payment limit") << day << "GL" << qint64(0) << qint64(0) << "" << "1000.01" << "d0/c0 0.00/1000.01"
                                           << "The total payments are exceeding the cashbook balance\r\nYou can pay a maximum of 1,000.00 | "
                                              "Application Error";
    }
    void lineCheckRulesPerJournal()
    {
        QFETCH(QString, date);
        QFETCH(QString, type);
        QFETCH(qint64, debtor);
        QFETCH(qint64, creditor);
        QFETCH(QString, debit);
        QFETCH(QString, credit);
        QFETCH(QString, general);
        QFETCH(QString, cashBook);
        test::JournalEnv e;
        // Account 10 is used in every row, AR rows included, so the account check passes and only
        // the type, the ledger ids, the date and the amounts decide the outcome.
        const EntryAccount account{10, debtor, creditor, QStringLiteral("100-001"), {}};
        const JournalLineEntry entry{date, type, account, QStringLiteral("Rent"), QStringLiteral("R"), debit, credit};
        QCOMPARE(checkOutcome(e, [&] { return checkJournalLine(e.db(), entry); }), general);
        const CashBookLineEntry cash{date, type, account, QStringLiteral("Rent"), QStringLiteral("R"), debit, credit};
        // The last two arguments are the total paid so far, here zero, and the cash book's
        // balance. They are what the payment limit is worked out from.
        QCOMPARE(checkOutcome(e, [&] { return CashBook::checkLine(e.db(), cash, Money(), money("1000")); }), cashBook);
    }

    // What both windows read from their entry fields.
    void typedEntry()
    {
        test::JournalEnv e;
        // There are three answers to tell apart: a period id, 0 for a real date outside every
        // period, and no value for text that is no date. Treating 0 as "no value" would turn
        // "Invalid period" into "Invalid transaction date".
        QCOMPARE(periodOfTypedDate(e.db(), "14/06/2026"), std::optional<int>(6));
        QCOMPARE(periodOfTypedDate(e.db(), "14/06/2025"), std::optional<int>(0));
        QVERIFY(!periodOfTypedDate(e.db(), "31/02/2026"));
        // This is an untouched date field, with only its separators in it. It counts as no date,
        // not as an error.
        QVERIFY(!periodOfTypedDate(e.db(), "  /  /    "));
        // Read as every date box reads a date: day first, a two-digit year
        // this century's, the separators may be left out.
        QCOMPARE(periodOfTypedDate(e.db(), "15/12/26"), std::optional<int>(12));
        QCOMPARE(periodOfTypedDate(e.db(), "151226"), std::optional<int>(12));
        // November has 30 days, so the date is refused and not rolled over to 1 December.
        QVERIFY(!periodOfTypedDate(e.db(), "31/11/26"));
        // Spaces around the number are ignored, but the rest must be a whole number: a letter or a
        // decimal part gives no value, not the digits read so far.
        QCOMPARE(typedJournalNumber(" 42 "), std::optional<qint64>(42));
        for (const char* text : {"", "4x", "4.5"}) QVERIFY2(!typedJournalNumber(text), text);
        // Takes a row counted from 0 and gives the line number counted from 1, padded to two
        // digits. Row 99 becomes "100": the padding is a minimum and nothing is cut off.
        QCOMPARE(journalLineNumberText(0), QStringLiteral("01"));
        QCOMPARE(journalLineNumberText(9), QStringLiteral("10"));
        QCOMPARE(journalLineNumberText(99), QStringLiteral("100"));
    }

    // A checked line goes over the line taken back, or at the end; it takes
    // its number from its place.
    void placingLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("row");  // -1: no line taken back
        QTest::addColumn<int>("placed");
        QTest::addColumn<QString>("after");
        QTest::newRow("the first line") << 0 << -1 << 0 << "1:99";
        QTest::newRow("at the end") << 2 << -1 << 2 << "1:10,2:14,3:99";
        QTest::newRow("over line 02") << 3 << 1 << 1 << "1:10,2:99,3:12";
        QTest::newRow("over line 01") << 3 << 0 << 0 << "1:99,2:14,3:12";
        // With two lines the valid rows are 0 and 1, so row 2 replaces nothing and the line is
        // added at the end, just as if no line had been taken back.
        QTest::newRow("a row past the lines: at the end") << 2 << 2 << 2 << "1:10,2:14,3:99";
    }
    void placingLines()
    {
        QFETCH(int, lines);
        QFETCH(int, row);
        QFETCH(int, placed);
        QFETCH(QString, after);
        const QVector<JournalLine> all = test::numbered({line(T::GL, 10, "100-001", "1", "0"), line(T::GL, 14, "600-002", "1", "0"),
                                                         line(T::AR, 12, "1100-001", "1", "0")});
        QVector<JournalLine> l = all.mid(0, lines);
        JournalLine added = line(T::GL, 99, "9-9", "2", "0");
        // The added line arrives with number 42, which must not survive: the text expected
        // afterwards has the number of its place, such as 3:99 at the end of two lines.
        added.lineNo = 42;
        // The call changes the list in place and returns the row the line ended up in, counted
        // from 0.
        QCOMPARE(placeJournalLine(l, row < 0 ? std::nullopt : std::optional<int>(row), added), placed);
        QStringList got;
        for (const JournalLine& x : l) got << QStringLiteral("%1:%2").arg(x.lineNo).arg(x.accountId);
        QCOMPARE(got.join(QLatin1Char(',')), after);
    }

    // Deleting a line: the rest numbered again, the line taken back
    // followed; in the general journal the first line takes them all.
    void deletingLines_data()
    {
        // Rows count from 0 and the three lines stand on accounts 10, 14 and 12. The last column
        // is the row still being edited after the deletion, which the window must use from then on
        // in place of its old one.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("firstTakesAll");
        QTest::addColumn<int>("editing");  // -1: none
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("editingAfter");
        QTest::newRow("a middle line") << 1 << false << -1 << "1:10,2:12" << -1;
        // The line being edited is itself deleted, so nothing is being edited any more. Keeping
        // row 1 would point at account 12, which has moved up into that place.
        QTest::newRow("the line taken back goes") << 1 << false << 1 << "1:10,2:12" << -1;
        // Row 2 is being edited and row 0 goes, so the same line is now in row 1. With the old row
        // the edited line would be written past the end, as a new one.
        QTest::newRow("a line before it moves it up") << 0 << false << 2 << "1:14,2:12" << 1;
        QTest::newRow("a line after it leaves it") << 2 << false << 1 << "1:10,2:14" << 1;
        QTest::newRow("the first line, one at a time") << 0 << false << -1 << "1:14,2:12" << -1;
        // All the lines go, so the line being edited in row 2 goes with them and no row is left to
        // follow.
        QTest::newRow("the first line takes them all") << 0 << true << 2 << "" << -1;
        QTest::newRow("another line, all kept") << 2 << true << -1 << "1:10,2:14" << -1;
        // Row 3 lies past the three lines: nothing is deleted or renumbered, and the edited row
        // stays 1.
        QTest::newRow("no line there") << 3 << false << 1 << "1:10,2:14,3:12" << 1;
    }
    void deletingLines()
    {
        QFETCH(int, row);
        QFETCH(bool, firstTakesAll);
        QFETCH(int, editing);
        QFETCH(QString, after);
        QFETCH(int, editingAfter);
        QVector<JournalLine> lines = test::numbered({line(T::GL, 10, "100-001", "1", "0"), line(T::GL, 14, "600-002", "1", "0"),
                                                     line(T::AR, 12, "1100-001", "1", "0")});
        const auto followed = deleteJournalLine(lines, row, firstTakesAll, editing < 0 ? std::nullopt : std::optional<int>(editing));
        QStringList got;
        for (const JournalLine& x : lines) got << QStringLiteral("%1:%2").arg(x.lineNo).arg(x.accountId);
        QCOMPARE(got.join(QLatin1Char(',')), after);
        QCOMPARE(followed.value_or(-1), editingAfter);
    }

    // A stored line put back into the entry, and the ledger id it keeps.
    void lineEntryOfALine()
    {
        // The line carries both a debtor id and a creditor id, so that the choice made by
        // journalLineLedgerId below depends on the type alone.
        const JournalLine l = line(T::AP, 13, "13", "0", "1250.5", "GL-500", 5, 7);
        const JournalLineEntry e = journalLineEntry(l);
        // Amounts go back into the fields with two decimals and no grouping, and the empty side as
        // 0.00. The line check accepts the entry again, because a zero beside an amount is not a
        // second side.
        QCOMPARE(QStringList({e.date, e.typeText, e.account.accountNo, e.details, e.ref, e.debit, e.credit}),
                 (QStringList{"14/06/2026", "AP", "13", "Line on 13", "GL-500", "0.00", "1250.50"}));
        QCOMPARE(QStringLiteral("%1/%2/%3").arg(e.account.accountId).arg(e.account.debtorAccountId).arg(e.account.creditorId),
                 QStringLiteral("13/5/7"));
        // An AP line gives its creditor id and an AR line its debtor id. A GL line gives 0 even
        // when both are set, so stray ids on it are not used.
        QCOMPARE(journalLineLedgerId(l), 7);
        QCOMPARE(journalLineLedgerId(line(T::AR, 12, "SMI001", "1", "0", "R", 5, 7)), 5);
        QCOMPARE(journalLineLedgerId(line(T::GL, 10, "100-001", "1", "0", "R", 5, 7)), 0);
    }

    // Totals of the lines, a line taken back left out; numbering again.
    void totalsAndNumbers()
    {
        QVector<JournalLine> lines{line(T::GL, 10, "100-001", "100", "0"), line(T::GL, 14, "600-002", "0", "40"),
                                   line(T::GL, 10, "100-001", "5", "0")};
        const auto text = [](const JournalTotals& t) { return t.debit.toString(2) + QLatin1Char('/') + t.credit.toString(2); };
        QCOMPARE(text(journalTotals(lines)), QStringLiteral("105.00/40.00"));
        // The second argument is a row counted from 0, not a line number. Leaving out row 0 takes
        // 100 off the debit total of 105 and leaves 5; this is the total to show while that line
        // is being typed again.
        QCOMPARE(text(journalTotals(lines, 0)), QStringLiteral("5.00/40.00"));
        QCOMPARE(text(journalTotals(lines, 1)), QStringLiteral("105.00/0.00"));
        // A row that does not exist leaves nothing out, so the totals are those of all the lines.
        QCOMPARE(text(journalTotals(lines, 9)), QStringLiteral("105.00/40.00"));
        QCOMPARE(text(journalTotals({})), QStringLiteral("0.00/0.00"));
        lines.removeFirst();
        lines[0].lineNo = 5;
        lines[1].lineNo = 9;
        // Numbers 5 and 9 become 1 and 2: the order in the list decides, and the old numbers are
        // not looked at.
        renumberJournalLines(lines);
        QCOMPARE(lines[0].lineNo, 1);
        QCOMPARE(lines[1].lineNo, 2);
    }

    void balance()
    {
        QVector<JournalLine> lines = twoLines();
        // An empty journal balances, as 0 equals 0. Balance alone is therefore no ground for
        // saving, and the store checks the number of lines separately.
        QVERIFY(journalBalances({}));
        QVERIFY(journalBalances(lines));
        // The debit side is now 105 against a credit side of 100.
        lines << line(T::GL, 10, "100-001", "5", "0");
        QVERIFY(!journalBalances(lines));
    }

    // The branch of a line: the first of three parts of a "GL" number.
    void lineBranch()
    {
        // The second argument is the branch to fall back on. It is used when the number has only
        // two parts, and for an AR line even when its number has three, because only GL numbers
        // carry a branch.
        QCOMPARE(journalLineBranch(line(T::GL, 10, "5-100-001", "1", "0"), 3), 5);
        QCOMPARE(journalLineBranch(line(T::GL, 10, "5/100/001", "1", "0"), 3), 5);
        QCOMPARE(journalLineBranch(line(T::GL, 10, "100-001", "1", "0"), 3), 3);
        QCOMPARE(journalLineBranch(line(T::AR, 12, "1-2-3", "1", "0"), 3), 3);
    }

    void saveWritesEveryColumn()
    {
        test::JournalEnv e;
        const auto saved = JournalStore::save(e.db(), std::nullopt, twoLines(), e.writer());
        QCOMPARE(saved.result, JournalStore::SaveResult::Saved);
        // The journal takes the counter's current value, 500, and leaves the next one, 501,
        // behind.
        QCOMPARE(saved.journalId, 500);
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 501);
        // The references typed were INV1 and INV2, but the rows hold GL-500, made from the
        // journal's number. The branch 3 is the writer's, since 100-001 names none, and the 0
        // before the user is POSTEDBY: not posted.
        QCOMPARE(storedRow(e.db(), 500, 1), QStringLiteral("1|2026-06-14|6|GL|3|10|0|0|Line on 10|GL-500|100.00|0.00|0|7"));
        QCOMPARE(storedRow(e.db(), 500, 2), QStringLiteral("2|2026-06-14|6|GL|3|14|0|0|Line on 14|GL-500|0.00|100.00|0|7"));
        // CASHACCOUNTID left NULL is what makes this a general journal. The two lists of unposted
        // journals are told apart by it, so a value here would move the journal to the cash book's
        // list.
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDON IS NULL AND CASHACCOUNTID IS NULL AND TIMETRANS IS NOT NULL"), 2);
        QCOMPARE(JournalStore::unposted(e.db()), QVector<qint64>{500});
        QVERIFY(JournalStore::unpostedCashBook(e.db()).isEmpty());
    }

    // A second save replaces every row of the number, also another branch's,
    // and keeps the number.
    void secondSaveReplacesTheRows()
    {
        test::JournalEnv e;
        // The first line names branch 5 in its account number and is stored there; the other two
        // go to the writer's branch 3. A second save that deleted only the rows of its own branch
        // would leave the first one behind.
        QVector<JournalLine> lines = test::numbered({line(T::GL, 10, "5-100-001", "60", "0"), line(T::GL, 10, "100-001", "40", "0"),
                                                     line(T::GL, 14, "600-002", "0", "100")});
        const qint64 id = JournalStore::save(e.db(), std::nullopt, lines, e.writer()).journalId;
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE BRANCHNO = 5"), 1);
        lines.removeAt(1);
        // The line of 40 is gone, so the debit is raised from 60 to 100 to balance the credit
        // again.
        lines[0].debit = money("100");
        const auto again = JournalStore::save(e.db(), id, test::numbered(lines), e.writer());
        QCOMPARE(again.result, JournalStore::SaveResult::Saved);
        QCOMPARE(again.journalId, id);
        // Two rows and not five: all three old ones went, whatever their branch, before the new
        // ones were written. The counter below still stands at 501, as a known number is used
        // again.
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS"), 2);
        QCOMPARE(storedRow(e.db(), id, 1), QStringLiteral("1|2026-06-14|6|GL|5|10|0|0|Line on 10|GL-500|100.00|0.00|0|7"));
        QCOMPARE(storedRow(e.db(), id, 2), QStringLiteral("2|2026-06-14|6|GL|3|14|0|0|Line on 14|GL-500|0.00|100.00|0|7"));
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 501);
    }

    // A save of the lines as the store holds them writes nothing (its time
    // stamp stays, its rows are not replaced) and says so; any stored
    // column changed, or a line more or less, is written again.
    void aSaveAsStoredWritesNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("written");
        QTest::newRow("as stored") << "" << false;
        QTest::newRow("details") << "details" << true;
        QTest::newRow("an amount") << "amount" << true;
        QTest::newRow("the branch of the account") << "branch" << true;
        QTest::newRow("a line more") << "line" << true;
        // The reference shown is not stored in a general journal's rows.
        QTest::newRow("the reference shown") << "ref" << false;
    }
    void aSaveAsStoredWritesNothing()
    {
        QFETCH(QString, change);
        QFETCH(bool, written);
        test::JournalEnv e;
        QVector<JournalLine> lines = twoLines();
        const qint64 id = JournalStore::save(e.db(), std::nullopt, lines, e.writer()).journalId;
        // The clock is moved past the first save, so that rows written by the second one can be
        // told by their time stamp. Without this both saves could carry the same time and nothing
        // would show.
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(11, 0, 0)));
        if (change == "details") lines[0].details = "Changed";
        // Both sides go to 90, since a change to one of them would be refused as not balancing and
        // not count as a change to write.
        if (change == "amount") {
            lines[0].debit = money("90");
            lines[1].credit = money("90");
        }
        // The number becomes 5-100-001. The account id is the same, but the line's branch changes
        // from 3 to 5, and the branch is a stored column.
        if (change == "branch") lines[0].accountNo = "5-" + lines[0].accountNo;
        if (change == "ref") lines[0].ref = "OTHER";
        // The debit of 100 is split into 60 and 40, so the journal still balances with three
        // lines, and they are numbered again because the added line has no number of its own.
        if (change == "line") {
            lines[0].debit = money("60");
            lines << line(T::GL, 10, "100-001", "40", "0");
            lines = test::numbered(lines);
        }
        const auto again = JournalStore::save(e.db(), id, lines, e.writer());
        QCOMPARE(again.result, written ? JournalStore::SaveResult::Saved : JournalStore::SaveResult::AsStored);
        QCOMPARE(again.journalId, id);
        // Looks for rows stamped at or after the new time. For a save as stored there must be
        // none, which shows that the rows were neither replaced nor stamped again.
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE TIMETRANS >= ?", {QDateTime(QDate(2026, 6, 15), QTime(11, 0, 0))}) > 0, written);
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 501);
        QVERIFY(e.messages().texts().isEmpty());
        // Posted as it stands either way.
        QCOMPARE(JournalStore::post(e.db(), id, lines, e.writer()), JournalStore::PostResult::Posted);
    }

    // A number with no rows in the store (typed by hand) is no journal: the
    // save takes a new number instead of writing under one the counter may
    // hand out later.
    void saveUnderUnknownNumberTakesANewOne()
    {
        test::JournalEnv e;
        // Number 777 has no rows, so the counter's 500 is used. The caller must go on with the
        // number returned, not with the one it passed in.
        const auto saved = JournalStore::save(e.db(), 777, twoLines(), e.writer());
        QCOMPARE(saved.journalId, 500);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE JOURNALID = 777"), 0);
    }

    void saveRefusals_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // A single line of 100 does not balance either, so this row also shows that the number of
        // lines is checked before the balance.
        QTest::newRow("one line") << 1 << "Journal Lines not adequate for posting" << "Journal Posting Error";
        // The third line adds 5 to the debit side: 105 against 100.
        QTest::newRow("not balancing") << 3 << "Journals not balancing" << "Journals Error";
    }
    void saveRefusals()
    {
        QFETCH(int, lines);
        QFETCH(QString, message);
        QFETCH(QString, title);
        test::JournalEnv e;
        QVector<JournalLine> l = twoLines();
        if (lines == 1) l.removeLast();
        else l << line(T::GL, 10, "100-001", "5", "0");
        const auto saved = JournalStore::save(e.db(), std::nullopt, test::numbered(l), e.writer());
        QVERIFY(saved.result != JournalStore::SaveResult::Saved);
        QCOMPARE(saved.journalId, 0);
        QCOMPARE(e.messages().texts(), QStringList{message});
        QCOMPARE(e.messages().titles(), QStringList{title});
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS"), 0);
        // A refused save uses up no number, so the next journal saved still gets 500.
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 500);
    }

    // A reloaded journal: stored references, account numbers as the window
    // shows them.
    void reload()
    {
        test::JournalEnv e;
        // The debit of 80 balances the credits of 50 and 30, with one line of each type, as each
        // type gets its account number back in its own way.
        const auto lines = test::numbered({line(T::GL, 10, "100-001", "80", "0"), line(T::AR, 12, "1100-001", "0", "50", "R", 5),
                                           line(T::AP, 13, "2100-001", "0", "30", "R", 0, 7)});
        const qint64 id = JournalStore::save(e.db(), std::nullopt, lines, e.writer()).journalId;
        const auto loaded = JournalStore::load(e.db(), id);
        QVERIFY(loaded);
        QCOMPARE(loaded->size(), 3);
        QStringList shown;
        for (const JournalLine& l : *loaded)
            shown << QStringLiteral("%1 %2 %3 %4/%5/%6 %7").arg(l.lineNo).arg(journalLineTypeText(l.type), l.accountNo).arg(l.accountId).arg(l.debtorAccountId).arg(l.creditorId).arg(l.ref);
        // The numbers differ from those saved: a GL line has its branch in front, an AR line shows
        // the debtor's code, and an AP line shows 13. The ids are unchanged, so code after a
        // reload should go by the ids.
        QCOMPARE(shown, (QStringList{"1 GL 3-100-001 10/0/0 GL-500", "2 AR SMI001 12/5/0 GL-500", "3 AP 13 13/0/7 GL-500"}));
        QCOMPARE((*loaded)[1].credit, money("50"));
        // A number without rows gives an empty list, which is not the same as no value: that is
        // the answer for a posted or cash-book journal and comes with a message.
        QVERIFY(!JournalStore::load(e.db(), 4242)->size());
        // A scan typed as the journal's number names none, on either engine
        // (never a server's "integer out of range").
        QVERIFY(!JournalStore::load(e.db(), 2000000000268)->size());
        QVERIFY(!JournalStore::load(e.db(), -6001234567890)->size());
    }

    // Straight after the save: the typed references; every row under one
    // transaction number; debtor and creditor rows with their ledger rows on
    // line + 1; the journal stamped and off the list.
    void postAfterSave()
    {
        test::JournalEnv e;
        // The lines balance as 250 against 170 and 80. The supplier and debtor lines come last, so
        // their shifted line numbers do not meet the number of the GL line.
        const auto lines = test::numbered({line(T::GL, 10, "100-001", "250", "0", "G1"), line(T::AP, 13, "2100-001", "0", "170", "A2", 0, 7),
                                           line(T::AR, 12, "1100-001", "0", "80", "D3", 5)});
        const qint64 id = JournalStore::save(e.db(), std::nullopt, lines, e.writer()).journalId;
        test::editSession([&](Session& edited) { edited.user.id = 7; });
        QCOMPARE(JournalStore::post(e.db(), id, lines, e.writer()), JournalStore::PostResult::Posted);
        QCOMPARE(glRows(e.db(), id), (QStringList{"1 10 250.00/0.00 G1 t9000 b3 p6 u7 d0 c0", "3 13 0.00/170.00 A2 t9000 b3 p6 u7 d0 c0",
                                                  "4 12 0.00/80.00 D3 t9000 b3 p6 u7 d0 c0"}));
        // These rows keep the journal's own line numbers 2 and 3. The supplier's id stands in the
        // supplier column and the debtor's in the account column, and the GL line has no row here
        // at all.
        QCOMPARE(ledgerRows(e.db(), 9000), (QStringList{"2 p7 a0 s7 170.00 A2 d500 t21/21 Line on 13 p6 b3",
                                                        "3 p2 a5 s0 80.00 D3 d500 t11/11 Line on 12 p6 b3"}));
        // One number is taken for the whole posting, not one per line: the counter moves from 9000
        // to 9001.
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), 9001);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE JOURNALID = ? AND POSTEDBY = 7 AND POSTEDON = ?", {id, QDate(2026, 6, 15)}), 3);
        QVERIFY(JournalStore::unposted(e.db()).isEmpty());
        // Once posted, the journal cannot be loaded: no value comes back and the refusal is shown.
        // It is the only message the test expects, so the save and the posting themselves must
        // show none through this list.
        QVERIFY(!JournalStore::load(e.db(), id));
        QCOMPARE(e.messages().texts(), QStringList{"Invalid journal selected"});
    }

    // After a reload the lines carry the stored "GL-" references into the ledger.
    void postAfterReload()
    {
        test::JournalEnv e;
        const qint64 id = JournalStore::save(e.db(), std::nullopt, twoLines(), e.writer()).journalId;
        const auto loaded = JournalStore::load(e.db(), id);
        QVector<JournalLine> shown = *loaded;
        // The number now names branch 3 outright, where the one typed left it to the writer. Both
        // give the same branch, so the posting does not take the line for a changed one.
        shown[0].accountNo = QStringLiteral("3-100-001");
        QCOMPARE(JournalStore::post(e.db(), id, shown, e.writer()), JournalStore::PostResult::Posted);
        QCOMPARE(glRows(e.db(), id), (QStringList{"1 10 100.00/0.00 GL-500 t9000 b3 p6 u7 d0 c0", "2 14 0.00/100.00 GL-500 t9000 b3 p6 u7 d0 c0"}));
    }

    // Posting refuses what is not a saved general journal, and writes nothing.
    void postRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        // Adds the refusals common to the journals; the rows after it belong to this journal
        // alone.
        test::sharedPostRefusals();
        QTest::newRow("a line added after the save") << "added" << "First save the journal before you post";
        QTest::newRow("cash-book journal") << "cashbook" << "Invalid journal selected";
    }
    void postRefusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        test::JournalEnv e;
        QVector<JournalLine> lines = twoLines();
        const qint64 id = JournalStore::save(e.db(), std::nullopt, lines, e.writer()).journalId;
        // Some rows post under a number other than the saved one or under none, so the number is
        // chosen by the row and not taken from the save.
        const std::optional<qint64> number = test::postRefusalNumber(what, id);
        if (what == "changed") lines[1].credit = money("90");
        // The added line is zero on both sides and the journal still balances, so the refusal can
        // only come from comparing the lines with the stored rows.
        if (what == "added") lines << line(T::GL, 10, "100-001", "0", "0");
        // No WHERE is needed, as the environment holds just this one journal. The mark is set
        // behind the store's back, as another workstation would do it between the save and the
        // posting.
        if (what == "posted") e.db().execute("UPDATE ACC_JOURNALS SET POSTEDBY = 2");
        if (what == "cashbook") e.db().execute("UPDATE ACC_JOURNALS SET CASHACCOUNTID = 14, CASHJOURNALID = 3");
        QVERIFY(JournalStore::post(e.db(), number, test::numbered(lines), e.writer()) != JournalStore::PostResult::Posted);
        e.verifyNothingPosted(message);
    }

    // A posted or cash-book journal is neither reloaded nor saved over; each
    // list holds only the journals its window reloads.
    void notTheGeneralJournals()
    {
        test::JournalEnv e;
        const qint64 posted = JournalStore::save(e.db(), std::nullopt, twoLines(), e.writer()).journalId;
        const qint64 cash = JournalStore::save(e.db(), std::nullopt, twoLines(), e.writer()).journalId;
        e.db().execute("UPDATE ACC_JOURNALS SET POSTEDBY = 2 WHERE JOURNALID = ?", {posted});
        e.db().execute("UPDATE ACC_JOURNALS SET CASHACCOUNTID = 14 WHERE JOURNALID = ?", {cash});
        QVERIFY(JournalStore::unposted(e.db()).isEmpty());
        QCOMPARE(JournalStore::unpostedCashBook(e.db()), QVector<qint64>{cash});
        // Both journals get the same treatment: the load gives no value, the save is refused as
        // invalid, and each of the two shows its own message, hence the same text twice.
        for (const qint64 id : {posted, cash}) {
            e.messages().clear();
            QVERIFY(!JournalStore::load(e.db(), id));
            QCOMPARE(JournalStore::save(e.db(), id, twoLines(), e.writer()).result, JournalStore::SaveResult::InvalidJournal);
            QCOMPARE(e.messages().texts(), (QStringList{"Invalid journal selected", "Invalid journal selected"}));
        }
        // Two rows per journal are still there, so the refused saves neither deleted nor added
        // any. The next count shows that the cash-book journal kept its account, which a save from
        // here would have cleared.
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS"), 4);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE CASHACCOUNTID = 14"), 2);
    }

    // The last ledger row fails: nothing of the posting stays, the journal
    // stays unposted, and the error reaches the caller.
    void failureOnLastLedgerRowRollsBack()
    {
        test::JournalEnv e;
        const auto lines = test::numbered({line(T::AR, 12, "1100-001", "100", "0", "D", 5), line(T::GL, 14, "600-002", "0", "100")});
        const qint64 id = JournalStore::save(e.db(), std::nullopt, lines, e.writer()).journalId;
        DbConnection& db = e.db();
        test::RefusedGLRows refused(db, "NEW.JOURNAL_LINENO = 2 AND NEW.ACCOUNTID = 14");
        QVERIFY_THROWS_EXCEPTION(AppError, JournalStore::post(db, id, lines, e.writer()));
        // The refusal has to be lifted before the second posting at the end, which writes the very
        // row that was refused.
        refused.lift();
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(e.count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
        // The transaction number goes back with the rows, so the counter must be raised inside the
        // same transaction; raised outside it, it would stand at 9001.
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 9000);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 0"), 2);
        QVERIFY(!e.messages().texts().contains("Journal posted successfully"));
        // Posted afterwards, once.
        QCOMPARE(JournalStore::post(db, id, lines, e.writer()), JournalStore::PostResult::Posted);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 2);
    }

    // A zero debtor line cannot become a payment row: the whole posting goes.
    void zeroDebtorLineRollsBack()
    {
        test::JournalEnv e;
        // Three lines of zeros pass the save, since there are enough of them and 0 equals 0. The
        // fault comes up only in the posting, when the debtor line has to become a payment.
        const auto lines = test::numbered({line(T::AR, 12, "1100-001", "0", "0", "D", 5), line(T::GL, 14, "600-002", "0", "0"),
                                           line(T::GL, 10, "100-001", "0", "0")});
        const qint64 id = JournalStore::save(e.db(), std::nullopt, lines, e.writer()).journalId;
        // The error both shows its message and reaches the caller, so a caller that catches it
        // need not show it again. The debtor line comes first, yet the counts below cover all
        // three lines.
        QVERIFY_THROWS_EXCEPTION(AppError, JournalStore::post(e.db(), id, lines, e.writer()));
        QCOMPARE(e.messages().texts(), QStringList{"Invalid journal with both debit and credit equal to zero"});
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 0"), 3);
    }
};

}  // namespace tst_journals

// The include after this line brings in the code that moc generates for the class. It is needed
// because a class with Q_OBJECT is defined in this source file and not in a header; without it the
// program does not link.
QM_TEST_GUILESS_MAIN(tst_journals::TstJournals)
#include "tst_journals.moc"
