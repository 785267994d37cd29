/*
 * Fills a fixed table of command names once, pairing each with a text and an initially empty query
 * model, and then runs callers' statements into those models. The stored texts are handed out by
 * designText and are not executed here; open runs the SQL its caller passes. A connection must be
 * set before open is called, while looking up names, texts and models needs none. Since a command
 * keeps one model for life, reopening it changes the rows seen by whatever is bound to that model.
 */
#include "core/dataenvironment.h"

#include "core/apperror.h"
#include "core/dbconnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qm {

DataEnvironment& DataEnvironment::instance()
{
    // Built on the first call and kept until the program exits, so the shared connection it holds
    // lives that long too unless setConnection replaces it.
    static DataEnvironment env;
    return env;
}

DataEnvironment::DataEnvironment()
{
    // A text need not be a SELECT: the first entry is a bare table name, so a caller of designText
    // cannot run whatever it gets back as a statement.
    const QList<QPair<QString, QString>> commands{
        {QStringLiteral("cmdShelfTalker"), QStringLiteral("STOCKMAST")},
        {QStringLiteral("cmdDebtors"), QStringLiteral("SELECT ACCOUNTNO, SURNAME, FIRSTNAME, TITLE, STREET, AREA, CITY, TEL FROM DEBTORS")},
        {QStringLiteral("cmdDebtors2"), QStringLiteral("SELECT ACCOUNTNO, SURNAME, FIRSTNAME, TITLE, STREET, AREA, CITY, TEL FROM DEBTORS")},
        {QStringLiteral("cmdDebtorBalance"),
         QStringLiteral("SELECT TRANSACTIONS.TIMETRANS, TRANSACTIONS.TRANSNO AS TRANSNO, TRANSACTIONS.DOCNO AS DOCNO, TRANTYPE.DESCRIPTION AS TTYPEDESC, "
                        "TRANSACTIONS.LINETOTAL AS TOTAL, (TRANSACTIONS.ACC_PAYMENT+ TRANSACTIONS.DISCOUNTAMOUNT) AS PAYMENT  FROM TRANSACTIONS, TRANTYPE, DEBTOR_BALS "
                        "WHERE TRANSACTIONS.TIMETRANS > DEBTOR_BALS.CUTOFF_DATE AND DEBTOR_BALS.ACCOUNTID = TRANSACTIONS.ACCOUNTID AND TRANSACTIONS.ACCOUNTID = '00000000'")},
        {QStringLiteral("cmdCreditorBalance"),
         QStringLiteral("SELECT TRANSACTIONS.TIMETRANS AS DATI, TRANSACTIONS.TRANSNO AS TRANSNO, TRANSACTIONS.DOCNO AS DOCNO, TRANTYPE.DESCRIPTION AS TTYPEDESC, "
                        "TRANSACTIONS.LINETOTAL AS TOTAL, TRANSACTIONS.ACC_PAYMENT AS PAYMENT FROM TRANSACTIONS, TRANTYPE, CREDITOR_BALS WHERE TRANSACTIONS.TIMETRANS > "
                        "CREDITOR_BALS.FIRST_DAY AND CREDITOR_BALS.SUPPLIERCODE = TRANSACTIONS.SUPPLIERCODE AND TRANSACTIONS.TRANTYPE = TRANTYPE.TRANTYPE AND "
                        "TRANSACTIONS.SUPPLIERCODE = '00000000'")},
        {QStringLiteral("DayEnd"), QStringLiteral("SELECT * FROM TRANSACTIONS WHERE TENDER_TYPE <= 9 AND TENDER_TYPE = 0 AND TIMETRANS = '2001-01-01'")},
        {QStringLiteral("cmdSTKView"),
         QStringLiteral("SELECT STOCKMAST.PRODUCTCODE AS PRODUCTCODE, PRODUCTS.PRODUCTNAME AS PRODUCTNAME, STOCKMAST.QUANTITY AS QUANTITY, STOCKMAST.COSTPRICE AS COSTPRICE, "
                        "STOCKMAST.SELLINGPRICE AS SELLINGPRICE, STOCK_BRS.QUANTITY AS WHQUANTITY FROM STOCKMAST, STOCK_BRS, PRODUCTS WHERE STOCKMAST.PRODUCTCODE = "
                        "STOCK_BRS.PRODUCTCODE AND STOCKMAST.PRODUCTCODE = PRODUCTS.PRODUCTCODE")},
        {QStringLiteral("cmdProducts"),
         QStringLiteral("SELECT PRODUCTS.PRODUCTCODE, PRODUCTS.PRODUCTNAME,DEPARTMENTS.DEPTNAME, SUPPLIERS.SUPPLIERNAME FROM (PRODUCTS INNER JOIN DEPARTMENTS ON "
                        "PRODUCTS.DEPTID = DEPARTMENTS.DEPTID) INNER JOIN SUPPLIERS ON PRODUCTS.SUPPLIERCODE = SUPPLIERS.SUPPLIERCODE WHERE PRODUCTS.PRODUCTCODE >= 10 "
                        "ORDER BY PRODUCTS.PRODUCTNAME")},
        {QStringLiteral("cmdChequeHolder"), QStringLiteral("SELECT HOLDERID, FULLNAME, BADACCOUNT, CONTACT FROM CHEQUEHOLDER WHERE (HOLDERID = 0)")},
        {QStringLiteral("cmdTender"),
         QStringLiteral("SELECT TRANSACTIONS.BranchNo, TRANSACTIONS.DOCNO, TRANSACTIONS.TRANTYPE, TRANSACTIONS.TENDER_TYPE, TRANSACTIONS.ACCOUNTID, TRANSACTIONS.QUANTITY, "
                        "TRANSACTIONS.COSTPRICE, TRANSACTIONS.PRICEB4TAX, TRANSACTIONS.SELLINGPRICE, TRANTYPE.CATEGORYID, TRANSACTIONS.LINETOTAL, TRANSACTIONS.DISCOUNTAMOUNT, "
                        "TRANSACTIONS.ACC_PAYMENT, TRANSACTIONS.TILLNO, TRANSACTIONS.TRANSNO, TRANSACTIONS.USERID, TRANSACTIONS.TTIME, TRANSACTIONS.TIMETRANS FROM "
                        "TRANSACTIONS INNER JOIN TRANTYPE ON TRANSACTIONS.TRANTYPE=TRANTYPE.TRANTYPE WHERE TRANSACTIONS.TRANSNO=0")},
        {QStringLiteral("cmdAccJournals"),
         QStringLiteral("SELECT ACC_JOURNALS.JOURNALID, ACC_JOURNALS.JOURNAL_LINENO, ACC_JOURNALS.TRANSDATE, ACC_JOURNALS.ACCPERIODID, ACC_ACCOUNTNAMES.ACCOUNTNO, "
                        "ACC_JOURNALS.DETAILS, ACC_JOURNALS.DR_AMOUNT, ACC_JOURNALS.CR_AMOUNT FROM ACC_JOURNALS INNER JOIN ACC_ACCOUNTNAMES ON ACC_JOURNALS.ACCOUNTID = "
                        "ACC_ACCOUNTNAMES.ACCOUNTID WHERE (ACC_JOURNALS.JOURNALID = 0)")},
    };
    for (const auto& [name, text] : commands) {
        // The hash keeps no order, so commandNames relies on this list for the order of the table
        // above.
        m_order << name;
        // Commands with equal texts still get separate models: cmdDebtors and cmdDebtors2 can show
        // different results at the same time.
        m_commands.insert(name, Command{text, std::make_shared<QSqlQueryModel>()});
    }
}

