#pragma once
// The journal ledger with a cash book beside it: cash-book account 20
// (1200-001) with its balance row, the cash control account 21 (1210-001)
// named in SETUP, a ledger movement before and after the last ageing day,
// and helpers to read back what a posting wrote.

#include "core/formats.h"
#include "journalfixture.h"

#include <QSqlQuery>

namespace qm::test {

struct CashBookEnv : JournalEnv {
    static constexpr int kCashBook = 20;
    static constexpr int kControl = 21;
    CashBookEnv()
    {
        db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, "
                                    "ISCASHACC, USERID) VALUES (20, '1200', '001', 1, 'Petty Cash', 1, 1)"));
        account(kControl, "1210", "001", "Cash Control");
        openingBalance(kCashBook, "1000", "0");
        db().execute(QStringLiteral("UPDATE SETUP SET CASHCONTROLACCOUNT = '21'"));
        db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTCASHTRANSID = 40, LASTAGEINGDAY = ?"), {QDate(2026, 5, 31)});
    }
    void openingBalance(int account, const char* debit, const char* credit)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTBALS (ACCOUNTID, OPENINGBALANCE_DR, OPENINGBALANCE_CR, USERID) VALUES (?, ?, ?, 1)"),
                     {account, money(debit).toVariant(), money(credit).toVariant()});
    }
    // A ledger movement on an account that no journal of the tests wrote.
    void movement(int account, const QDate& date, const char* debit, const char* credit)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (BRANCHNO, JOURNALID, JOURNAL_LINENO, TRANSNO, TRANSDATE, PERIODID, "
                                    "ACCOUNTID, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE) VALUES (3, 1, 1, 1, ?, 1, ?, ?, ?, 1)"),
                     {date, account, money(debit).toVariant(), money(credit).toVariant()});
    }
    // The ledger rows of a journal: line, account, debit/credit, rate, reference, transaction, branch.
    QStringList glRows(qint64 journal) const
    {
        QSqlQuery q = db().exec(QStringLiteral("SELECT JOURNAL_LINENO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE, REF, TRANSNO, BRANCHNO, "
                                               "PERIODID FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ? ORDER BY JOURNAL_LINENO"),
                                {journal});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 a%2 %3/%4 x%5 %6 t%7 b%8 p%9")
                        .arg(q.value(0).toString(), q.value(1).toString(), Money::fromVariant(q.value(2)).toString(2),
                             Money::fromVariant(q.value(3)).toString(2), fmt::plain(Rate::fromVariant(q.value(4))), q.value(5).toString(),
                             q.value(6).toString(), q.value(7).toString(), q.value(8).toString());
        return rows;
    }
    // The debtor and creditor rows of a posting: line, product, debtor, supplier, payment, reference, document.
    QStringList ledgerRows(qint64 transNo) const
    {
        QSqlQuery q = db().exec(QStringLiteral("SELECT TRANSLINENO, PRODUCTCODE, ACCOUNTID, SUPPLIERCODE, ACC_PAYMENT, REFERENCE, DOCNO "
                                               "FROM TRANSACTIONS WHERE TRANSNO = ? ORDER BY TRANSLINENO"),
                                {transNo});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 p%2 a%3 s%4 %5 %6 d%7")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                             Money::fromVariant(q.value(4)).toString(2), q.value(5).toString(), q.value(6).toString());
        return rows;
    }
};

}  // namespace qm::test
