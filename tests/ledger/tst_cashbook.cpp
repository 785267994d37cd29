// The cash book without its window: naming a line's account, the checks of a
// line in their order with the payment limit, the header's balance around the
// last ageing day, save and reload with their numbers, and posting: every row
// of a "GL", "AR" and "AP" line at rate 1 and at a foreign rate, the base
// amounts' rounding, the refusals, and a posting that fails part-way.
#include "cashbookfixture.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "debtors/debtoraccounts.h"
#include "ledger/cashbook.h"
#include "ledger/postingengine.h"
#include "testmain.h"

#include <QtTest>

namespace tst_cashbook {

using namespace qm;
using namespace qm::ledger;
using test::money;
using T = JournalLineType;
using Env = test::CashBookEnv;

// A cash-book line as the window hands it over: a receipt or a payment.
JournalLine cashLine(T type, qint64 account, const char* accountNo, const char* receipt, const char* payment, const char* ref = "R1",
                     qint64 ledgerId = 0)
{
    // The receipt takes the debit place and the payment the credit place. ledgerId goes to the
    // debtor on an "AR" line and to the creditor on an "AP" line; a "GL" line drops it. So
    // cashLine(T::AP, 13, "Acme", "25", "0", "C3", 7) has debtor 0 and creditor 7.
    JournalLine l = test::line(type, account, accountNo, receipt, payment, ref, type == T::AR ? ledgerId : 0, type == T::AP ? ledgerId : 0);
    return l;
}

// Turns one stored line into text, so that a test compares the whole row at once and a failure
// shows every cell. The cells follow the order of the SELECT.
QString storedCashRow(DbConnection& db, qint64 journal, int lineNo)
{
    const auto r = db.firstRow(QStringLiteral("SELECT JOURNAL_LINENO, CASHACCOUNTID, CASHJOURNALID, JNLACCTYPE, BRANCHNO, ACCOUNTID, "
                                              "DEBTORACCOUNTID, CREDITORID, REF, DR_AMOUNT, CR_AMOUNT, POSTEDBY, USERID, ACCPERIODID "
                                              "FROM ACC_JOURNALS WHERE JOURNALID = ? AND JOURNAL_LINENO = ?"),
                               {journal, lineNo});
    // A missing row gives an empty text, which fails the caller's comparison instead of reading
    // through an empty result.
    if (!r) return {};
    QStringList cells;
    // Cells 9 and 10 are DR_AMOUNT and CR_AMOUNT, written with two decimals however the database
    // hands them back. A column added before them in the SELECT must move these two indexes as
    // well.
    for (int c = 0; c < r->count(); ++c)
        cells << (c == 9 || c == 10 ? Money::fromVariant(r->value(c)).toString(2) : r->value(c).toString());
    return cells.join(QLatin1Char('|'));
}

// Checks the cash book's rules directly on the database. QtTest runs a test once for each row of
// its _data slot, and a test that needs the database makes its own Env, so no row sees another's
// data. The same numbers recur: ledger accounts 10 (100-001), 12 (debtors), 13 (creditors) and 14
// (600-002), cash book 20, control account 21, debtor 5 and supplier 7. Counters start at journal
// 500, cash transaction 40 and transaction 9000.
class TstCashBook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Naming the account of a line, per type.
    void resolution_data()
    {
        // The cells of a row are the type, the text typed, the pick (-1 for Esc), the list
        // expected to open with its search text, whether an account comes back, that account as
        // ledger/debtor/creditor ids with the number shown, and the messages.
        test::resolutionColumns();
        QTest::newRow("GL by number") << "GL" << "100-001" << -1 << "" << true << "10/0/0 100-001" << QStringList{};
        // The branch in front does not change which account is found, but it must stay in the
        // text: saving takes the line's branch from it, as firstSave shows with "5-100-001".
        QTest::newRow("GL with branch, shown as typed") << "GL" << "7-100-001" << -1 << "" << true << "10/0/0 7-100-001" << QStringList{};
        QTest::newRow("GL slash") << "GL" << "100/001" << -1 << "" << true << "10/0/0 100/001" << QStringList{};
        // "1" and "001" are equal as numbers but differ as text, so the account is not found.
        QTest::newRow("GL numbers compared as typed") << "GL" << "100-1" << -1 << "" << true << "0/0/0 100-1"
                                                      << QStringList{"Account number not found"};
        QTest::newRow("GL without separator") << "GL" << "005" << -1 << "" << true << "0/0/0 005"
                                              << QStringList{"Invalid Account Number. Main Account can not be posted to."};
        QTest::newRow("GL main account") << "GL" << "100-000" << -1 << "" << true << "0/0/0 100-000"
                                         << QStringList{"Invalid Account Number. Main Account can not be posted to."};
        // Account 1200-001 exists, but a line of the cash book may not name the book it is entered
        // in. It is answered as if there were no such account.
        QTest::newRow("GL the cash book itself") << "GL" << "1200-001" << -1 << "" << true << "0/0/0 1200-001"
                                                 << QStringList{"Account number not found"};
        // Neither an account nor a message comes back, which differs from a failed search: that
        // returns an account with zero ids and says why.
        QTest::newRow("GL part not a number: unchanged") << "GL" << "ABC-001" << -1 << "" << false << "" << QStringList{};
        // Two blanks count as empty. The result keeps them, so the expected text ends in three
        // blanks: one separator and the two typed.
        QTest::newRow("empty text: no account") << "GL" << "  " << -1 << "" << true << "0/0/0   " << QStringList{};
        // "3-" is cut off before the search, so the list is asked for "Smi" only. The result holds
        // both ids, ledger account 12 and debtor 5, and shows the ledger account's number in place
        // of the typed text.
        QTest::newRow("AR: branch dropped, debtor's sub-account") << "AR" << "3-Smi" << 5 << "debtor:Smi" << true << "12/5/0 1100-001"
                                                                  << QStringList{};
        QTest::newRow("ar lower case") << "ar" << "Smi" << 5 << "debtor:Smi" << true << "12/5/0 1100-001" << QStringList{};
        // Esc on the debtor list returns no account and stays silent. Esc on the supplier list,
        // further down, returns an account with zero ids and a message. The two types must not be
        // merged into one path.
        QTest::newRow("AR Esc: nothing") << "AR" << "Smi" << -1 << "debtor:Smi" << false << "" << QStringList{};
        // The list answers 6, an id with no debtor record, so the answer of a list is looked up
        // again and not taken as it is.
        QTest::newRow("AR debtor gone") << "AR" << "Smi" << 6 << "debtor:Smi" << true << "0/0/0 Smi"
                                        << QStringList{"Debtor Account number not found"};
        QTest::newRow("AP: the supplier's name shown") << "AP" << "Acm" << 7 << "supplier:Acm" << true << "13/0/7 Acme" << QStringList{};
        QTest::newRow("AP Esc") << "AP" << "Acm" << -1 << "supplier:Acm" << true << "0/0/0 Acm"
                                << QStringList{"Creditor's Account not found"};
        // The supplier is known and keeps its id 8, while the ledger account stays 0. A caller
        // must therefore look at the ledger id too before it uses the result.
        QTest::newRow("AP supplier without ledger account") << "AP" << "No" << 8 << "supplier:No" << true << "0/0/8 No Ledger"
                                                            << QStringList{"General Ledger account not found"};
        QTest::newRow("unknown type") << "XX" << "100-001" << -1 << "" << false << "" << QStringList{"Account type not found"};
    }
    void resolution()
    {
        Env e;
        test::verifyResolution(e, [&](const QString& type, const QString& typed, const EntryAccount& current, const JournalPickers& p) {
            // The open cash book is handed in because the answer depends on it: its own number is
            // refused as a line's account.
            return CashBook::resolveAccount(e.db(), Env::kCashBook, type, typed, current, p);
        }, false);
    }

