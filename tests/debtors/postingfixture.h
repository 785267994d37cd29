#pragma once
// A fresh database for debtor journals and payments: reference, document,
// catalogue, ledger and debtor tables; the clock fixed; the session's
// operator; helpers to lay out accounts with balance rows, journal types
// with balanced setups, VAT on the debit journal's product, the year 2026's
// periods and its year-end, and to play the authorisation dialog's answer.

#include "answering.h"
#include "catalogue/catalogueschema.h"
#include "core/globals.h"
#include "core/money.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "debtors/debtorpostings.h"
#include "debtors/debtorsschema.h"
#include "debtors/periodend.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "platform/rawprint.h"
#include "reference/referenceschema.h"
#include "transactions/transactionsschema.h"
#include "testsupport.h"

#include <memory>

namespace qm::test {

inline QList<SchemaModule> postingModules()
{
    return {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), documents::schemaModule(),
            ledger::schemaModule(), debtors::schemaModule()};
}

inline const QDate kPostingDay(2026, 6, 15);

// The delivered types the saves use, and the one the fixture adds.
// 100: a debit journal type of the sale category the tests add; 32 and 33:
// the delivered DEBIT JOURNAL (a debtor charge) and CREDIT JOURNAL (a
// debtor credit).
enum PostingType { DebitJournalType = 100, DeliveredDebitJournalType = 32, CreditJournalType = 33, AccountPaymentType = 11, RtgsType = 20 };
// The ledger accounts of the setups.
enum PostingAccountId { ControlAccount = 61, AdjustmentAccount = 62, VatAccount = 63 };

// Who answers the authorisation dialog, and how.
enum class Answer { NoDialog, Admin, AdminSelf, Supervisor, Cancel };
constexpr int kPostingOperator = 7;
constexpr int kAdministrator = 4;

// Plays the answer frmAuthorise hands back.
inline void playAnswer(Answer a)
{
    switch (a) {
    case Answer::Admin: answerAuthorisation(kAdministrator, true); break;
    case Answer::AdminSelf: answerAuthorisation(kPostingOperator, true); break;
    case Answer::Supervisor: answerAuthorisation(8, false, true); break;
    case Answer::Cancel:
    case Answer::NoDialog: break;
    }
}

