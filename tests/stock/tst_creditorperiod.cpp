// The one period rule over every writer of a creditor document: a goods
// received note, a purchase return (its stock leaving, or waiting for its
// confirmation), each for a supplier with a balance row and for one whose
// first document it is; the rejection of a waiting return; a creditor
// payment; a creditor debit and credit journal; Creditor Management's move
// of a payment and of a goods received note to another supplier, and its
// delete of a payment. The Year-End closes the creditors' year to the last
// ageing day, and every listing, the ageing and the next Year-End count only
// documents dated after it: in a closed period each writer is refused with
// the creditors' words and writes nothing (rows, numbers, ledger, totals,
// balances, stock, the supplier's ledger account); in the open period it
// writes, and every supplier's balance is what Creditor Management counts.
#include "creditors/creditorjournals.h"
#include "creditors/creditorledger.h"
#include "creditors/creditorpayments.h"
#include "core/counters.h"
#include "core/dataenvironment.h"
#include "returnfixture.h"
#include "stock/exitconfirmation.h"
#include "stock/goodsreceived.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_creditorperiod {

using namespace qm;
using namespace qm::stock;
using receivefixture::kOtherSupplier;
using receivefixture::kSupplier;
using receivefixture::kToday;
using receivefixture::m;
using returnfixture::kProduct;
using writeofffixture::kOperator;
using writeofffixture::kSupervisor;

constexpr int kThirdSupplier = 32;  // a balance row, the target of a move

// How a writer ended: saved, or refused with its box.
struct Outcome {
    bool saved = false;
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
};

template <class Saved, class Refusal>
Outcome outcomeOf(const std::variant<Saved, Refusal>& out)
{
    if (const auto* r = std::get_if<Refusal>(&out)) return Outcome{false, r->text, r->title, r->icon};
    return Outcome{true, {}, {}, MsgIcon::None};
}

struct Env : receivefixture::DocumentEnv {
    Env() : DocumentEnv(returnfixture::modules(), returnfixture::seed, kOperator)
    {
        Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
        DataEnvironment::instance().setConnection(g().DbConnection);
        db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID, USERID) VALUES (?, 'Cobalt Supplies', 0, 1)",
                     {kThirdSupplier});
        db().execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES (?, 0, 0, ?)",
                     {kThirdSupplier, QDate(2026, 5, 31)});
        // No documents yet: what each supplier is owed is its opening balance.
        db().execute("UPDATE CREDITOR_BALS SET OPENING_BALANCE = 0, CURRENT_BALANCE = 0");
    }
    ~Env()
    {
        DataEnvironment::instance().close(QStringLiteral("cmdCreditorBalance"));
        DataEnvironment::instance().setConnection(nullptr);
        Clock::setFixed(QDateTime());
    }
    void closeThrough(const QDate& day) { db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {day}); }

    static creditors::Clerk clerk() { return creditors::Clerk{kOperator, 2, QStringLiteral("1")}; }
    GoodsReceivedNote note(int supplier, const QDate& day)
    {
        GoodsReceivedNote n = receivefixture::note(db(), {receivefixture::received(kProduct, 12, "24", "10", "25", 1, "21.74")});
        n.supplierCode = supplier;
        n.at = QDateTime(day, QTime(9, 30));
        return n;
    }
    PurchaseReturnDocument purchaseReturn(int supplier, const QDate& day, bool waits)
    {
        ReturnLine l = returnfixture::returnLine(kProduct, 12, "12", "10");
        l.supplierCode = supplier;
        PurchaseReturnDocument d = returnfixture::returnOf(db(), {l}, waits);
        d.supplierCode = supplier;
        d.authorisedBy = kSupervisor;
        d.at = QDateTime(day, QTime(14, 5));
        return d;
    }

    // Everything a refused writer must leave as it was.
    QString state()
    {
        QStringList parts;
        for (const char* c : {"NEXTTRANSACTIONNO", "NEXTPURCHASENO", "NEXTPURCHASERETURNNO", "NEXTPAYMENTNO", "NEXTJOURNALID"})
            parts << QString::number(Counters::peek(db(), c));
        for (const char* table : {"TRANSACTIONTOTALS", "ACC_GLTRANSACTIONS", "ACC_ACCOUNTNAMES", "PRICEHISTORY"})
            parts << QString::number(count(table));
        const auto rows = [&](const char* sql) {
            QSqlQuery q = db().exec(QString::fromLatin1(sql));
            while (q.next()) {
                QStringList cells;
                for (int c = 0; c < q.record().count(); ++c) cells << q.value(c).toString();
                parts << cells.join(QLatin1Char(':'));
            }
        };
        rows("SELECT TRANSNO, TRANSLINENO, SUPPLIERCODE, LINETOTAL, ACC_PAYMENT, CONFIRMEDBY, DISCONFIRMEDBY FROM TRANSACTIONS "
             "ORDER BY TRANSNO, TRANSLINENO");
        rows("SELECT SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE FROM CREDITOR_BALS ORDER BY SUPPLIERCODE");
        rows("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE FROM STOCKMAST ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID");
        rows("SELECT SUPPLIERCODE, GLACCOUNTID FROM SUPPLIERS ORDER BY SUPPLIERCODE");
        return parts.join(QLatin1Char('|'));
    }
    // Every supplier with a balance row and what it is owed: as its
    // documents moved its balance (`listed` false), or as Creditor
    // Management counts it from the documents after the last ageing day.
    QStringList owed(bool listed)
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT SUPPLIERCODE, CURRENT_BALANCE FROM CREDITOR_BALS ORDER BY SUPPLIERCODE");
        QList<std::pair<int, Money>> rows;
        while (q.next()) rows.append({q.value(0).toInt(), Money::fromVariant(q.value(1))});
        for (const auto& [code, balance] : rows)
            out << QStringLiteral("%1: %2").arg(code).arg((listed ? creditors::CreditorLedger::totals(db(), code, kToday).owing : balance).toString(2));
        return out;
    }
};

