#pragma once
// A till for the readings: branch "MAIN STREET BRANCH" (12 Long Road,
// Northend), Sue Mwale (3, supervisor) logged in; Cashier One (1) and Ben
// Phiri (2) are operators, Max Tembo (4) is deactivated. The clock stands at
// 01/12/2026 18:30:00. Raw jobs go to POS.prn in the test's folder; the
// fiscal printer is the simulator on port 1. Documents are written as bare
// rows: till lines for the X reading, tender records for the Z reading.
#include "core/globals.h"
#include "core/workstation.h"
#include "documents/documentsschema.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscalsimulator.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "pharmacy/pharmacyschema.h"
#include "platform/rawprint.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "tenderids.h"
#include "testsupport.h"
#include "tillcash/readingoutput.h"
#include "tillcash/tillcashschema.h"

#include <QStringList>

namespace qm::test {

namespace readingsfixture {
// A card tender whose id comes after cash's, so its group follows the cash group.
constexpr int kLateCard = 99;
}  // namespace readingsfixture

// The lines a reading forms, with the markers of the fiscal layouts
// ("(empty line)", "(rule)") or a slip's own empty line and dashes.
class LinesOutput : public tillcash::ReadingOutput {
public:
    explicit LinesOutput(QString rule = QStringLiteral("(rule)"), QString empty = QStringLiteral("(empty line)"))
        : m_rule(std::move(rule)), m_empty(std::move(empty))
    {
    }
    void text(const QString& line) override { lines << line; }
    void empty() override { lines << m_empty; }
    void rule() override { lines << m_rule; }
    QStringList lines;

private:
    QString m_rule;
    QString m_empty;
};

struct ReadingsFixture {
    TestEnv env{{reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(), documents::schemaModule(),
                 ledger::schemaModule(), debtors::schemaModule(), tillcash::tradingPeriodsSchemaModule(), tillcash::schemaModule(), pharmacy::schemaModule()}};

    ReadingsFixture()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 1), QTime(18, 30)));
        Globals& gl = g();
        editSession([&](Session& edited) {
            edited.user.id = 3;
            edited.user.fullName = QStringLiteral("Sue Mwale");
            edited.branch.branchNo = QStringLiteral("1");
            edited.branch.name = QStringLiteral("MAIN STREET BRANCH");
            edited.branch.street = QStringLiteral("12 Long Road");
            edited.branch.area = QStringLiteral("Northend");
            edited.printers.pos = QStringLiteral("POS");
        });
        gl.FiscalPort = 1;
        gl.BaudRate = 9600;
        gl.PrinterTypeID = 3;
        setBranchSetting(&BranchSettings::isFiscalPrinter, false);
        editSession([&](Session& edited) { edited.printers.is32Columns = false; });
        gl.IsRevMax = false;
        platform::setRawPrintFolder(env.folder());
        fiscal::FiscalSimulator::shared().reset();
        fiscal::FiscalLayer::instance().reset();
        db().execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, SUPERVISOR, DEACTIVATED) VALUES "
                     "(1, 'CASHIER1', 'Cashier One', 0, 0), (2, 'BEN', 'Ben Phiri', 0, 0), (3, 'SUE', 'Sue Mwale', 1, 0), "
                     "(4, 'MAX', 'Max Tembo', 0, 1)");
        db().execute("UPDATE SETUP SET REPORTCASHPICKUPS = 0, ADDACTUALZREADCASHVALUES = 0");
        db().execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE) "
                     "VALUES (?, 'CARD', 'POS', 1, 'Credit Card', 1)",
                     {readingsfixture::kLateCard});
        db().execute("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME, USERID) VALUES (?, 'Credit Card', 0)", {readingsfixture::kLateCard});
    }
    ~ReadingsFixture()
    {
        platform::setRawPrintFolder(QString());
        Clock::setFixed(QDateTime());
    }
    DbConnection& db() { return env.db(); }

    // One till line, numbered after the document's lines before it unless
    // lineNo is given; an invalid time is stored empty. This branch's (1)
    // unless another branch's number is given (a line its file brought).
    void line(qint64 transNo, int userId, int tranType, int tender, const QString& lineTotal, const QString& accPayment = "0",
              const QString& discount = "0", const QVariant& accountId = 0, const QTime& time = QTime(9, 0),
              const QDate& day = QDate(2026, 12, 1), int lineNo = 0, const QString& branch = QStringLiteral("1"))
    {
        if (lineNo == 0)
            lineNo = db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND BRANCHNO = ?", {transNo, branch}).toInt() + 1;
        auto money = [](const QString& v) { return v.isNull() ? QVariant() : QVariant(v); };
        db().execute("INSERT INTO TRANSACTIONS (BRANCHNO, TRANTYPE, TENDER_TYPE, ACCOUNTID, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, "
                     "TILLNO, TRANSNO, TRANSLINENO, DOCNO, USERID, TIMETRANS, TTIME) VALUES (?, ?, ?, ?, ?, ?, ?, 4, ?, ?, ?, ?, ?, ?)",
                     {branch, tranType, tender, accountId, money(lineTotal), money(accPayment), money(discount), transNo, lineNo, transNo,
                      userId, day, time.isValid() ? QVariant(time) : QVariant()});
    }

    // One tender record of a document.
    void tender(qint64 transNo, int userId, int tranType, int tenderType, const QString& tendered, const QString& change = "0",
                const QString& rate = "1", const QVariant& accountId = 0)
    {
        db().execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, USERID, "
                     "DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, '1', ?, ?, ?)",
                     {transNo, tenderType, tendered, change, rate, userId, tranType, accountId, QDate(2026, 12, 1)});
    }

    // One saved Z reading of documents from..to, saved by userId and
    // authorised by authorisedBy (0: without an authorisation).
    void savedZRead(int zreadId, qint64 from, qint64 to, int userId, int authorisedBy, const QDate& day = QDate(2026, 12, 1))
    {
        db().execute("INSERT INTO ZREADHISTORY (ZREADID, TRANSFROM, TRANSTO, USERID, AUTHORIZEDBY, TRANSDATE) VALUES (?, ?, ?, ?, ?, ?)",
                     {zreadId, from, to, userId, authorisedBy, day});
    }

    void tillFloat(int userId, const QString& amount)
    {
        db().execute("INSERT INTO TILLFLOAT (TILLOPERATOR, AMOUNT, USERID, TIMETRANS) VALUES (?, ?, 3, ?)", {userId, amount, QDate(2026, 12, 1)});
    }

    // What the receipt printer took: its bytes and the names of its jobs.
    QByteArray printed() const { return env.readFile(QStringLiteral("POS.prn")); }
    QStringList jobs() const { return platform::rawPrintJobNames(session().printers.pos); }
};

}  // namespace qm::test
