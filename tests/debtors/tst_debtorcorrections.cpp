// Debtor Management's corrections of every kind of document on an account:
// a move to another account and a deletion (a move to the system account 1).
// Each moves what the document's rows add to the balance, as the statement,
// the chooser and the balance walk count them, off the source's stored
// balance and own ledger account and onto the target's. Afterwards the
// stored balance, the statement and the chooser agree on both accounts, the
// trial balance is nothing, a year-end changes no balance, and Account
// Info's Delete is refused for the account that owes, naming the amount,
// and allowed for the one that owes nothing, whatever the stored figure.
#include "accountlines.h"
#include "debtors/accountsearch.h"
#include "debtors/balances.h"
#include "debtors/balancewalk.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtorjournals.h"
#include "debtors/debtormanagement.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/debtorpayments.h"
#include "core/formats.h"
#include "postingfixture.h"
#include "suppliers/suppliersschema.h"
#include "testmain.h"

#include <QtTest>

namespace tst_debtorcorrections {

using namespace qm;
using namespace qm::debtors;
using test::PostingEnv;

Money money(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Two accounts, ACC1 (Moyo) and ACC2 (Otieno), owing nothing, with journal
// setups and VAT on the debit journal; the debtors' sub-accounts opened under
// main account 300; the year 2026 open.
struct CorrectionEnv : PostingEnv {
    CorrectionEnv() : PostingEnv({catalogue::suppliers::schemaModule(), debtors::messagingSchemaModule()})
    {
        journalSetups();
        vatOnDebitJournals("15");
        db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, "
                                    "ISCASHACC, USERID) VALUES (4000, '300', '000', 4, 'Debtors', 0, 1)"));
        db().execute(QStringLiteral("UPDATE SETUP SET DEBTORSMAINACCOUNT = '300', DEBTORSACCOUNTTYPEID = 4"));
        debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"));
        debtor(12, QStringLiteral("ACC2"), QStringLiteral("Otieno"));
        db().execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (12, 'Aspirin')"));
        test::openYear2026(*this);
    }

    // A document of the kind on ACC1, dated today, as its writer saves it
    // (the till's lines with the balance they move); its transaction number.
    qint64 document(const QString& kind)
    {
        const auto journal = [&](const char* amount, int type) {
            const auto r = DebtorJournals::store(db(), JournalInput{money(amount), 11, type, 0}, clerk(), Clock::now());
            return std::get<JournalStored>(r).transNo;
        };
        if (kind == QLatin1String("debit journal")) return journal("115", test::DeliveredDebitJournalType);
        if (kind == QLatin1String("credit journal")) return journal("40", test::CreditJournalType);
        if (kind == QLatin1String("payment")) {
            const auto r = DebtorPayments::store(db(), PaymentInput{Money(50), 11, QStringLiteral("R")}, clerk(), Clock::now());
            return std::get<PaymentStored>(r).transNo;
        }
        // The till's: lines of (type, total, discount, payment), the balance by their movement.
        struct Line {
            int type;
            const char* total;
            const char* discount;
            const char* payment;
        };
        QList<Line> lines;
        if (kind == QLatin1String("account sale")) lines = {{10, "30", "0", "0"}};
        else if (kind == QLatin1String("discounted sale")) lines = {{10, "14.37", "1.44", "0"}};
        else if (kind == QLatin1String("sale of two lines")) lines = {{10, "10", "1", "0"}, {10, "5.50", "0.55", "0"}};
        else if (kind == QLatin1String("account return")) lines = {{12, "0", "0", "20"}};
        else if (kind == QLatin1String("interest charge")) lines = {{37, "7.25", "0", "0"}};
        else if (kind == QLatin1String("settlement discount")) lines = {{38, "0", "0", "2.50"}};
        const qint64 transNo = 9001;
        Transaction tx(db());
        int lineNo = 0;
        for (const Line& l : lines) {
            pos::DocumentRow row = test::accountLine(11, l.type, 12, money(l.total), Clock::today(), transNo);
            row.transLineNo = ++lineNo;
            row.quantity = Quantity::fromWhole(1);
            row.sellingPrice = money(l.total);
            row.discountAmount = money(l.discount);
            row.accPayment = money(l.payment);
            pos::writeDocumentRow(db(), row);
            const Money movement = l.type == 10 || l.type == 37 ? money(l.total) - money(l.discount) : Money() - money(l.payment);
            changeBalance(db(), 11, movement, MissingBalance::Create);
        }
        tx.commit();
        return transNo;
    }

    Money unbalanced() const
    {
        return sum(QStringLiteral("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS"));
    }
};

// The account's balance as each reader has it: stored, the balance walk,
// the statement's closing and (an ordinary account) the chooser.
void agree(CorrectionEnv& e, int account, const QString& accountNo, const Money& owing)
{
    DbConnection& db = e.db();
    QCOMPARE(e.balance(account), owing);
    QCOMPARE(balanceByRows(db, account), owing);
    QCOMPARE(LoadAccountTransactions(db, account).closing, owing);
    if (!accountNo.isEmpty()) QCOMPARE(lookUpChooserAccount(db, accountNo, false)->currentBalance, owing);
}