// A writer, given the document written beforehand (0 when it needs none).
struct Writer {
    const char* name;
    // Writes the document the writer acts on, two days back in the open
    // period (0: none): a payment, a note, a waiting return.
    std::function<qint64(Env&)> before;
    std::function<Outcome(Env&, qint64)> write;
};

const QList<Writer>& writers()
{
    using namespace qm::creditors;
    static const QList<Writer> list{
        {"a goods received note", {}, [](Env& e, qint64) { return outcomeOf(postGoodsReceived(e.db(), e.note(kOtherSupplier, kToday))); }},
        {"a goods received note, the supplier's first document", {},
         [](Env& e, qint64) { return outcomeOf(postGoodsReceived(e.db(), e.note(kSupplier, kToday))); }},
        {"a purchase return, its stock leaving", {},
         [](Env& e, qint64) { return outcomeOf(postPurchaseReturn(e.db(), e.purchaseReturn(kOtherSupplier, kToday, false))); }},
        {"a purchase return waiting for its confirmation", {},
         [](Env& e, qint64) { return outcomeOf(postPurchaseReturn(e.db(), e.purchaseReturn(kOtherSupplier, kToday, true))); }},
        {"a purchase return, the supplier's first document", {},
         [](Env& e, qint64) { return outcomeOf(postPurchaseReturn(e.db(), e.purchaseReturn(kSupplier, kToday, false))); }},
        {"a purchase return as the window saves it", {},
         [](Env& e, qint64) {
             return outcomeOf(SavePurchaseReturn(e.db(), e.purchaseReturn(kOtherSupplier, kToday, false), false,
                                                 [] { return std::optional<int>(kSupervisor); }));
         }},
        {"the rejection of a waiting purchase return",
         [](Env& e) {
             const auto saved = postPurchaseReturn(e.db(), e.purchaseReturn(kOtherSupplier, kToday.addDays(-2), true));
             return receivefixture::DocumentEnv::posted(saved).transNo;
         },
         [](Env& e, qint64 transNo) {
             ExitDecision d;
             d.transNo = transNo;
             d.authoriser = kSupervisor;
             d.operatorId = kOperator;
             d.today = kToday;
             const auto out = DisConfirmStockExit(e.db(), d);
             if (const auto* r = std::get_if<ExitRefusal>(&out)) return Outcome{false, r->text, r->title, r->icon};
             return Outcome{true, {}, {}, MsgIcon::None};
         }},
        {"a creditor payment", {},
         [](Env& e, qint64) { return outcomeOf(CreditorPayments::store(e.db(), PaymentInput{Money(40), kOtherSupplier}, Env::clerk(), Clock::now())); }},
        {"a creditor debit journal", {},
         [](Env& e, qint64) {
             return outcomeOf(CreditorJournals::store(e.db(), JournalInput{Money(15), kOtherSupplier, QStringLiteral("CREDITOR DEBIT JOURNAL")},
                                                      Env::clerk(), Clock::now()));
         }},
        {"a creditor credit journal", {},
         [](Env& e, qint64) {
             return outcomeOf(CreditorJournals::store(e.db(), JournalInput{Money(75), kOtherSupplier, QStringLiteral("CREDITOR CREDIT JOURNAL")},
                                                      Env::clerk(), Clock::now()));
         }},
        {"Creditor Management: a payment moved to another supplier",
         [](Env& e) {
             const auto stored = CreditorPayments::store(e.db(), PaymentInput{Money(40), kOtherSupplier}, Env::clerk(),
                                                         QDateTime(kToday.addDays(-2), QTime(9, 0)));
             return std::get<PaymentStored>(stored).transNo;
         },
         [](Env& e, qint64 transNo) { return outcomeOf(CreditorLedger::transferDocument(e.db(), transNo, kOtherSupplier, kThirdSupplier)); }},
        {"Creditor Management: a goods received note moved to another supplier",
         [](Env& e) { return receivefixture::DocumentEnv::posted(postGoodsReceived(e.db(), e.note(kOtherSupplier, kToday.addDays(-2)))).transNo; },
         [](Env& e, qint64 transNo) { return outcomeOf(CreditorLedger::transferDocument(e.db(), transNo, kOtherSupplier, kThirdSupplier)); }},
        {"Creditor Management: a payment deleted",
         [](Env& e) {
             const auto stored = CreditorPayments::store(e.db(), PaymentInput{Money(40), kOtherSupplier}, Env::clerk(),
                                                         QDateTime(kToday.addDays(-2), QTime(9, 0)));
             return std::get<PaymentStored>(stored).transNo;
         },
         [](Env& e, qint64 transNo) { return outcomeOf(CreditorLedger::deletePayment(e.db(), transNo, kOtherSupplier, kToday)); }},
    };
    return list;
}