// An unknown name gives a null string and adds no entry.
QString DataEnvironment::designText(const QString& command) const
{
    auto it = m_commands.constFind(command);
    return it == m_commands.constEnd() ? QString() : it->text;
}

// The environment keeps ownership, so callers must not delete the model; an unknown name gives
// nullptr.
QSqlQueryModel* DataEnvironment::recordset(const QString& command)
{
    auto it = m_commands.find(command);
    return it == m_commands.end() ? nullptr : it->rs.get();
}

// A failure at any check, or in preparing or running the statement, throws before the model is
// touched, so its former rows stay.
void DataEnvironment::open(const QString& command, const QString& sql, const QVariantList& binds)
{
    QSqlQueryModel* rs = recordset(command);
    if (!rs) throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    if (!m_connection) throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    // Must come before the query is created: on PostgreSQL it may close and reopen a lost session,
    // and a query made earlier would belong to the old one.
    m_connection->checkOpen();
    // Not set forward-only, as DbConnection sets its own queries, because QSqlQueryModel refuses
    // such a query.
    QSqlQuery q(m_connection->database());
    if (!q.prepare(sql)) throw toAppError(q.lastError());
    // Values go in by position: binds.at(0) fills the first placeholder.
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds.at(i));
    if (!q.exec()) throw toAppError(q.lastError());
    // The model takes over the executed query. Where the driver reports no result size, as with
    // SQLite, it loads rows in batches, so the loop below fetches until rowCount covers the whole
    // result.
    rs->setQuery(std::move(q));
    while (rs->canFetchMore()) rs->fetchMore();
}

// Unlike open, this ignores an unknown name. The model object survives, so bound grids stay
// attached and a later open refills it.
void DataEnvironment::close(const QString& command)
{
    // A record set never opened, or closed already, holds no statement to let
    // go (clearing it again would reach for a driver it does not have).
    QSqlQueryModel* rs = recordset(command);
    if (rs && rs->query().driver()) rs->clear();
}

}  // namespace qm
