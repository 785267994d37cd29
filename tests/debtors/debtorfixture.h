#pragma once
// A small debtor ledger: transaction types of each kind, accounts with their
// balance rows, and transaction rows by day.
#include "core/dbconnection.h"
#include "core/money.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"

#include <QDate>

namespace fixture {

// The transaction types a database is delivered with (a debtor charge: the
// debit journal and the interest; a debtor credit: the credit journal and
// the discount; an adjustment no balance counts: the set-off).
enum Type {
    Sale = 10, Return = 12, Payment = 11, DebitJournal = 32, CreditJournal = 33, Interest = 37, Discount = 38, Adjustment = 36,
    NoSuchType = 99, Cash = 8, Dollar = 3
};

inline QList<qm::SchemaModule> modules()
{
    return {qm::reference::schemaModule(), qm::pos::transactionsSchemaModule(), qm::ledger::schemaModule(),
            qm::debtors::schemaModule()};
}

// The delivered types, with a dollar rate of 0.5.
inline void addTypes(qm::DbConnection& db)
{
    db.execute(QStringLiteral("UPDATE TRANTYPE SET TENDEREXCHANGE = 0.5 WHERE TRANTYPE = ?"), {int(Dollar)});
}

inline void addDebtor(qm::DbConnection& db, int id, const QString& no, const QString& surname, const QString& first = "Ann",
                      int onHold = 0, const QString& credit = "1000", const QString& opening = "0", bool withBalance = true,
                      int tender = Cash)
{
    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, TITLE, FIRSTNAME, SURNAME, STREET, AREA, CITY, "
                              "TEL, EMAIL, CREDITLIMIT, ONHOLD, DEFAULTTENDERTYPE, GLACCOUNTID) "
                              "VALUES (?, ?, 1, 'Ms', ?, ?, '1 Main Rd', 'Hill', 'Town', '555', 'a@b.c', ?, ?, ?, ?)"),
               {id, no, first, surname, credit, onHold, tender, 100 + id});
    if (withBalance)
        db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, BASECURRENCYRATE) "
                                  "VALUES (?, ?, 0, 1)"),
                   {id, opening});
}

inline void addTxn(qm::DbConnection& db, int account, const QDate& day, int type, const QString& total, const QString& payment,
                   const QString& discount, const QString& rate = "1")
{
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, TENDER_TYPE, LINETOTAL, ACC_PAYMENT, "
                              "DISCOUNTAMOUNT, BASECURRENCYRATE, TRANSNO, PRODUCTCODE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 12)"),
               {account, day, type, type, total, payment, discount, rate});
}

// Rows written as "yyyy-MM-dd KIND total payment discount; ...", KIND one of
// S (sale), R (return), P (payment), J (debit journal), C (credit journal),
// I (interest), D (discount), A (an adjustment of category 11), X (type
// missing).
inline void addRows(qm::DbConnection& db, int account, const QString& rows)
{
    for (const QString& r : rows.split(';', Qt::SkipEmptyParts)) {
        const QStringList p = r.simplified().split(' ');
        const QChar k = p[1][0];
        const int type = k == 'S'   ? Sale
                         : k == 'R' ? Return
                         : k == 'P' ? Payment
                         : k == 'J' ? DebitJournal
                         : k == 'C' ? CreditJournal
                         : k == 'I' ? Interest
                         : k == 'D' ? Discount
                         : k == 'A' ? Adjustment
                                    : NoSuchType;
        addTxn(db, account, QDate::fromString(p[0], Qt::ISODate), type, p[2], p[3], p[4], p.value(5, "1"));
    }
}

// The debtors' main account 300 in the chart (type 4), with a high id in use,
// named in SETUP.
inline void addDebtorChart(qm::DbConnection& db)
{
    db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC) "
               "VALUES (4000, '300', '000', 4, 'Debtors', 0)");
    db.execute("UPDATE SETUP SET DEBTORSMAINACCOUNT = '300', DEBTORSACCOUNTTYPEID = 4");
}

inline qm::Money m(const char* text) { return *qm::Money::parse(QString::fromLatin1(text)); }

}  // namespace fixture
