/*
 * Builds a database in which a test lays out balances and ledger lines by hand, lets a period-end
 * run work on them, and reads the result back. The constructor creates the database, fixes the
 * clock and empties the debtor balances; control dates, fiscal periods, balance rows and lines are
 * then added as a test needs them. Writing a line leaves the balance rows alone, so the opening
 * and current figures must be chosen to suit the lines. The readers query the database afresh on
 * each call, so they show what a run has written.
 */
#pragma once
// A fresh database for the period-end runs: reference, document, catalogue,
// stock, ledger, supplier and debtor tables with the balance history; the
// clock fixed; helpers to lay out debtor and supplier balance rows and their
// ledger lines, and to read balances back.

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "core/workstation.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "transactions/transactionsschema.h"
#include "testsupport.h"

#include <memory>

namespace qm::test {

inline QList<SchemaModule> periodEndModules()
{
    return {reference::schemaModule(),   pos::transactionsSchemaModule(),       catalogue::schemaModule(),
            stock::schemaModule(),       ledger::schemaModule(),                catalogue::suppliers::schemaModule(),
            debtors::schemaModule(),     debtors::messagingSchemaModule()};
}

// The delivered types the lines use.
enum LineType { AccountSale = 10, AccountPayment = 11, GoodsReceived = 9, PurchaseReturn = 18, SupplierPayment = 21, Breakages = 23 };

// The destructor and the owned environment make this neither copyable nor movable, so the clock is
// released once for each fixture.
struct PeriodEndEnv {
    std::unique_ptr<TestEnv> env;
    // Number of the next line written, raised by one after each insert.
    qint64 nextTransNo = 1000;
    explicit PeriodEndEnv(const QDate& today = QDate(2027, 1, 20))
    {
        env = std::make_unique<TestEnv>(periodEndModules());
        Clock::setFixed(QDateTime(today, QTime(9, 0, 0)));
        // Only the balance rows each test lays out (not the delivered
        // system account's).
        db().execute(QStringLiteral("DELETE FROM DEBTOR_BALS"));
    }
    // Clears the fixed time so that it does not carry over into the next test of the same process.
    // This body runs before the environment itself is destroyed.
    ~PeriodEndEnv() { Clock::setFixed(QDateTime()); }
    // The environment is held by pointer, so the const readers below can still get a database they
    // may run queries on.
    DbConnection& db() const { return env->db(); }
    ScriptedMessages& messages() { return env->messages(); }

    // FIRSTDAY is derived as the first of the last day's month: 31 December 2026 gives 1 December
    // 2026. The ageing day is stored as given and need not fall in that month. This is an update
    // without a condition, so it relies on the CONTROLS row being there already.
    void controls(const QDate& lastDay, const QDate& lastAgeingDay)
    {
        db().execute(QStringLiteral("UPDATE CONTROLS SET FIRSTDAY = ?, LASTDAY = ?, LASTAGEINGDAY = ?"),
                     {QDate(lastDay.year(), lastDay.month(), 1), lastDay, lastAgeingDay});
    }
    // A debtor's balance row (the debtor itself is not needed by the runs).
    void debtor(int id, const char* opening, const char* current, const QDate& cutOff = {})
    {
        // With a cut-off, FIRST_DAY is the start of the year ending on it: 31 December 2026 goes
        // back to 31 December 2025, then one day on to 1 January 2026. Without one, both dates are
        // NULL. The currency rate is 2, not 1.
        db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE, FIRST_DAY, "
                                    "BASECURRENCYRATE) VALUES (?, ?, ?, ?, ?, 2)"),
                     {id, QString::fromLatin1(opening), QString::fromLatin1(current), cutOff.isValid() ? QVariant(cutOff) : QVariant(),
                      cutOff.isValid() ? QVariant(cutOff.addYears(-1).addDays(1)) : QVariant()});
    }
    // Dates are derived as for a debtor. The constructor does not empty CREDITOR_BALS, and no
    // currency rate is set here.
    void supplier(int code, const char* opening, const char* current, const QDate& cutOff = {})
    {
        db().execute(QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE, FIRST_DAY) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {code, QString::fromLatin1(opening), QString::fromLatin1(current), cutOff.isValid() ? QVariant(cutOff) : QVariant(),
                      cutOff.isValid() ? QVariant(cutOff.addYears(-1).addDays(1)) : QVariant()});
    }
    // A ledger line; `when` a QDate or a QDateTime; an amount null is left empty.
    void line(const QVariant& account, const QVariant& supplierCode, int type, const QVariant& when, const char* total,
              const char* payment = "0", const char* discount = "0")
    {
        // A null pointer becomes NULL in the column, which is distinct from the text "0" that
        // payment and discount default to.
        const auto amount = [](const char* a) { return a ? QVariant(QString::fromLatin1(a)) : QVariant(); };
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, DOCNO, TRANSLINENO, PRODUCTCODE, ACCOUNTID, SUPPLIERCODE, TRANTYPE, "
                                    "TIMETRANS, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT) VALUES (?, ?, 1, 12, ?, ?, ?, ?, ?, ?, ?)"),
                     {nextTransNo, nextTransNo, account, supplierCode, type, when, amount(total), amount(payment), amount(discount)});
        ++nextTransNo;
    }
    void debtorLine(int account, int type, const QVariant& when, const char* total, const char* payment = "0", const char* discount = "0")
    {
        // The supplier code is left NULL on a debtor's line.
        line(account, QVariant(), type, when, total, payment, discount);
    }
    void supplierLine(int code, int type, const QVariant& when, const char* total, const char* payment = "0", const char* discount = "0")
    {
        // A supplier's line carries account 0 rather than NULL.
        line(0, code, type, when, total, payment, discount);
    }

    // The fiscal year `year` (calendar) with its thirteen periods, replacing
    // whatever the database was delivered with; fewer `periods` to refuse a run.
    void fiscalYear(int year, int periods = 13)
    {
        // Removes the periods of every year, so after two calls only the later year is left.
        db().execute(QStringLiteral("DELETE FROM ACC_FISCALPERIODS"));
        test::openYearPeriods(db(), year, periods);
    }

    // One string for each row, its cells joined by a bar, in the order the query returns them; the
    // SQL needs an ORDER BY where order matters. A row of 7, NULL and 20 January 2027 09:00 reads
    // "7|-|2027-01-20". No rows give an empty list.
    QStringList rows(const QString& sql, const QVariantList& binds = {}) const
    {
        QStringList out;
        QSqlQuery q = db().exec(sql, binds);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                // NULL is tested first because a null date would otherwise come out as empty text.
                // Date-times lose their time of day.
                if (v.isNull()) cells << QStringLiteral("-");
                else if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
                    cells << v.toDate().toString(Qt::ISODate);
                else cells << v.toString();
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    Money money(const QString& sql, const QVariantList& binds = {}) const { return Money::fromVariant(db().scalar(sql, binds)); }
    // A NULL result counts as 0.
    int count(const QString& sql, const QVariantList& binds = {}) const { return db().scalar(sql, binds).toInt(); }
    // A NULL result gives an invalid date, so a test can check that a date was left empty.
    QDate date(const QString& sql, const QVariantList& binds = {}) const { return db().scalar(sql, binds).toDate(); }

    Money debtorOpening(int id) const { return money(QStringLiteral("SELECT OPENING_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {id}); }
    Money debtorCurrent(int id) const { return money(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {id}); }
    Money supplierOpening(int code) const
    {
        return money(QStringLiteral("SELECT OPENING_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {code});
    }
    Money supplierCurrent(int code) const
    {
        return money(QStringLiteral("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {code});
    }
};

}  // namespace qm::test