// The transaction's correction on ACC1: deleted, or moved to ACC2 as an
// administrator authorised it (nothing when there was nothing to authorise).
std::optional<CorrectionResult> correctFromAcc1(DbConnection& db, qint64 transNo, bool deletion)
{
    if (deletion) return deleteTransaction(db, transNo, 11);
    const auto authorised = authoriseMove(db, transNo, 11);
    if (!authorised) return std::nullopt;
    return moveTransaction(db, *authorised, 12);
}

class TstDebtorCorrections : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every kind of document, moved from ACC1 to ACC2 or deleted (to the
    // system account), with what it owes.
    void everyKindMovesItsWholeDebt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<QString>("debt");
        const QList<std::pair<const char*, const char*>> kinds{
            {"debit journal", "115"},        {"credit journal", "-40"},  {"payment", "-50"},
            {"account sale", "30"},          {"discounted sale", "12.93"}, {"sale of two lines", "13.95"},
            {"account return", "-20"},       {"interest charge", "7.25"}, {"settlement discount", "-2.50"}};
        for (const auto& [kind, debt] : kinds) {
            QTest::addRow("%s moved", kind) << QString::fromLatin1(kind) << false << QString::fromLatin1(debt);
            QTest::addRow("%s deleted", kind) << QString::fromLatin1(kind) << true << QString::fromLatin1(debt);
        }
    }
    void everyKindMovesItsWholeDebt()
    {
        QFETCH(QString, kind);
        QFETCH(bool, deletion);
        QFETCH(QString, debt);
        const Money owed = *Money::parse(debt);
        CorrectionEnv e;
        DbConnection& db = e.db();
        const qint64 transNo = e.document(kind);
        agree(e, 11, QStringLiteral("ACC1"), owed);
        const int target = deletion ? 1 : 12;
        const QString targetNo = deletion ? QString() : QStringLiteral("ACC2");
        const Money sourceLedger = e.ownLedgerMovement(11);
        const Money targetLedger = e.ownLedgerMovement(target);
        const qint64 journal = e.counter("NEXTJOURNALID");

        const auto corrected = correctFromAcc1(db, transNo, deletion);
        QVERIFY(corrected);
        const CorrectionResult& r = *corrected;
        QVERIFY(!r.refused);
        QCOMPARE(r.amount, owed);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?"), {transNo, target}), r.rows);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBT_LOG WHERE OLDACCOUNTID = 11 AND NEWACCOUNTID = ? AND TRANSNO = ?"),
                         {target, transNo}),
                 1);
        // Both accounts as every reader counts them.
        agree(e, 11, QStringLiteral("ACC1"), Money());
        agree(e, target, targetNo, owed);
        // The ledger accounts follow: one journal of two rows, dated today
        // in June's period, the source's credited and the target's debited
        // by the debt (a credit the other way); the trial balance stays
        // nothing.
        QCOMPARE(e.ownLedgerMovement(11), sourceLedger - owed);
        QCOMPARE(e.ownLedgerMovement(target), targetLedger + owed);
        QCOMPARE(e.unbalanced(), Money());
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ? AND TRANSNO = ? AND TRANSDATE = ? "
                                        "AND PERIODID = 6"),
                         {journal, transNo, Clock::today()}),
                 2);
        QCOMPARE(e.counter("NEXTJOURNALID"), journal + 1);

        // A year-end afterwards changes no balance.
        QVERIFY(runYearEnd(db, test::closing2026(e), [](const RunMessage&) { return true; }, {}).completed);
        agree(e, 11, QStringLiteral("ACC1"), Money());
        agree(e, target, targetNo, owed);
        QCOMPARE(e.sum(QStringLiteral("SELECT OPENING_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {target}), owed);

        // Account Info's Delete: the account that owes refused, naming what
        // it owes; the one that owes nothing deleted.
        if (!deletion) {
            const DebtorDeletion refused = deleteDebtorAccount(db, QStringLiteral("ACC2"));
            QCOMPARE(int(refused.outcome), int(DebtorDeletion::Outcome::HasBalance));
            QCOMPARE(deletionRefusal(refused), QStringLiteral("The Account has a balance of \r") + fmt::money(owed) + QLatin1Char(' '));
        }
        QCOMPARE(int(deleteDebtorAccount(db, QStringLiteral("ACC1")).outcome), int(DebtorDeletion::Outcome::Deleted));
    }

    // A correction moves only the rows of its account: the rows of the same
    // transaction number on another account, and their debt, stay. A
    // transaction whose debt is nothing moves no money and posts nothing.
    void theOtherAccountsRowsStay()
    {
        CorrectionEnv e;
        DbConnection& db = e.db();
        const qint64 transNo = e.document(QStringLiteral("account sale"));
        pos::DocumentRow other = test::accountLine(12, 10, 12, Money(8), Clock::today(), transNo);
        pos::writeDocumentRow(db, other);
        changeBalance(db, 12, Money(8));
        pos::writeDocumentRow(db, test::accountLine(11, 36, 12, Money(99), Clock::today(), 777));  // a set-off: no balance counts it
        const CorrectionResult moved = moveTransaction(db, *authoriseMove(db, transNo, 11), 12);
        QCOMPARE(moved.rows, 1);
        agree(e, 12, QStringLiteral("ACC2"), Money(38));
        const qint64 journal = e.counter("NEXTJOURNALID");
        const CorrectionResult deleted = deleteTransaction(db, 777, 11);
        QCOMPARE(deleted.rows, 1);
        QCOMPARE(deleted.amount, Money());
        QCOMPARE(e.counter("NEXTJOURNALID"), journal);
        agree(e, 11, QStringLiteral("ACC1"), Money());
        agree(e, 1, QString(), Money());
    }

    // At the central branch (3 here), branch 7's account sale 9001 of 45.50,
    // which its file brought under its own number (both ends number from
    // 1), stands on ACC1 beside the central's account sale 9001 of 30.00.
    // The statement lists both; its line of the branch's document is
    // refused in words, the central's is not. A move of 9001 to ACC2, and a
    // deletion, take the central's sale alone: 30.00 moves, not 75.50, and
    // the branch's row stays on ACC1 as it arrived.
    void aBranchsDocumentOfTheSameNumberStays_data()
    {
        QTest::addColumn<bool>("deletion");
        QTest::newRow("moved to ACC2") << false;
        QTest::newRow("deleted") << true;
    }
    void aBranchsDocumentOfTheSameNumberStays()
    {
        QFETCH(bool, deletion);
        CorrectionEnv e;
        DbConnection& db = e.db();
        const qint64 transNo = e.document(QStringLiteral("account sale"));
        pos::DocumentRow branch = test::accountLine(11, 10, 12, money("45.50"), Clock::today(), transNo);
        branch.branchNo = QStringLiteral("7");
        pos::saveReceivedDocumentRow(db, branch);

        const AccountStatement before = LoadAccountTransactions(db, 11);
        QCOMPARE(before.closing, money("75.50"));
        QCOMPARE(before.lines.size(), 2);
        for (const StatementLine& l : before.lines) {
            QCOMPARE(l.transNo, transNo);
            const auto refusal = branchDocumentRefusal(l);
            if (l.branchNo == QLatin1String("7")) {
                QVERIFY(refusal);
                QCOMPARE(refusal->text, QStringLiteral("Transaction 9001 is branch 7's, taken in from its file: it stays as branch 7 "
                                                       "saved it. To correct the account here, use Debtor Journals"));
                QCOMPARE(refusal->title, QStringLiteral("Debtor Management"));
            } else {
                QVERIFY(!refusal);
            }
        }

        const int target = deletion ? 1 : 12;
        const auto corrected = correctFromAcc1(db, transNo, deletion);
        QVERIFY(corrected);
        const CorrectionResult& r = *corrected;
        QVERIFY(!r.refused);
        QCOMPARE(r.rows, 1);
        QCOMPARE(r.amount, money("30"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?"), {transNo, target}), 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = 11 AND BRANCHNO = '7' "
                                        "AND LINETOTAL = 45.5"),
                         {transNo}),
                 1);
        QCOMPARE(e.balance(11), Money());
        QCOMPARE(e.balance(target), money("30"));
        QCOMPARE(e.unbalanced(), Money());
        const AccountStatement after = LoadAccountTransactions(db, 11);
        QCOMPARE(after.lines.size(), 1);
        QCOMPARE(after.lines[0].branchNo, QStringLiteral("7"));
        QCOMPARE(after.closing, money("45.50"));
    }

    // Account Info's Delete counts the balance as the statement does, not
    // the stored figure an earlier correction left: an account owing nothing
    // with a stored 115.00 is deleted; one whose rows owe 30.00 with a
    // stored 0.00 is refused for 30.00.
    void deleteCountsTheRowsNotTheStoredFigure()
    {
        CorrectionEnv e;
        DbConnection& db = e.db();
        db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = 115 WHERE ACCOUNTID = 11"));
        pos::writeDocumentRow(db, test::accountLine(12, 10, 12, Money(30), Clock::today(), 55));
        QCOMPARE(deletionRefusal(deletionCheck(db, QStringLiteral("ACC1"))), QString());
        QCOMPARE(deletionRefusal(deletionCheck(db, QStringLiteral("ACC2"))), QStringLiteral("The Account has a balance of \r30.00 "));
        QCOMPARE(int(deleteDebtorAccount(db, QStringLiteral("ACC2")).outcome), int(DebtorDeletion::Outcome::HasBalance));
        QCOMPARE(int(deleteDebtorAccount(db, QStringLiteral("ACC1")).outcome), int(DebtorDeletion::Outcome::Deleted));
    }
};

}  // namespace tst_debtorcorrections

QM_TEST_GUILESS_MAIN(tst_debtorcorrections::TstDebtorCorrections)
#include "tst_debtorcorrections.moc"