struct PostingEnv {
    std::unique_ptr<TestEnv> env;
    int dialogs = 0;
    Answer answer = Answer::Cancel;
    // `more`: the tables of further modules (the balance history's, for a
    // year-end).
    explicit PostingEnv(const QList<SchemaModule>& more = {})
    {
        resetTestSession();
        env = std::make_unique<TestEnv>(postingModules() + more);
        Clock::setFixed(QDateTime(kPostingDay, QTime(10, 30, 0)));
        // The debtors' period open from the posting day's month on.
        env->db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {QDate(kPostingDay.year(), kPostingDay.month(), 1).addDays(-1)});
        editSession([&](Session& edited) {
            edited.user.id = kPostingOperator;
            edited.branch.branchNo = QStringLiteral("3");
        });
        setAnsweringOpener([this](const QString& name, WindowMode) {
            if (name != QLatin1String("frmAuthorise")) return;
            ++dialogs;
            playAnswer(answer);
        });
        platform::setDefaultPrinterName(QStringLiteral("file:") + env->file(QStringLiteral("default.prn")));
        db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                    "ISDEFAULTTENDER) VALUES (?, 'DEBTOR DEBIT JOURNAL', 'JOURNAL', 1, 'Debtor Debit Journal', 1, 0)"),
                     {int(DebitJournalType)});
    }
    ~PostingEnv()
    {
        setWindowOpener({});
        platform::setDefaultPrinterName(QString());
        Clock::setFixed(QDateTime());
    }
    DbConnection& db() const { return env->db(); }
    ScriptedMessages& messages() { return env->messages(); }
    static debtors::PostingClerk clerk() { return debtors::PostingClerk{kPostingOperator, 2, QStringLiteral("3")}; }

    // A debtor; with a balance row unless `balance` is null.
    void debtor(int id, const QString& no, const QString& surname, const char* balance = "0", int onHold = 0)
    {
        db().execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME, STREET, AREA, CITY, "
                                    "CREDITLIMIT, ONHOLD, GLACCOUNTID) VALUES (?, ?, 1, 'Ann', ?, '1 Main Rd', 'Hill', 'Town', 1000, ?, 0)"),
                     {id, no, surname, onHold});
        if (balance)
            db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, ?)"),
                         {id, QString::fromLatin1(balance)});
    }
    void ledgerAccount(int id, const QString& mainNo)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, "
                                    "ISCASHACC, USERID) VALUES (?, ?, '001', 2, 'Account', 0, 1)"),
                     {id, mainNo});
    }
    void setupRow(int type, int account, int costType, const char* side)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE) VALUES (?, ?, ?, ?)"),
                     {type, account, costType, QString::fromLatin1(side)});
    }
    // Balanced setups: a debit charges the control account the whole amount
    // and passes the VAT part on; a credit gives the amount back.
    void journalSetups()
    {
        ledgerAccount(ControlAccount, QStringLiteral("1110"));
        ledgerAccount(AdjustmentAccount, QStringLiteral("4100"));
        ledgerAccount(VatAccount, QStringLiteral("2300"));
        setupRow(DebitJournalType, ControlAccount, 5, "DR");
        setupRow(DebitJournalType, AdjustmentAccount, 2, "CR");
        setupRow(DebitJournalType, AdjustmentAccount, 3, "DR");
        setupRow(DebitJournalType, VatAccount, 3, "CR");
        setupRow(DeliveredDebitJournalType, ControlAccount, 5, "DR");
        setupRow(DeliveredDebitJournalType, AdjustmentAccount, 2, "CR");
        setupRow(DeliveredDebitJournalType, AdjustmentAccount, 3, "DR");
        setupRow(DeliveredDebitJournalType, VatAccount, 3, "CR");
        setupRow(CreditJournalType, AdjustmentAccount, 5, "DR");
        setupRow(CreditJournalType, ControlAccount, 2, "CR");
    }
    // Product 5 (the debit journal's) on a tax code of this percent.
    void vatOnDebitJournals(const char* percent, int code = 1)
    {
        db().execute(QStringLiteral("DELETE FROM TAXCODES"));
        db().execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (?, ?)"), {code, QString::fromLatin1(percent)});
        db().execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE) VALUES (5, 'Debit Journal', ?)"), {code});
    }
    // The default tender's rate; null: no default tender at all.
    void defaultTender(const char* rate)
    {
        db().execute(QStringLiteral("UPDATE TRANTYPE SET ISDEFAULTTENDER = 0"));
        if (rate) db().execute(QStringLiteral("UPDATE TRANTYPE SET ISDEFAULTTENDER = 1, TENDEREXCHANGE = ? WHERE TRANTYPE = 8"),
                               {QString::fromLatin1(rate)});
    }
    Money balance(int id) const
    {
        return Money::fromVariant(db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {id}));
    }
    int count(const QString& sql, const QVariantList& binds = {}) const { return db().scalar(sql, binds).toInt(); }
    Money sum(const QString& sql, const QVariantList& binds = {}) const
    {
        const QVariant v = db().scalar(sql, binds);
        return v.isNull() ? Money() : Money::fromVariant(v);
    }
    // The debits less credits on the account's own ledger account (0 before
    // it has one).
    Money ownLedgerMovement(int account) const
    {
        return sum(QStringLiteral("SELECT SUM(G.DR_AMOUNT) - SUM(G.CR_AMOUNT) FROM ACC_GLTRANSACTIONS G "
                                  "INNER JOIN DEBTORS D ON D.GLACCOUNTID = G.ACCOUNTID WHERE D.ACCOUNTID = ?"),
                   {account});
    }
    qint64 counter(const char* column) const
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM CONTROLS").arg(QString::fromLatin1(column))).toLongLong();
    }
    // What a refused save must leave as it was.
    QString state() const
    {
        QStringList parts;
        for (const char* t : {"TRANSACTIONS", "TRANSACTIONTOTALS", "ACC_GLTRANSACTIONS"})
            parts << QString::number(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))));
        QSqlQuery c = db().exec(QStringLiteral("SELECT NEXTTRANSACTIONNO, NEXTSALESINVNO, NEXTPAYMENTNO, NEXTJOURNALID FROM CONTROLS"));
        while (c.next())
            for (int i = 0; i < 4; ++i) parts << c.value(i).toString();
        QSqlQuery q = db().exec(QStringLiteral("SELECT ACCOUNTID, CURRENT_BALANCE FROM DEBTOR_BALS ORDER BY ACCOUNTID"));
        while (q.next()) parts << q.value(0).toString() + QLatin1Char('=') + Money::fromVariant(q.value(1)).toString();
        return parts.join(QLatin1Char(' '));
    }
};

// The year 2026 open, with its thirteen accounting periods; the debtors'
// period closed at 31 May (the fixture's).
inline void openYear2026(PostingEnv& e)
{
    DbConnection& db = e.db();
    db.execute(QStringLiteral("DELETE FROM ACC_FISCALPERIODS"));
    openYearPeriods(db, 2026);
    db.execute(QStringLiteral("UPDATE CONTROLS SET FIRSTDAY = ?, LASTDAY = ?"), {QDate(2026, 5, 1), QDate(2026, 5, 31)});
}

// The year-end that closes 2026 from the day after the last ageing day, as
// its window proposes it.
inline debtors::YearEndInput closing2026(PostingEnv& e)
{
    const debtors::YearEndSetup s = debtors::loadYearEnd(e.db(), Clock::today());
    return debtors::YearEndInput{s.from, QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2027, 12, 31), s.nextPeriods, kPostingOperator, 0,
                                 Clock::today()};
}

}  // namespace qm::test
