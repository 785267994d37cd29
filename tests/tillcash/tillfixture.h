#pragma once
// A branch with three users, the installed tenders and a cash-up range of
// documents 101 to 199 (cash-up point 100, next document 200), and a way to
// write till documents: lines in TRANSACTIONS and tender records in
// TRANSACTIONTOTALS, as the till's saves leave them.
#include "catalogue/catalogueschema.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "pharmacy/pharmacyschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "tenderids.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"

namespace qm::test {

struct Tender {
    int tender;
    QString tendered;
    QString change = QStringLiteral("0");
};

struct TillFixture {
    TestEnv env;

    // `more`: the tables of further modules a test reads (the reports'
    // ageing, for one).
    explicit TillFixture(const QList<SchemaModule>& more = {})
        : env(QList<SchemaModule>{reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(),
                                  documents::schemaModule(), tillcash::tradingPeriodsSchemaModule(), tillcash::schemaModule(),
                                  catalogue::schemaModule(), pharmacy::schemaModule(), ledger::schemaModule(), debtors::schemaModule()}
              + more)
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
        editSession([&](Session& edited) {
            edited.user.id = 1;
            edited.branch.branchNo = QStringLiteral("1");
            edited.branch.name = QStringLiteral("Main Street");
        });
        auto& db = env.db();
        db.execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, SUPERVISOR) VALUES (1, 'ANNA', 'Anna Banda', 0), "
                   "(2, 'BEN', 'Ben Phiri', 0), (3, 'SUE', 'Sue Mwale', 1)");
        db.execute("UPDATE CONTROLS SET LASTTILLCASHUP_POINT = 100, NEXTTRANSACTIONNO = 200, LASTAGEINGDAY = ?", {QDate(2026, 2, 28)});
        db.execute("UPDATE SETUP SET REPORTCASHPICKUPS = 0, ALLOWDAYENDVERIFICATION = 1");
        db.execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 2 WHERE TRANTYPE = ?", {kDollar});
    }
    DbConnection& db() { return env.db(); }

    // A document of `lines` lines (its type, account and operator on each)
    // with one tender record per tender.
    void document(qint64 transNo, int user, int tranType, const QVariant& account, const QList<Tender>& tenders, int lines = 2,
                  const QString& branch = QStringLiteral("1"))
    {
        for (int l = 1; l <= lines; ++l)
            db().execute("INSERT INTO TRANSACTIONS (BRANCHNO, PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, TRANSNO, TRANSLINENO, "
                         "USERID, TIMETRANS, LINETOTAL) VALUES (?, 1000, ?, ?, ?, ?, ?, ?, ?, 10)",
                         {branch, tranType, tranType, account, transNo, l, user, Clock::today()});
        // The records carry the first line's branch, type and account, as the
        // writer gives them; nothing when the document has no line.
        const auto docField = [&](const QVariant& v, QMetaType::Type type) { return lines > 0 ? v : QVariant(QMetaType(type)); };
        for (const Tender& t : tenders)
            db().execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, USERID, "
                         "TIMETRANS, DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?)",
                         {transNo, t.tender, t.tendered, t.change, user, Clock::now(), docField(branch, QMetaType::QString),
                          docField(tranType, QMetaType::Int), docField(account, QMetaType::Int)});
    }

    int denomination(int tender, const QString& name, const QString& value)
    {
        db().execute("INSERT INTO TENDERDENOMINATIONS (TENDERTYPE, DENOMINATIONNAME, DENOMINATIONVALUE, USERID) VALUES (?, ?, ?, 1)",
                     {tender, name, value});
        return db().scalar("SELECT MAX(DENOMINATIONID) FROM TENDERDENOMINATIONS").toInt();
    }

    // "tender:actual:system:verifiedby" of the open day-end rows of the operator.
    QStringList openTotals(int operatorId)
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT TENDERTYPEID, ACTUALTOTAL, SYSTEMTOTAL, VERIFIEDBY FROM DAYENDTOTALS WHERE OPERATORID = ? "
                                "AND ZREADID = 0 ORDER BY TENDERTYPEID",
                                {operatorId});
        while (q.next())
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(2),
                            q.value(2).isNull() ? QStringLiteral("-") : Money::fromVariant(q.value(2)).toString(2),
                            q.value(3).toString());
        return out;
    }
};

}  // namespace qm::test