    // The checks of a line in their order, the first failure shown; the
    // payment limit against the balance and the payments already in.
    void lineChecks_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("account");
        QTest::addColumn<qint64>("ledgerId");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("paid");     // payments already in the journal
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<QString>("title");    // the message's, or the accepted amounts
        // Date, account, details and amounts all fail in this row, and only the date is reported.
        // The rows after it mend one field at a time, so that each shows the next check in the
        // order.
        QTest::newRow("date first") << "31/02/2026" << "GL" << qint64(0) << qint64(0) << "" << "" << "" << "0" << "1000"
                                    << "Invalid transaction date" << "Cashbook Error";
        // No period covers June 2025, yet the missing account is reported. This holds the account
        // check in front of the period check.
        QTest::newRow("account before the period") << "14/06/2025" << "GL" << qint64(0) << qint64(0) << "" << "" << "" << "0" << "1000"
                                                   << "Select the account" << "Journal Creation Error";
        // A ledger account alone is not enough for an "AR" line: account 12 is set but the debtor
        // id is 0. Without this check the line could not be posted to a debtor.
        QTest::newRow("AR line without its debtor") << "14/06/2025" << "AR" << qint64(12) << qint64(0) << "" << "" << "" << "0" << "1000"
                                                    << "Debtor Account not linked to General Ledger" << "Journal Creation Error";
        QTest::newRow("AP line without its supplier") << "14/06/2025" << "AP" << qint64(13) << qint64(0) << "" << "" << "" << "0" << "1000"
                                                      << "Creditor Account not linked to General Ledger" << "Journal Creation Error";
        QTest::newRow("then the period") << "14/06/2025" << "GL" << qint64(10) << qint64(0) << "" << "" << "" << "0" << "1000"
                                         << "Invalid period" << "Cashbook Error";
        // The details are a single blank, which counts as nothing entered.
        QTest::newRow("then details") << "14/06/2026" << "GL" << qint64(10) << qint64(0) << " " << "" << "" << "0" << "1000"
                                      << "Enter the details of the journal line" << "Cashbook Error";
        // "x" is read as 0 and not refused as text, so both sides are 0 and the check for an empty
        // line catches it.
        QTest::newRow("no amount (text counts 0)") << "14/06/2026" << "GL" << qint64(10) << qint64(0) << "Fees" << "x" << "" << "0" << "1000"
                                                   << "Debtit and credit amounts cannot be both zero" << "Cashbook Error";
        QTest::newRow("not both sides") << "14/06/2026" << "GL" << qint64(10) << qint64(0) << "Fees" << "10" << "5" << "0" << "1000"
                                        << "You can not post both the debit and the credit side on one line" << "Cashbook Error";
        // The limit is inclusive: 600 already paid and 400 on this line make 1000, which equals
        // the balance and passes.
        QTest::newRow("payment up to the balance") << "14/06/2026" << "GL" << qint64(10) << qint64(0) << "Fees" << "" << "400" << "600"
                                                   << "1000" << "" << "0.00/400.00";
        // 600 + 400.01 = 1000.01 is above 1000. The maximum named in the message is what the
        // earlier payments leave: 1000 - 600 = 400.00.
        QTest::newRow("a cent past the balance") << "14/06/2026" << "GL" << qint64(10) << qint64(0) << "Fees" << "" << "400.01" << "600"
                                                 << "1000"
                                                 << "The total payments are exceeding the cashbook balance\r\nYou can pay a maximum of 400.00"
                                                 << "Application Error";
        // The earlier payments already equal the balance, so 1000 - 1000 leaves 0 and the message
        // comes without its second line about a maximum.
        QTest::newRow("nothing left to pay") << "14/06/2026" << "AP" << qint64(13) << qint64(7) << "Fees" << "" << "1" << "1000" << "1000"
                                             << "The total payments are exceeding the cashbook balance" << "Application Error";
        // The limit is checked on receipts as well. Payments of 0 are already above a balance of
        // -5, so a receipt of 10 is refused too.
        QTest::newRow("negative balance refuses receipts too") << "14/06/2026" << "GL" << qint64(10) << qint64(0) << "Fees" << "10" << ""
                                                               << "0" << "-5"
                                                               << "The total payments are exceeding the cashbook balance"
                                                               << "Application Error";
        // Payments of 0 are not above a balance of 0, so money can be received into an empty cash
        // book.
        QTest::newRow("receipt at a zero balance") << "14/06/2026" << "AR" << qint64(12) << qint64(5) << "Fees" << "50" << "" << "0" << "0"
                                                   << "" << "50.00/0.00";
        // The comma is read as a thousands separator, giving 1250.50. The receipt of "0.00" counts
        // as no receipt, so the line is not taken for one with both sides filled.
        QTest::newRow("grouped payment") << "14/06/2026" << "GL" << qint64(10) << qint64(0) << "Fees" << "0.00" << "1,250.50" << "0"
                                         << "2000" << "" << "0.00/1250.50";
        // A payment of -20 makes the total -20, which is below the balance of 0. It is an amount
        // other than zero, so the check for an empty line lets it through as well.
        QTest::newRow("negative payment passes") << "14/06/2026" << "GL" << qint64(10) << qint64(0) << "Fees" << "" << "-20" << "0" << "0"
                                                 << "" << "0.00/-20.00";
    }
    void lineChecks()
    {
        QFETCH(QString, date);
        QFETCH(QString, type);
        QFETCH(qint64, account);
        QFETCH(qint64, ledgerId);
        QFETCH(QString, details);
        QFETCH(QString, receipt);
        QFETCH(QString, payment);
        QFETCH(QString, paid);
        QFETCH(QString, balance);
        QFETCH(QString, message);
        QFETCH(QString, title);
        Env e;
        CashBookLineEntry entry;
        entry.date = date;
        entry.typeText = type;
        entry.account.accountId = account;
        // Only the id that belongs to the type is filled, as naming the account would leave it.
        // The other stays 0.
        entry.account.debtorAccountId = type == "AR" ? ledgerId : 0;
        entry.account.creditorId = type == "AP" ? ledgerId : 0;
        // No account has this number. It must come out unchanged below, which shows that checkLine
        // copies the text and does not look the account up by it.
        entry.account.accountNo = QStringLiteral("shown");
        entry.details = details;
        entry.receipt = receipt;
        entry.payment = payment;
        const CheckedCashBookLine checked = CashBook::checkLine(e.db(), entry, money(paid.toLatin1()), money(balance.toLatin1()));
        QCOMPARE(e.messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // A line comes back exactly when nothing was reported, so a caller can add whatever it
        // gets without looking at the messages.
        QCOMPARE(checked.line.has_value(), message.isEmpty());
        // The period is set for any date that can be read, even for 14/06/2025, which is then
        // refused as an invalid period. That it has a value does not mean the date can be used.
        QCOMPARE(checked.periodId.has_value(), date != QLatin1String("31/02/2026"));
        if (message.isEmpty()) {
            QCOMPARE(checked.line->debit.toString(2) + QLatin1Char('/') + checked.line->credit.toString(2), title);
            QCOMPARE(checked.line->periodId, 6);
            QCOMPARE(checked.line->accountNo, QStringLiteral("shown"));
            QCOMPARE(checked.line->debtorAccountId, type == "AR" ? ledgerId : 0);
            QCOMPARE(checked.line->creditorId, type == "AP" ? ledgerId : 0);
        } else {
            QCOMPARE(e.messages().titles(), QStringList{title});
        }
    }

    // Without a balance (no balance row) the limit cannot be worked out.
    void lineCheckWithoutBalance()
    {
        Env e;
        // The entry is valid in every other way: account 10, details and a payment of 5. The
        // missing balance is then the only thing that can make the check throw.
        CashBookLineEntry entry{QStringLiteral("14/06/2026"), QStringLiteral("GL"), {10, 0, 0, QStringLiteral("100-001"), {}}, QStringLiteral("Fees"),
                                QString(), QStringLiteral("5"), QString()};
        // A missing balance is not the same as a balance of 0. Taken as 0 it would refuse the
        // payment with a message about the limit; here it is an error for the caller.
        QVERIFY_THROWS_EXCEPTION(AppError, CashBook::checkLine(e.db(), entry, Money(), std::nullopt));
    }

    // The header: opening balance plus the movements after the last ageing
    // day (the day itself left out), on this account only.
    void headerBalance_data()
    {
        QTest::addColumn<QString>("ageing");  // "none": no CONTROLS row; "null": no day
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QStringList>("boxes");
        // The opening balance is 1,000.00. Only the rows of 1 June come after 31 May: 1000 + 50 -
        // 20 = 1030.
        QTest::newRow("day of the last ageing left out") << "2026-05-31" << "1,030.00" << QStringList{};
        // With the last ageing day one day earlier, the 100 of 31 May counts too: 1030 + 100 =
        // 1130.
        QTest::newRow("the day after counts") << "2026-05-30" << "1,130.00" << QStringList{};
        // 1 January stands in for the missing day and is itself left out, so the 7 of that day
        // does not count but the 3 of 2 January does: 1000 + 3 + 100 + 50 - 20 = 1133.
        QTest::newRow("no controls row: from 1 January") << "none" << "1,133.00" << QStringList{};
        // A row without a day is not treated like a missing row: no movement is added, and the
        // operator is told.
        QTest::newRow("no ageing day: the opening balance") << "null" << "1,000.00" << QStringList{"Invalid use of Null"};
    }
    void headerBalance()
    {
        QFETCH(QString, ageing);
        QFETCH(QString, balance);
        QFETCH(QStringList, boxes);
        Env e;
        e.movement(Env::kCashBook, QDate(2026, 1, 1), "7", "0");
        e.movement(Env::kCashBook, QDate(2026, 1, 2), "3", "0");
        e.movement(Env::kCashBook, QDate(2026, 5, 31), "100", "0");
        e.movement(Env::kCashBook, QDate(2026, 6, 1), "50", "0");
        e.movement(Env::kCashBook, QDate(2026, 6, 1), "0", "20");
        // A movement on another account, inside the period of every row. Its 999 would stand out
        // in the balance if the sum were not limited to this account.
        e.movement(14, QDate(2026, 6, 10), "999", "0");
        if (ageing == "none") e.db().execute("DELETE FROM CONTROLS");
        else if (ageing == "null") e.db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = NULL");
        else e.db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate::fromString(ageing, Qt::ISODate)});
        const CashBookHeader h = CashBook::header(e.db(), Env::kCashBook);
        QCOMPARE(h.accountNo, QStringLiteral("1200-001"));
        QCOMPARE(h.accountName, QStringLiteral("Petty Cash"));
        QVERIFY(h.balance);
        QCOMPARE(fmt::money(*h.balance), balance);
        // The counts are compared first because the loop below reads the messages by index.
        QCOMPARE(e.messages().boxes.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i) QVERIFY(e.messages().texts().at(i).contains(boxes.at(i)));
    }

    // An account without its balance row has no header.
    void headerWithoutBalanceRow()
    {
        Env e;
        const CashBookHeader h = CashBook::header(e.db(), 14);
        QVERIFY(h.accountNo.isEmpty());
        QVERIFY(h.accountName.isEmpty());
        // The balance is unset and not 0. checkLine throws on such a balance, as
        // lineCheckWithoutBalance shows.
        QVERIFY(!h.balance);
    }

    // The chooser offers cash-book sub-accounts only; ids past 16 bits too.
    void chooserAccounts()
    {
        Env e;
        // 40000 is above 32767, the largest signed 16-bit number, so an id cut to that size would
        // come back wrong. Account 41 is marked as cash too, but its sub-account "000" makes it a
        // main account, and it must not be offered.
        e.db().execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID) "
                       "VALUES (40000, '1200', '002', 1, 'Dollar Cash', 1, 1), (41, '1200', '000', 1, 'Cash', 1, 1)");
        QStringList got;
        for (const CashBookAccount& a : CashBook::accounts(e.db())) got << QStringLiteral("%1 %2 %3").arg(a.accountId).arg(a.accountNo, a.accountName);
        QCOMPARE(got, (QStringList{"20 1200-001 Petty Cash", "40000 1200-002 Dollar Cash"}));
    }

    // The control account must name a ledger account.
    void controlAccount_data()
    {
        QTest::addColumn<QString>("setting");  // "none": no SETUP row
        QTest::addColumn<qint64>("account");   // 0: none
        QTest::newRow("named account") << "21" << qint64(21);
        QTest::newRow("unknown account") << "99" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        // The setting holds the id of an account, not its number. A text in the form of an account
        // number names nothing.
        QTest::newRow("not a number") << "1210-001" << qint64(0);
        QTest::newRow("no SETUP row") << "none" << qint64(0);
    }
    void controlAccount()
    {
        QFETCH(QString, setting);
        QFETCH(qint64, account);
        Env e;
        if (setting == "none") e.db().execute("DELETE FROM SETUP");
        else e.db().execute("UPDATE SETUP SET CASHCONTROLACCOUNT = ?", {setting});
        // No account is turned into 0 so that one column can hold both outcomes; no row uses 0 as
        // a real id.
        QCOMPARE(CashBook::controlAccount(e.db()).value_or(0), account);
    }

    // The first save takes both numbers; every line carries them, the cash
    // book and its own reference.
    void firstSave()
    {
        Env e;
        // One line of each type, and only the first with a branch in its number, so the rows below
        // show where each type keeps its ids and where the branch comes from.
        const QVector<JournalLine> lines = test::numbered({cashLine(T::GL, 10, "5-100-001", "100", "0", "G1"),
                                                           cashLine(T::AR, 12, "1100-001", "80", "0", "D2", 5),
                                                           cashLine(T::AP, 13, "Acme", "25", "0", "C3", 7)});
        const auto saved = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer());
        QCOMPARE(saved.result, CashBook::SaveResult::Saved);
        QCOMPARE(saved.journalId, 500);
        QCOMPARE(saved.cashTransId, 40);
        // Each counter moves on by one for the journal, not by one for each line.
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 501);
        QCOMPARE(Counters::peek(e.db(), "NEXTCASHTRANSID"), 41);
        QCOMPARE(storedCashRow(e.db(), 500, 1), QStringLiteral("1|20|40|GL|5|10|0|0|G1|100.00|0.00|0|7|6"));
        // "1100-001" has no branch in front, so the line takes branch 3 of the session. The
        // debtor's id 5 is stored beside ledger account 12.
        QCOMPARE(storedCashRow(e.db(), 500, 2), QStringLiteral("2|20|40|AR|3|12|5|0|D2|80.00|0.00|0|7|6"));
        QCOMPARE(storedCashRow(e.db(), 500, 3), QStringLiteral("3|20|40|AP|3|13|0|7|C3|25.00|0.00|0|7|6"));
        // The two lists of unposted journals must not overlap: this one shows up for the cash book
        // only, so the general journal cannot pick it up.
        QCOMPARE(JournalStore::unpostedCashBook(e.db()), QVector<qint64>{500});
        QVERIFY(JournalStore::unposted(e.db()).isEmpty());
        QVERIFY(e.messages().boxes.isEmpty());
    }

    // A second save replaces every row (another branch's too), keeps both
    // numbers, and writes the journal under the cash book open now.
    void secondSave()
    {
        Env e;
        // The first line belongs to branch 5. If the second save cleared only the rows of the
        // session's branch 3, this one would be left behind and the count below would be 3.
        QVector<JournalLine> lines = test::numbered({cashLine(T::GL, 10, "5-100-001", "100", "0", "G1"),
                                                     cashLine(T::GL, 14, "600-002", "30", "0", "G2"), cashLine(T::GL, 10, "100-001", "9", "0")});
        const qint64 id = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer()).journalId;
        lines.removeFirst();
        lines[0].debit = money("35");
        // The remaining lines are numbered again from 1 before the save. The journal is saved
        // under 22 and not under the cash book it was first saved with.
        const auto again = CashBook::save(e.db(), id, 22, test::numbered(lines), e.writer());
        QCOMPARE(again.result, CashBook::SaveResult::Saved);
        QCOMPARE(again.journalId, id);
        QCOMPARE(again.cashTransId, 40);
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 501);
        QCOMPARE(Counters::peek(e.db(), "NEXTCASHTRANSID"), 41);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS"), 2);
        QCOMPARE(storedCashRow(e.db(), id, 1), QStringLiteral("1|22|40|GL|3|14|0|0|G2|35.00|0.00|0|7|6"));
        QCOMPARE(storedCashRow(e.db(), id, 2), QStringLiteral("2|22|40|GL|3|10|0|0|R1|9.00|0.00|0|7|6"));
    }

    // Save refuses an empty journal, and a posted or general journal.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("no lines") << "empty" << "Journal Lines not adequate for posting";
        QTest::newRow("posted") << "posted" << "Invalid journal selected";
        QTest::newRow("general journal") << "general" << "Invalid journal selected";
    }
    void saveRefusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        Env e;
        const QVector<JournalLine> lines = test::numbered({cashLine(T::GL, 10, "100-001", "100", "0")});
        // A sound journal is saved first in every row, so each refusal concerns a second save
        // under a number that exists.
        const qint64 id = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer()).journalId;
        if (what == "posted") e.db().execute("UPDATE ACC_JOURNALS SET POSTEDBY = 2");
        // A journal without a cash account is a general journal. This column is what tells the two
        // kinds apart in the shared table.
        if (what == "general") e.db().execute("UPDATE ACC_JOURNALS SET CASHACCOUNTID = NULL");
        const auto out = CashBook::save(e.db(), id, Env::kCashBook, what == "empty" ? QVector<JournalLine>{} : lines, e.writer());
        QVERIFY(out.result != CashBook::SaveResult::Saved);
        QCOMPARE(e.messages().texts(), QStringList{message});
        // The row of the first save is still there. A refusal that came after the old rows were
        // cleared would leave 0.
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS"), 1);
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 501);
    }

    // A reload shows each line's account as the window shows a reloaded
    // line; posted and general journals are not the cash book's.
    void reload()
    {
        Env e;
        // The texts "Smith" and "Acme" are not what comes back. After a reload the debtor line
        // shows the debtor's number SMI001 and the supplier line shows ledger account id 13; only
        // the "GL" line returns as typed, with its branch.
        const QVector<JournalLine> lines = test::numbered({cashLine(T::GL, 10, "5-100-001", "100", "0", "G1"),
                                                           cashLine(T::AR, 12, "Smith", "80", "0", "D2", 5),
                                                           cashLine(T::AP, 13, "Acme", "0", "25", "C3", 7)});
        const qint64 id = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer()).journalId;
        const auto stored = CashBook::load(e.db(), id);
        QVERIFY(stored);
        QCOMPARE(stored->cashTransId, 40);
        QCOMPARE(stored->cashAccountId, Env::kCashBook);
        QStringList got;
        for (const JournalLine& l : stored->lines)
            got << QStringLiteral("%1 %2 %3 %4/%5 %6 %7").arg(l.lineNo).arg(journalLineTypeText(l.type), l.accountNo).arg(l.debtorAccountId).arg(l.creditorId).arg(l.ref, l.debit.toString(2) + "|" + l.credit.toString(2));
        QCOMPARE(got, (QStringList{"1 GL 5-100-001 0/0 G1 100.00|0.00", "2 AR SMI001 5/0 D2 80.00|0.00", "3 AP 13 0/7 C3 0.00|25.00"}));
        e.db().execute("UPDATE ACC_JOURNALS SET POSTEDBY = 2");
        QVERIFY(!CashBook::load(e.db(), id));
        // 0 in CASHACCOUNTID counts as no cash book, just like the NULL used in saveRefusals.
        e.db().execute("UPDATE ACC_JOURNALS SET POSTEDBY = 0, CASHACCOUNTID = 0");
        QVERIFY(!CashBook::load(e.db(), id));
        QCOMPARE(e.messages().texts(), (QStringList{"Invalid journal selected", "Invalid journal selected"}));
        // An unknown number is not refused: a journal comes back, but with no lines. A caller has
        // to tell this from the empty result for a posted or general journal.
        QVERIFY(CashBook::load(e.db(), 4242)->lines.isEmpty());
    }

    // Every row a line posts, in order, at rate 1 and at foreign rates:
    // the own and control accounts in base amounts, the cash book as captured.
    void postRows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QStringList>("gl");
        QTest::addColumn<QStringList>("ledger");
        // The end shared by all ledger rows: reference R1, transaction 9000, branch 3, period 6.
        // In front of it stand the line number, the account after "a", debit/credit, and the rate
        // after "x".
        const QString tail = QStringLiteral(" R1 t9000 b3 p6");
        // A receipt on a "GL" line credits the line's account, debits control account 21 and
        // debits cash book 20. These three rows take numbers 1 to 3.
        QTest::newRow("GL receipt at 1") << "GL" << "1" << "100" << "0"
                                         << QStringList{"1 a10 0.00/100.00 x1" + tail, "2 a21 100.00/0.00 x1" + tail, "3 a20 100.00/0.00 x1" + tail}
                                         << QStringList{};
        // The first two rows are in base currency at rate 1: 100 / 2 = 50.00. The cash book keeps
        // the captured 100.00 and carries the rate of 2, so the debit and credit columns do not
        // add up across currencies.
        QTest::newRow("GL receipt at 2") << "GL" << "2" << "100" << "0"
                                         << QStringList{"1 a10 0.00/50.00 x1" + tail, "2 a21 50.00/0.00 x1" + tail, "3 a20 100.00/0.00 x2" + tail}
                                         << QStringList{};
        // A payment turns every side round: 30 / 2 = 15.00 is debited to the line's account and
        // credited to the control account, and the cash book is credited with 30.00.
        QTest::newRow("GL payment at 2") << "GL" << "2" << "0" << "30"
                                         << QStringList{"1 a10 15.00/0.00 x1" + tail, "2 a21 0.00/15.00 x1" + tail, "3 a20 0.00/30.00 x2" + tail}
                                         << QStringList{};
        // Here the control account comes first. Number 2 belongs to the row on the supplier's own
        // account in the second list, so the ledger rows go from 1 to 3.
        QTest::newRow("AP payment at 1") << "AP" << "1" << "0" << "30"
                                         << QStringList{"1 a21 0.00/30.00 x1" + tail, "3 a13 30.00/0.00 x1" + tail, "4 a20 0.00/30.00 x1" + tail}
                                         << QStringList{"2 p7 a0 s7 30.00 R1 d500"};
        // 100 / 3 is rounded once to 33.33, and the control account, the creditors' account and
        // the supplier's row all carry that same amount. The cash book keeps 100.00.
        QTest::newRow("AP payment at 3") << "AP" << "3" << "0" << "100"
                                         << QStringList{"1 a21 0.00/33.33 x1" + tail, "3 a13 33.33/0.00 x1" + tail, "4 a20 0.00/100.00 x3" + tail}
                                         << QStringList{"2 p7 a0 s7 33.33 R1 d500"};
        QTest::newRow("AR receipt at 1") << "AR" << "1" << "80" << "0"
                                         << QStringList{"1 a21 80.00/0.00 x1" + tail, "3 a12 0.00/80.00 x1" + tail, "4 a20 80.00/0.00 x1" + tail}
                                         << QStringList{"2 p2 a5 s0 80.00 R1 d500"};
        // The rate need not be whole: 100 / 1.25 = 80.00 in base currency, for the debtor's own
        // row as well. The cash book row shows the rate as 1.25.
        QTest::newRow("AR receipt at 1.25") << "AR" << "1.25" << "100" << "0"
                                            << QStringList{"1 a21 80.00/0.00 x1" + tail, "3 a12 0.00/80.00 x1" + tail,
                                                           "4 a20 100.00/0.00 x1.25" + tail}
                                            << QStringList{"2 p2 a5 s0 80.00 R1 d500"};
    }
    void postRows()
    {
        QFETCH(QString, type);
        QFETCH(QString, rate);
        QFETCH(QString, receipt);
        QFETCH(QString, payment);
        QFETCH(QStringList, gl);
        QFETCH(QStringList, ledger);
        Env e;
        const T t = *journalLineTypeFromText(type);
        // Each type gets the ledger account it belongs with, and on the next line the debtor or
        // supplier id; a "GL" line has none.
        const qint64 account = t == T::GL ? 10 : t == T::AR ? 12 : 13;
        const qint64 ledgerId = t == T::AR ? 5 : t == T::AP ? 7 : 0;
        const QVector<JournalLine> lines = test::numbered({cashLine(t, account, "shown", receipt.toLatin1(), payment.toLatin1(), "R1", ledgerId)});
        const qint64 id = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer()).journalId;
        // The lines are handed over again next to the journal's number because posting compares
        // what is shown with what was saved.
        QCOMPARE(CashBook::post(e.db(), id, Env::kCashBook, *Rate::parse(rate), lines, e.writer()), CashBook::PostResult::Posted);
        QCOMPARE(e.glRows(id), gl);
        QCOMPARE(e.ledgerRows(9000), ledger);
        // All rows of one posting share a single transaction number, so the counter moves from
        // 9000 to 9001 however many rows are written.
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), 9001);
        // The saved line is marked with the operator of the session, 7, and the day of the fixed
        // clock.
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE JOURNALID = ? AND POSTEDBY = 7 AND POSTEDON = ?", {id, QDate(2026, 6, 15)}), 1);
        QVERIFY(JournalStore::unpostedCashBook(e.db()).isEmpty());
        QVERIFY(e.messages().boxes.isEmpty());
    }

    // The line numbers run on over the whole posting; the control account
    // carries the sum of the base amounts.
    void postSeveralLines()
    {
        Env e;
        // The types are mixed and the amounts chosen for rate 2: 30 gives 15.00, 0.25 gives 0.125
        // and so 0.12, and 0.35 gives 0.175 and so 0.18.
        const QVector<JournalLine> lines = test::numbered({cashLine(T::AP, 13, "Acme", "0", "30", "A1", 7),
                                                           cashLine(T::GL, 14, "9-600-002", "0", "0.25", "G2"),
                                                           cashLine(T::AR, 12, "SMI001", "0", "0.35", "D3", 5)});
        const qint64 id = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer()).journalId;
        QCOMPARE(CashBook::post(e.db(), id, Env::kCashBook, Rate(2), lines, e.writer()), CashBook::PostResult::Posted);
        QCOMPARE(e.glRows(id), (QStringList{"1 a21 0.00/15.00 x1 A1 t9000 b3 p6", "3 a13 15.00/0.00 x1 A1 t9000 b3 p6",
                                            "4 a20 0.00/30.00 x2 A1 t9000 b3 p6", "5 a14 0.12/0.00 x1 G2 t9000 b9 p6",
                                            "6 a21 0.00/0.12 x1 G2 t9000 b9 p6", "7 a20 0.00/0.25 x2 G2 t9000 b9 p6",
                                            "8 a21 0.00/0.18 x1 D3 t9000 b3 p6", "10 a12 0.18/0.00 x1 D3 t9000 b3 p6",
                                            "11 a20 0.00/0.35 x2 D3 t9000 b3 p6"}));
        QCOMPARE(e.ledgerRows(9000), (QStringList{"2 p7 a0 s7 15.00 A1 d500", "9 p2 a5 s0 0.18 D3 d500"}));
        // Credits less debits on the control account: 15.00 + 0.12 + 0.18 = 15.30.
        QCOMPARE(fmt::money(Money::fromVariant(e.db().scalar("SELECT SUM(CR_AMOUNT - DR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = 21"))),
                 QStringLiteral("15.30"));
    }

    // Base amounts: amount / rate straight to two decimals, halves to the even cent.
    void baseRounding_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("base");
        // 0.25 / 2 = 0.125 lies exactly between 0.12 and 0.13, and the even 2 wins. Rounding
        // halves up would give 0.13.
        QTest::newRow("0.125 down to even") << "0.25" << "2" << "0.12";
        QTest::newRow("0.175 up to even") << "0.35" << "2" << "0.18";
        QTest::newRow("0.505 down to even") << "1.01" << "2" << "0.50";
        QTest::newRow("0.515 up to even") << "1.03" << "2" << "0.52";
        // Halves are treated alike on both sides of zero: -0.125 goes to -0.12, so reversing an
        // amount reverses its base amount exactly.
        QTest::newRow("negative half") << "-0.25" << "2" << "-0.12";
        QTest::newRow("thirds") << "200" << "3" << "66.67";
        QTest::newRow("rate below 1") << "10" << "0.8" << "12.50";
        // 0.2501 / 2 = 0.12505 is just above the half and goes up. Rounding to four decimals first
        // would give 0.1250, and then 0.12, so the result must not be rounded in two steps.
        QTest::newRow("past a half") << "0.2501" << "2" << "0.13";
    }
    void baseRounding()
    {
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, base);
        QCOMPARE(baseAtRate(*Money::parse(amount), *Rate::parse(rate)).toString(2), base);
    }

    // Posting refuses what is not this cash book's saved journal as shown,
    // and a cash book without its control account; nothing is written.
    void postRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        // Adds the refusals that the two kinds of journal have in common. Their names, such as
        // "changed" and "posted", are acted on in postRefusals, so a new shared row may need a
        // step there too.
        test::sharedPostRefusals();
        // The amounts still agree with the saved journal; a different reference alone is enough to
        // refuse it.
        QTest::newRow("reference changed after the save") << "ref" << "First save the journal before you post";
        QTest::newRow("a line dropped at the reload") << "dropped" << "First save the journal before you post";
        QTest::newRow("stored under another cash book") << "other" << "First save the journal before you post";
        QTest::newRow("no SETUP row") << "nosetup" << "Cashbook settings not set properly";
        QTest::newRow("control account unknown") << "unknowncontrol" << "Cashbook settings not set properly";
    }
    void postRefusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        Env e;
        QVector<JournalLine> lines = test::numbered({cashLine(T::GL, 10, "100-001", "100", "0"), cashLine(T::GL, 14, "600-002", "0", "40")});
        const qint64 id = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer()).journalId;
        // The number posting is asked for depends on the row and may be none at all, so it is kept
        // apart from the saved id.
        const std::optional<qint64> number = test::postRefusalNumber(what, id);
        // These changes touch only the lines in memory, after the save. Posting must notice that
        // they no longer match the stored rows.
        if (what == "changed") lines[1].credit = money("45");
        if (what == "ref") lines[0].ref = QStringLiteral("R9");
        if (what == "dropped") lines.removeLast();
        // Here the lines agree, but the journal is stored under 22 while 20 is open. Posting it
        // would move money in the wrong cash book.
        if (what == "other") e.db().execute("UPDATE ACC_JOURNALS SET CASHACCOUNTID = 22");
        if (what == "posted") e.db().execute("UPDATE ACC_JOURNALS SET POSTEDBY = 2");
        if (what == "nosetup") e.db().execute("DELETE FROM SETUP");
        if (what == "unknowncontrol") e.db().execute("UPDATE SETUP SET CASHCONTROLACCOUNT = '99'");
        QVERIFY(CashBook::post(e.db(), number, Env::kCashBook, Rate(1), lines, e.writer()) != CashBook::PostResult::Posted);
        e.verifyNothingPosted(message);
    }

    // The cash book's row of the last line fails: nothing of the posting
    // stays and the journal stays unposted; posted afterwards, once.
    void failureOnLastRowRollsBack()
    {
        Env e;
        // At four numbers for the "AR" line and three for the "GL" line, number 7 is the last row
        // written: the cash book's row of the second line.
        const QVector<JournalLine> lines = test::numbered({cashLine(T::AR, 12, "SMI001", "60", "0", "D", 5), cashLine(T::GL, 14, "600-002", "40", "0")});
        const qint64 id = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer()).journalId;
        DbConnection& db = e.db();
        // Refuses only the row numbered 7, so all rows before it have been written by the time the
        // posting fails.
        test::RefusedGLRows refused(db, "NEW.JOURNAL_LINENO = 7");
        QVERIFY_THROWS_EXCEPTION(AppError, CashBook::post(db, id, Env::kCashBook, Rate(1), lines, e.writer()));
        // The refusal must be lifted before the second attempt, or the same row would fail again.
        refused.lift();
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(e.count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
        // The number drawn for the failed posting is given back with the rows, so no gap is left
        // in the numbering.
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 9000);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 0"), 2);
        QCOMPARE(CashBook::post(db, id, Env::kCashBook, Rate(1), lines, e.writer()), CashBook::PostResult::Posted);
        // Three ledger rows for each of the two lines, and below one row on the debtor's account.
        // More would mean that part of the failed attempt had stayed.
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 6);
        QCOMPARE(e.count("SELECT COUNT(*) FROM TRANSACTIONS"), 1);
    }

    // A rate of 0 cannot bring an amount to the base currency.
    void zeroRate()
    {
        Env e;
        const QVector<JournalLine> lines = test::numbered({cashLine(T::GL, 10, "100-001", "100", "0")});
        const qint64 id = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer()).journalId;
        // The amount is divided by the rate, so 0 has no result. The posting ends in an error and
        // not in a returned refusal, and the checks below show that nothing of it was kept.
        QVERIFY_THROWS_EXCEPTION(AppError, CashBook::post(e.db(), id, Env::kCashBook, Rate(0), lines, e.writer()));
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 0"), 1);
    }

    // A rate typed that is no number, or a scan, is refused in words before
    // the posting; a rate beyond an exchange rate's limit posts nothing.
    void rateRefused()
    {
        // A scanned code of 13 digits is a valid number, so the check for text lets it pass and
        // the upper limit has to catch it.
        QCOMPARE(CashBook::rateRefusal("2000000000268", true), std::optional<QString>("Exchange Rate must not be above 100,000"));
        // 23 digits do not fit a 64-bit integer, yet the rate is still reported as too high and
        // not as text. The limit holds without a journal as well.
        QCOMPARE(CashBook::rateRefusal("99999999999999999999999", false), std::optional<QString>("Exchange Rate must not be above 100,000"));
        QCOMPARE(CashBook::rateRefusal("x", true), std::optional<QString>("Exchange Rate must be numeric"));
        QCOMPARE(CashBook::rateRefusal("x", false), std::optional<QString>());  // no journal: the rate is not read
        // The limit itself is allowed; only a rate above 100,000 is refused.
        QCOMPARE(CashBook::rateRefusal("100000", true), std::optional<QString>());
        Env e;
        const QVector<JournalLine> lines = test::numbered({cashLine(T::GL, 10, "100-001", "100", "0")});
        const qint64 id = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer()).journalId;
        e.messages().clear();
        // post checks the limit itself, so a caller that did not ask rateRefusal first is stopped
        // as well, one above the limit here.
        QCOMPARE(CashBook::post(e.db(), id, Env::kCashBook, Rate(100001), lines, e.writer()), CashBook::PostResult::RateRefused);
        QCOMPARE(e.messages().texts(), QStringList{"Exchange Rate must not be above 100,000"});
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 0"), 1);
    }

    // A journal saved with an "AR" line on SMI001 (80.00 received from it),
    // in the general journal or in the cash book. While it is not posted,
    // Account Info's Delete of SMI001 is refused and names the journal.
    // Should the account's record be gone all the same (deleted by an older
    // version), posting the journal is refused and writes nothing: no
    // payment row on an account that no longer exists, no ledger row, no
    // number, the journal still unposted. With the record back it posts,
    // and once it is posted the account may be deleted (the line moved no
    // balance of it).
    void aJournalLineOnAGoneDebtor_data()
    {
        QTest::addColumn<bool>("cashBook");
        QTest::newRow("the general journal") << false;
        QTest::newRow("the cash book") << true;
    }
    void aJournalLineOnAGoneDebtor()
    {
        QFETCH(bool, cashBook);
        Env e;
        DbConnection& db = e.db();
        const QVector<JournalLine> lines =
            cashBook ? test::numbered({cashLine(T::GL, 14, "600-002", "0", "20"), cashLine(T::AR, 12, "1100-001", "80", "0", "D2", 5)})
                     : test::numbered({test::line(T::GL, 10, "100-001", "80", "0"), test::line(T::AR, 12, "1100-001", "0", "80", "D2", 5)});
        const qint64 id = cashBook ? CashBook::save(db, std::nullopt, Env::kCashBook, lines, e.writer()).journalId
                                   : JournalStore::save(db, std::nullopt, lines, e.writer()).journalId;
        QCOMPARE(id, 500);
        // Brings the two kinds of result down to whether the journal was posted, so the steps
        // below serve both journals.
        const auto post = [&] {
            return cashBook ? CashBook::post(db, id, Env::kCashBook, Rate(1), lines, e.writer()) == CashBook::PostResult::Posted
                            : JournalStore::post(db, id, lines, e.writer()) == JournalStore::PostResult::Posted;
        };

        const debtors::DebtorDeletion refused = debtors::deleteDebtorAccount(db, QStringLiteral("SMI001"));
        QCOMPARE(refused.outcome, debtors::DebtorDeletion::Outcome::JournalsUnposted);
        QCOMPARE(debtors::deletionRefusal(refused),
                 QStringLiteral("Journals saved with a line on this account are not yet posted:\rJournal No 500\rThe Account cannot be deleted"));
        // The check alone gives the same answer as the attempt to delete, and the account number
        // is found whatever its case.
        QCOMPARE(debtors::deletionRefusal(debtors::deletionCheck(db, QStringLiteral("smi001"))), debtors::deletionRefusal(refused));
        QCOMPARE(e.count("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTID = 5"), 1);

        // Removes the record directly in the database, since the program's own way has just been
        // refused.
        db.execute("DELETE FROM DEBTORS WHERE ACCOUNTID = 5");
        QVERIFY(!post());
        QCOMPARE(e.messages().texts(), QStringList{"The debtor account of line 2 no longer exists\rChoose another account for the line and "
                                                   "save the journal before you post"});
        QCOMPARE(e.messages().titles(), QStringList{"Journal Posting Error"});
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(e.count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
        // A failed posting must not start a balance for the missing debtor either.
        QCOMPARE(e.count("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 5"), 0);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 9000);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 0"), 2);

        e.messages().clear();
        // The record returns under the same id 5, which is what the saved line refers to. The
        // journal can then be posted without being saved again.
        db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, FIRSTNAME, SURNAME, GLACCOUNTID) VALUES (5, 'SMI001', 'John', 'Smith', 12)");
        QVERIFY(post());
        QCOMPARE(e.count("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = 5"), 1);
        QCOMPARE(debtors::deleteDebtorAccount(db, QStringLiteral("SMI001")).outcome, debtors::DebtorDeletion::Outcome::Deleted);
    }

    // A journal's debtor line is posted as a row on the debtor's account
    // dated the day it is posted, a creditor line as a supplier payment row
    // on the supplier's, which the creditor listings, the creditor ageing
    // and the year-end count. After a year-end closed the period through
    // today (its lines dated in the next fiscal year, as the accounting
    // periods then ask), such a row would be counted by none of them: the
    // posting is refused with its ledger's words and writes nothing. A
    // journal of ledger lines alone posts; so does the debtor's or the
    // creditor's once the period is open.
    void aJournalAccountLineInAClosedPeriod_data()
    {
        QTest::addColumn<bool>("cashBook");
        QTest::addColumn<bool>("creditor");
        QTest::newRow("the general journal, a debtor line") << false << false;
        QTest::newRow("the cash book, a debtor line") << true << false;
        QTest::newRow("the general journal, a creditor line") << false << true;
        QTest::newRow("the cash book, a creditor line") << true << true;
    }
    void aJournalAccountLineInAClosedPeriod()
    {
        QFETCH(bool, cashBook);
        QFETCH(bool, creditor);
        Env e;
        DbConnection& db = e.db();
        // Builds the debtor or supplier line for either journal. The 80 changes sides: it is a
        // receipt in the cash book and a credit in the general journal.
        const auto accountLine = [&](bool cash) {
            if (creditor) return cash ? cashLine(T::AP, 13, "Acme", "80", "0", "C2", 7) : test::line(T::AP, 13, "Acme", "0", "80", "C2", 0, 7);
            return cash ? cashLine(T::AR, 12, "1100-001", "80", "0", "D2", 5) : test::line(T::AR, 12, "1100-001", "0", "80", "D2", 5);
        };
        // Saves a journal of two lines and returns its number with the lines, because posting
        // needs both. Without account lines, the second is a plain "GL" line of the same amount.
        const auto journal = [&](bool accountLines) {
            const QVector<JournalLine> lines =
                cashBook ? test::numbered({cashLine(T::GL, 14, "600-002", "0", "20"),
                                           accountLines ? accountLine(true) : cashLine(T::GL, 10, "100-001", "80", "0")})
                         : test::numbered({test::line(T::GL, 10, "100-001", "80", "0"),
                                           accountLines ? accountLine(false) : test::line(T::GL, 14, "600-002", "0", "80")});
            const qint64 id = cashBook ? CashBook::save(db, std::nullopt, Env::kCashBook, lines, e.writer()).journalId
                                       : JournalStore::save(db, std::nullopt, lines, e.writer()).journalId;
            return std::pair{id, lines};
        };
        const auto post = [&](const std::pair<qint64, QVector<JournalLine>>& j) {
            return cashBook ? CashBook::post(db, j.first, Env::kCashBook, Rate(1), j.second, e.writer()) == CashBook::PostResult::Posted
                            : JournalStore::post(db, j.first, j.second, e.writer()) == JournalStore::PostResult::Posted;
        };
        const auto withAccount = journal(true);
        const auto ledgerOnly = journal(false);
        // The period is closed only after both journals are saved, so the refusal below comes from
        // posting alone. The last ageing day itself counts as closed: set to today, it shuts out a
        // row dated today.
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {Clock::today()});

        QVERIFY(!post(withAccount));
        QCOMPARE(e.messages().texts(), QStringList{creditor ? "Invalid Transaction Date. Your Date Does Not Fall Into The Current Creditors Period"
                                                            : "Invalid Transaction Date. Your Date Does Not Fall Into The Current Debtors Period"});
        QCOMPARE(e.messages().titles(), QStringList{creditor ? "Creditors Error" : "Debtors Error"});
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(e.count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 9000);
        // Only the first journal is counted, as the lines of the second are unposted at this point
        // too.
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE JOURNALID = ? AND POSTEDBY = 0", {withAccount.first}), 2);

        e.messages().clear();
        QVERIFY(post(ledgerOnly));
        // The journal of ledger lines posts on the same closed day because it writes no row here,
        // and the closed period matters only for such rows.
        QCOMPARE(e.count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);

        // With the last ageing day moved back to yesterday, today lies in the open period, and the
        // journal refused before posts unchanged.
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {Clock::today().addDays(-1)});
        QVERIFY(post(withAccount));
        // The row carries the day of posting, not the date of the line, which is why the closed
        // period is measured against today.
        QCOMPARE(e.count(creditor ? "SELECT COUNT(*) FROM TRANSACTIONS WHERE SUPPLIERCODE = 7 AND TIMETRANS >= ?"
                                  : "SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = 5 AND TIMETRANS >= ?",
                         {Clock::today()}),
                 1);
    }
};

}  // namespace tst_cashbook

// The class with Q_OBJECT stands in this source file and not in a header, so its generated code
// has to be included at the end, after the class is declared. Without it the program would not
// link.
QM_TEST_GUILESS_MAIN(tst_cashbook::TstCashBook)
#include "tst_cashbook.moc"