class TstCreditorPeriod : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each writer on a day the Year-End closed (the last ageing day itself,
    // a document written today after a run closed the year through today;
    // a correction of a document two days back after a run closed the year
    // through yesterday), and on the first day after it. Guards a writer
    // that moves a supplier's balance, its rows or its numbers on a day no
    // listing, ageing or later Year-End counts, and a rule that would refuse
    // the open period's first day.
    void everyCreditorWriter_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<bool>("closed");
        for (int i = 0; i < writers().size(); ++i) {
            QTest::newRow(qPrintable(QStringLiteral("%1, in a closed period: refused, nothing written").arg(QLatin1String(writers()[i].name))))
                << i << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, on the open period's first day: written, counted").arg(QLatin1String(writers()[i].name))))
                << i << false;
        }
    }
    void everyCreditorWriter()
    {
        QFETCH(int, writer);
        QFETCH(bool, closed);
        const Writer& w = writers()[writer];
        Env e;
        const qint64 earlier = w.before ? w.before(e) : 0;
        // A correction acts on its document's day, any other writer on today.
        const QDate day = w.before ? kToday.addDays(-2) : kToday;
        e.closeThrough(closed ? day : day.addDays(-1));
        const QString before = e.state();
        const Outcome out = w.write(e, earlier);
        if (closed) {
            QVERIFY2(!out.saved, "written in a closed period");
            QCOMPARE(out.text, QStringLiteral("Invalid Transaction Date. Your Date Does Not Fall Into The Current Creditors Period"));
            QCOMPARE(out.title, QStringLiteral("Creditors Error"));
            QCOMPARE(out.icon, MsgIcon::Stop);
            QCOMPARE(e.state(), before);
        } else {
            QVERIFY2(out.saved, qPrintable(out.text));
            QVERIFY(e.state() != before);
            // Counted: what each supplier's documents moved is what its
            // listing counts after the last ageing day.
            QCOMPARE(e.owed(true), e.owed(false));
        }
    }
};

}  // namespace tst_creditorperiod

QM_TEST_GUILESS_MAIN(tst_creditorperiod::TstCreditorPeriod)
#include "tst_creditorperiod.moc"
