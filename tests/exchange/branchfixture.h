#pragma once
// Branches of the exchange, each its own database and program folder beside
// the others: its tables, its branch list and the central branch's number,
// the exchange's settings, a Comms folder, and the files it writes and takes
// in.
#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "core/schema.h"
#include "debtors/accountsearch.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtormanagement.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/debtorpostings.h"
#include "debtors/debtorsschema.h"
#include "exchange/branchexchange.h"
#include "exchange/exchangeschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <memory>

namespace branchfixture {

using namespace qm;
using namespace qm::exchange;

inline const QDate kToday(2026, 12, 14);
constexpr int kOperator = 9;

// One value of a row as the tests compare it, whichever engine gave it:
// t text, i whole number, n amount (as "0.5"), d day, h time of day; Null "-".
inline QString cell(const QVariant& v, char kind)
{
    if (v.isNull()) return QStringLiteral("-");
    switch (kind) {
    case 'i': return QString::number(v.toLongLong());
    case 'n': return regionalNumber(Money::fromVariant(v).toString());
    case 'd': {
        const QDateTime dt = v.toDateTime();
        return (dt.isValid() ? dt.date() : v.toDate()).toString(Qt::ISODate);
    }
    case 'h': return regionalTime(v);
    default: return v.toString();
    }
}

struct Branch {
    std::unique_ptr<test::TestEnv> env;
    std::shared_ptr<DbConnection> connection;  // this branch's own, beside the other branch's
    int number = 0;
    QString comms;
    Branch(int no, int central, const QList<int>& others) : number(no)
    {
        env = std::make_unique<test::TestEnv>(QList<SchemaModule>{reference::schemaModule(), catalogue::schemaModule(),
                                                                  catalogue::suppliers::schemaModule(), ledger::schemaModule(),
                                                                  debtors::schemaModule(), debtors::messagingSchemaModule(), stock::schemaModule(),
                                                                  pos::transactionsSchemaModule(), exchange::schemaModule()});
        connection = env->openSecond();
        DbConnection& d = db();
        d.execute(QStringLiteral("DELETE FROM BRANCHES"));
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, ?, 1)"), {no, QStringLiteral("Branch %1").arg(no)});
        for (const int other : others)
            d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, ?, 0)"),
                      {other, QStringLiteral("Branch %1").arg(other)});
        d.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = ?"), {central});
        // The debtors' period and the ledgers' last ageing day those of the
        // tests' day, whatever day the database was made on.
        d.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 4, LASTTRANSNOSENT = 0, INFOSUPPLIER = 0, INFODEPT = 0, "
                                 "INFOPRODUCT = 1, INFOSTOCKS = 0, INFODEBTORS = 1, INFOSALES = 0, FIRSTDAY = ?, LASTDAY = ?, LASTAGEINGDAY = ?"),
                  {QDate(2026, 12, 1), QDate(2026, 11, 1), QDate(2026, 11, 30), QDate(2026, 11, 30)});
        // The system account, changed long ago: it does not travel here.
        d.execute(QStringLiteral("UPDATE DEBTORS SET TIMETRANS = ?"), {QDate(2000, 1, 1)});
        comms = QDir(env->folder()).filePath(QStringLiteral("Comms"));
        QDir().mkpath(comms);
    }
    DbConnection& db() const { return *connection; }
    QStringList rows(const QString& sql, const char* kinds, const QVariantList& binds = {}) const
    {
        QStringList out;
        QSqlQuery q = db().exec(sql, binds);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; kinds[c]; ++c) cells << cell(q.value(c), kinds[c]);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QByteArray exportRun() const
    {
        const ExportResult r = createExportFile(db(), {comms, number, loadExportFlags(db()), kToday});
        if (r.files.size() != 1) return QByteArrayLiteral("files: ") + QByteArray::number(r.files.size());
        QFile f(r.files.first());
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = f.readAll();
        f.remove();
        return bytes;
    }
    // A received file, as the carrying step names it (file number 7).
    void put(int source, const QByteArray& bytes) const
    {
        QFile f(QDir(comms).filePath(exchangeFileName(QLatin1Char('A'), source, number, 7)));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    // A received file applied as the import run reads it.
    ImportedFile receive(int source, const QByteArray& bytes) const
    {
        put(source, bytes);
        return importBranchFile(db(), {comms, number, kOperator, kToday}, source, 7);
    }
    QStringList files() const { return QDir(comms).entryList(QDir::Files | QDir::Hidden); }
    QStringList quantities() const
    {
        return rows(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY FROM STOCKMAST ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID"),
                    "inin");
    }
};

// Where the account of `id` is not found by the routines the windows call
// (the till's chooser, Debtor Payments and Journals, Debtor Management,
// Account Info), by its number here and by its surname (the only one of that
// surname): empty when every one finds it.
inline QStringList accountNotFound(DbConnection& db, int id, const QString& number, const QString& surname)
{
    QStringList out;
    const auto check = [&out](bool found, const char* where) {
        if (!found) out << QString::fromLatin1(where);
    };
    const auto chosen = debtors::lookUpChooserAccount(db, number, true);
    check(chosen && chosen->accountId == id, "the chooser by number");
    const auto posting = debtors::findPostingAccount(db, number);
    check(posting && posting->accountId == id, "Debtor Payments and Journals");
    const auto managed = debtors::findOrdinaryAccount(db, number);
    check(managed && managed->accountId == id, "Debtor Management by number");
    const auto record = debtors::findDebtorByNumber(db, number);
    check(record && record->accountId == id, "Account Info");
    const QList<debtors::ChooserListRow> chooser = debtors::chooserList(db, surname, true);
    check(chooser.size() == 1 && chooser.first().accountNo == number, "the chooser by name");
    const QList<debtors::ManagedListRow> managedList = debtors::listBySurname(db, surname);
    check(managedList.size() == 1 && managedList.first().accountNo == number, "Debtor Management by name");
    const QList<debtors::DebtorNameRow> names = debtors::debtorNamesList(db, surname);
    check(names.size() == 1 && names.first().accountNo == number, "the account search by name");
    return out;
}

}  // namespace branchfixture
