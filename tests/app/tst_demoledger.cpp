// The demo's ledger through every kind of document the program writes: the
// trial balance (every ledger account, the cash books' own rows kept beside
// the cash control account left aside) is zero as the demo is made, and
// stays zero after each document, whose own postings balance too. The demo's
// setups give each document its rows: the till's cash book, where a pick-up's
// money goes, the returns on account, the lay-bys and the conversion of a
// cash-on-delivery sale. The documents the demo makes itself (deliveries,
// returns to suppliers, write-offs, despatches, counts, stocktakes,
// compounds, manufacturing orders, price changes, creditor and debtor
// documents, journals and the cash book) are checked as it stands, and each
// kind is written again here; the pharmacy's scripts, Z charge and
// remittance are the supervisor's guide's steps (tst_demoshop). A document
// that writes a row on its party's own ledger account, its type's setup
// taken away, posts nothing on the ledger's accounts; for a party without a
// ledger account of its own it opens the party's sub-account and posts there.
#include "cod/codconversion.h"
#include "cod/codpayment.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/workstation.h"
#include "creditors/creditorforms.h"
#include "creditors/creditorjournals.h"
#include "creditors/creditorpayments.h"
#include "customers/loyaltyfunding.h"
#include "debtors/debtorjournals.h"
#include "debtors/debtorpayments.h"
#include "debtors/debtorpostings.h"
#include "demoseed.h"
#include "ledger/cashbook.h"
#include "ledger/chartofaccounts.h"
#include "ledger/demodata.h"
#include "ledger/journalsetup.h"
#include "ledger/journalstore.h"
#include "pharmacy/remittance.h"
#include "pharmacy/remittancesave.h"
#include "platform/rawprint.h"
#include "returns/returns.h"
#include "sale/discountrules.h"
#include "sale/salesave.h"
#include "stock/cyclecount.h"
#include "stock/exitconfirmation.h"
#include "stock/goodsreceived.h"
#include "stock/ibtdespatch.h"
#include "stock/pricechange.h"
#include "stock/purchasereturns.h"
#include "stock/writeoffs.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"
#include "tillcash/cashpickup.h"
#include "tillcash/cashup.h"
#include "tillcash/tilltakings.h"
#include "tillcash/tillfloat.h"
#include "tillcash/zread.h"
#include "transactions/cashondelivery.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_demoledger {

using namespace qm;

Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

Money totalOf(const QList<pos::SaleLine>& lines)
{
    Money sum;
    for (const pos::SaleLine& l : lines) sum += l.exactTotal();
    return sum;
}

// The ledger's accounts: every account but the cash books.
const QString kLedger = QStringLiteral("FROM ACC_GLTRANSACTIONS G LEFT JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID "
                                       "WHERE COALESCE(A.ISCASHACC, 0) = 0");

// The trial balance: debits less credits over the ledger's accounts.
Money trialBalance(DbConnection& db)
{
    return Money::fromVariant(db.scalar(QStringLiteral("SELECT COALESCE(SUM(G.DR_AMOUNT), 0) - COALESCE(SUM(G.CR_AMOUNT), 0) ") + kLedger));
}

// The documents (by transaction number) whose ledger rows do not balance,
// with their debits less credits.
QStringList unbalancedDocuments(DbConnection& db)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT G.TRANSNO, SUM(G.DR_AMOUNT) - SUM(G.CR_AMOUNT) ") + kLedger +
                          QStringLiteral(" AND G.TRANSNO <> 0 GROUP BY G.TRANSNO ORDER BY G.TRANSNO"));
    while (q.next())
        if (const Money off = Money::fromVariant(q.value(1)); !off.isZero()) out << q.value(0).toString() + ": " + off.toString(2);
    return out;
}

// A stock line of the main warehouse to sell, return, count and reprice.
struct Stocked {
    int code = 0;
    QString name;
    Quantity pack;
    Money selling, priceB4Tax, cost;
    int taxCode = 0;
    Money taxPercent;
    int supplierCode = 0;
};

class TstDemoLedger : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    QString branch;
    QList<Stocked> stocked;
    QStringList wrong;  // what each document left out of balance

    DbConnection& db() { return env->db(); }
    int type(const char* description)
    {
        return db().scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ?"), {QString::fromLatin1(description)}).toInt();
    }
    int debtor(const char* accountNo)
    {
        return db().scalar(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTNO = ?"), {QString::fromLatin1(accountNo)}).toInt();
    }

    // After each document: the trial balance still zero, every document's
    // postings balanced.
    void check(const QString& document)
    {
        if (const Money off = trialBalance(db()); !off.isZero()) wrong << document + ": the trial balance is " + off.toString(2);
        if (const QStringList docs = unbalancedDocuments(db()); !docs.isEmpty())
            wrong << document + ": documents out of balance " + docs.join(QStringLiteral(", "));
    }

    pos::SaleLine saleLine(const Stocked& s, const char* quantity = "1") const
    {
        pos::SaleLine l;
        l.productCode = s.code;
        l.description = s.name;
        l.packSize = s.pack;
        l.quantity = *Quantity::parse(QString::fromLatin1(quantity));
        l.price = s.selling;
        l.priceExVat = s.priceB4Tax;
        l.cost = s.cost;
        l.vatCode = s.taxCode;
        l.warehouse = 1;
        return l;
    }

    // The sale screen's values for a sale of these lines in a tender of
    // the till's list (its exact total tendered), as the screen opens.
    pos::SaleState saleOf(const QList<pos::SaleLine>& lines, const char* tender)
    {
        pos::SaleState s;
        QSqlQuery q = db().exec(QStringLiteral("SELECT TRANTYPE, TENDERTYPE FROM TRANTYPE WHERE MODULE = 'POS' ORDER BY TRANTYPE"));
        while (q.next()) {
            s.tenderIds << q.value(0).toInt();
            s.tenders << q.value(1).toString();
        }
        s.tenderIndex = int(s.tenders.indexOf(QString::fromLatin1(tender)));
        s.tenderTranType = s.tenderIds.value(s.tenderIndex);
        s.tenderExchange = QStringLiteral("1");
        s.tranTypes.accountSale = QString::number(type("ACCOUNT SALE"));
        s.tranTypes.accountPayment = QString::number(type("ACCOUNT PAYMENT"));
        s.tranTypes.accountReturn = QString::number(type("ACCOUNT RETURN"));
        s.tranTypes.laybySale = QString::number(type("LAYBY SALE"));
        s.tranTypes.laybyPayment = QString::number(type("LAYBY PAYMENT"));
        s.tranTypes.laybyReturn = QString::number(type("LAYBY RETURN"));
        s.totals.sum = totalOf(lines);
        s.totals.netTotal = s.totals.sum;
        s.tendered = s.totals.sum.toString(2);
        return s;
    }
    void onAccount(pos::SaleState& s, const char* accountNo)
    {
        s.party.accountNo = QString::fromLatin1(accountNo);
        s.party.accountId = debtor(accountNo);
        s.party.glDebtorAccountId = db().scalar(QStringLiteral("SELECT GLACCOUNTID FROM DEBTORS WHERE ACCOUNTID = ?"), {s.party.accountId}).toInt();
        s.tendered = QStringLiteral("0");
    }
    // A payment of 20.00 in cash into a debtor's account.
    pos::SaleState accountPayment(const char* accountNo)
    {
        pos::SaleState pay = saleOf({}, "Cash");
        onAccount(pay, accountNo);
        pay.accAmountPaid = QStringLiteral("20.00");
        pay.tendered = QStringLiteral("20.00");
        return pay;
    }
    // A cash-on-delivery sale of these lines, nothing tendered.
    pos::SaleState deliveryOf(const QList<pos::SaleLine>& lines)
    {
        pos::SaleState cod = saleOf(lines, "COD OUT");
        cod.tendered = QStringLiteral("0");
        cod.delivery = pos::DeliveryAddress{QStringLiteral("Moyo"), QStringLiteral("Alice"), QStringLiteral("555 1001")};
        return cod;
    }
    // A return of a sale's lines, whole.
    pos::ReturnJob returnOf(qint64 saleTransNo, const QList<pos::SaleLine>& lines, pos::ReturnKind kind)
    {
        pos::ReturnJob j;
        j.saleTransNo = saleTransNo;
        j.kind = kind;
        j.returnType = type("POS RETURN");
        j.refundTender = type("CASH");
        j.refundTenderRate = Rate(1);
        j.accountReturnType = type("ACCOUNT RETURN");
        j.laybyReturnType = type("LAYBY RETURN");
        j.authoriserId = 3;
        j.reason = QStringLiteral("Damaged");
        for (int i = 0; i < lines.size(); ++i) {
            pos::SaleLine l = lines.at(i);
            l.returnOfLine = i + 1;
            j.lines << l;
        }
        return j;
    }
    // A return, whole, of a sale made on an account.
    pos::ReturnJob accountReturnOf(qint64 saleTransNo, const QList<pos::SaleLine>& lines, const pos::SaleState& sale)
    {
        pos::ReturnJob j = returnOf(saleTransNo, lines, pos::ReturnKind::Account);
        j.accountId = sale.party.accountId;
        j.accountNo = sale.party.accountNo;
        return j;
    }
    // A creditor journal of 9.00 of the named type on a stock line's supplier.
    bool creditorJournal(const char* name, const Stocked& s, const QDateTime& now)
    {
        return std::holds_alternative<creditors::JournalStored>(creditors::CreditorJournals::store(
            db(), creditors::JournalInput{Money(9), s.supplierCode, QString::fromLatin1(name)}, creditors::Clerk{1, 1, branch}, now));
    }

    // A delivery of five packs of a stock line from its supplier.
    bool receive(const Stocked& s, const QDateTime& now)
    {
        const stock::ReceivingSettings settings = stock::loadReceivingSettings(db());
        stock::GoodsReceivedNote n;
        n.tranType = settings.tranType;
        n.supplierCode = s.supplierCode;
        n.currencyId = settings.currencyId.value_or(0);
        n.userId = 1;
        n.tillNo = 1;
        n.branchNo = branch;
        n.at = now;
        n.invoice = {QStringLiteral("INV-3001"), now.date()};
        stock::ReceiptLine l;
        l.productCode = s.code;
        l.description = s.name;
        l.packSize = s.pack;
        l.units = s.pack * Quantity(5);
        l.cost = s.cost;
        l.selling = s.selling;
        l.priceB4Tax = s.priceB4Tax;
        l.taxCode = s.taxCode;
        l.taxPercent = s.taxPercent;
        l.warehouse = 1;
        n.lines = {l};
        return std::holds_alternative<stock::GoodsReceived>(stock::postGoodsReceived(db(), n));
    }
    // One pack of a stock line back to its supplier; `waiting`: the return
    // waits for the exit confirmation.
    bool returnToSupplier(const Stocked& s, const QDateTime& now, bool waiting = false)
    {
        stock::ReturnLine l;
        l.productCode = s.code;
        l.packSize = s.pack;
        l.cost = s.cost.rounded(2, Rounding::HalfAwayFromZero);
        l.selling = s.selling;
        l.description = s.name;
        l.supplierCode = s.supplierCode;
        l.taxCode = s.taxCode;
        l.units = s.pack;
        stock::PurchaseReturnDocument d;
        d.tranType = stock::loadPurchaseReturnSetup(db()).tranType;
        d.supplierCode = s.supplierCode;
        d.invoice = {QStringLiteral("INV-3001"), now.date()};
        d.reauthorize = waiting;
        d.lines = {l};
        d.userId = 1;
        d.tillNo = 1;
        d.branchNo = branch;
        d.at = now;
        return std::holds_alternative<stock::SavedPurchaseReturn>(stock::postPurchaseReturn(db(), d));
    }
    // The day's cash-up (10.00 of cash banked) and its Z reading, which
    // charges the medical aids' parts of the day's scripts to their
    // societies' accounts.
    bool dayEnd()
    {
        const auto first = tillcash::CashUp::firstOfDay(db());
        if (!first) return false;
        QList<tillcash::CashUpTender> banked = tillcash::CashUp::operatorTenders(db(), 2, *first, tillcash::CashUpMode::DayEnd);
        for (auto& t : banked) t.banked = t.tenderId == type("CASH") ? Money(10) : Money();
        if (tillcash::CashUp::save(db(), {tillcash::CashUpMode::DayEnd, 2, banked, Clock::today(), {}}, {branch, 3, 3}) !=
            tillcash::CashUp::SaveResult::Saved)
            return false;
        env->messages().answer(MsgAnswer::Yes);
        tillcash::ZRead::SaveInput z;
        z.stamp = {branch, 3, 3};
        z.medAidTranType = tillcash::medAidSalesTranType(db());
        return tillcash::ZRead::save(db(), z) == tillcash::ZRead::SaveResult::Saved;
    }

    // The demo's party a kind of document is written for: a supplier (by its
    // code) or a debtor account (by its id).
    struct Party {
        bool supplier = false;
        int id = 0;
    };
    Party partyOf(const QString& document)
    {
        for (const char* kind : {"goods received", "purchase return", "purchase return turned down", "creditor debit journal",
                                 "creditor credit journal", "creditor payment"})
            if (document == QLatin1String(kind)) return {true, stocked.value(0).supplierCode};
        if (document == QLatin1String("sale on account") || document == QLatin1String("return on account")) return {false, debtor("ACC001")};
        if (document == QLatin1String("account payment")) return {false, debtor("ACC002")};
        if (document == QLatin1String("delivery put on an account")) return {false, debtor("ACC003")};
        if (document.startsWith(QLatin1String("debtor "))) return {false, debtor("ACC004")};
        return {false, debtor("MED001")};
    }
    // Whether the kind of document posts a row on its party's own ledger
    // account (the others post by their type's setup alone).
    static bool postsOnParty(const QString& document)
    {
        return document != QLatin1String("creditor payment") && !document.startsWith(QLatin1String("debtor "));
    }

    // Writes one document of a kind for its party (partyOf): first what it
    // needs (the sale a return takes back, the delivery put on an account,
    // the day's sale the Z reading closes), then `ready` with the
    // transaction type the document posts by, then the document, whose form
    // reads the party as it then stands. True when it was written.
    bool writeOfKind(const QString& document, const std::function<void(int tranType)>& ready)
    {
        if (stocked.isEmpty()) return false;
        const QDateTime now = Clock::now();
        const QList<pos::SaleLine> basket{saleLine(stocked[0])};
        const Stocked& s = stocked[0];
        if (document == QLatin1String("goods received")) {
            ready(stock::loadReceivingSettings(db()).tranType);
            return receive(s, now);
        }
        if (document == QLatin1String("purchase return")) {
            ready(stock::loadPurchaseReturnSetup(db()).tranType);
            return returnToSupplier(s, now);
        }
        if (document == QLatin1String("purchase return turned down")) {
            ready(stock::loadPurchaseReturnSetup(db()).tranType);
            if (!returnToSupplier(s, now, true)) return false;
            const QList<stock::WaitingExit> exits = stock::WaitingExits(db());
            return !exits.isEmpty() && std::holds_alternative<stock::DisConfirmedExit>(stock::DisConfirmStockExit(
                                           db(), {exits.last().transNo, 1, 1, false, now.date()}));
        }
        for (const char* name : {"CREDITOR DEBIT JOURNAL", "CREDITOR CREDIT JOURNAL"}) {
            if (document.toUpper() != QLatin1String(name)) continue;
            ready(type(name));
            return creditorJournal(name, s, now);
        }
        if (document == QLatin1String("creditor payment")) {
            ready(creditors::CreditorPayments::paymentType(db()).value_or(0));
            return std::holds_alternative<creditors::PaymentStored>(creditors::CreditorPayments::store(
                db(), creditors::PaymentInput{Money(40), s.supplierCode}, creditors::Clerk{1, 1, branch}, now));
        }
        const debtors::PostingClerk clerk{3, 1, branch};
        for (const char* name : {"DEBIT JOURNAL", "CREDIT JOURNAL"}) {
            if (document.toUpper() != QLatin1String("DEBTOR ") + QLatin1String(name)) continue;
            ready(type(name));
            return std::holds_alternative<debtors::JournalStored>(
                debtors::DebtorJournals::store(db(), debtors::JournalInput{Money(12), debtor("ACC004"), type(name), 0}, clerk, now));
        }
        if (document == QLatin1String("debtor payment")) {
            ready(type("ACCOUNT PAYMENT"));
            return std::holds_alternative<debtors::PaymentStored>(
                debtors::DebtorPayments::store(db(), debtors::PaymentInput{Money(30), debtor("ACC004"), QStringLiteral("CHQ 2001")}, clerk, now));
        }
        if (document == QLatin1String("medical-aid remittance")) {
            // Rudo's script, which the medical aid pays whole, in part.
            const auto claim = pharmacy::lookUpScriptClaim(db(), 3);
            const std::optional<int> payType = pharmacy::loadRemittanceChoices(db()).accountPaymentType;
            if (!claim || !payType) return false;
            ready(*payType);
            const auto society = pharmacy::findRemittanceAccount(db(), QStringLiteral("MED001"));
            if (!society) return false;
            pharmacy::RemittanceForm form;
            form.accountNo = society->accountNo;
            form.surname = society->surname;
            form.accountId = QString::number(society->accountId);
            form.glAccountId = society->glAccountId;
            form.accountPaymentType = payType;
            form.reference = QStringLiteral("COAST EFT 4471");
            form.tenderName = QStringLiteral("Cash");
            form.lines = {pharmacy::RemittanceLine{3, claim->patientName, claim->claimed, Money(20), claim->memberCode, claim->prevAwards,
                                                   claim->dependentId, claim->rate}};
            return pharmacy::SaveRemittancePayments(db(), form, {{}, [] { return true; }}).saved.has_value();
        }
        if (document == QLatin1String("Z reading's medical-aid charge")) {
            // The day's first sale opens the day the cash-up closes.
            pos::writeSale(db(), saleOf(basket, "Cash"), basket);
            ready(tillcash::medAidSalesTranType(db()));
            const bool written = dayEnd();
            return written && db().exists(QStringLiteral("SELECT 1 FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                                                         "WHERE Y.MODULE = 'MedAidSales'"));
        }
        if (document == QLatin1String("sale on account")) {
            ready(type("ACCOUNT SALE"));
            pos::SaleState sale = saleOf(basket, "Cash");
            onAccount(sale, "ACC001");
            return pos::writeSale(db(), sale, basket).transNo != 0;
        }
        if (document == QLatin1String("account payment")) {
            ready(type("ACCOUNT PAYMENT"));
            return pos::writeAccountPayment(db(), accountPayment("ACC002")).transNo != 0;
        }
        if (document == QLatin1String("return on account")) {
            pos::SaleState sale = saleOf(basket, "Cash");
            onAccount(sale, "ACC001");
            const qint64 saleNo = pos::writeSale(db(), sale, basket).transNo;
            ready(type("ACCOUNT RETURN"));
            onAccount(sale, "ACC001");  // the account as the return picker reads it
            return pos::writeReturn(db(), accountReturnOf(saleNo, basket, sale)).transNo != 0;
        }
        if (document == QLatin1String("delivery put on an account")) {
            const qint64 delivery = pos::writeSale(db(), deliveryOf(basket), basket).transNo;
            ready(pos::accountSaleType(db()));
            const auto account = pos::findConversionAccount(db(), QStringLiteral("ACC003"));
            return account && pos::convertCodToAccount(db(), delivery, *account, pos::accountSaleType(db()), 2, Clock::today()).transNo != 0;
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        test::resetTestSession();
        env = std::make_unique<test::TestEnv>(QList<SchemaModule>{}, test::demoShopSeed());
        branch = db().scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0")).toString();
        // The till operator at till 1 of the demo branch; slips go to a file.
        platform::setRawPrintFolder(env->folder());
        test::editSession([&](Session& s) {
            s.user.id = 2;
            s.user.fullName = QStringLiteral("Till Operator");
            s.tillNo = 1;
            s.branch.branchNo = branch;
            s.branch.name = QStringLiteral("Demo Branch");
            s.printers.pos = QStringLiteral("POS");
        });
        stocked.clear();
        wrong.clear();
        QSqlQuery q = db().exec(db().dialect().limit(
            QStringLiteral("SELECT M.PRODUCTCODE, P.PRODUCTNAME, M.PACKSIZE, M.SELLINGPRICE, M.PRICEB4TAX, M.COSTPRICE, P.TAXCODE, "
                           "T.TAXAMOUNT, P.SUPPLIERCODE FROM STOCKMAST M INNER JOIN PRODUCTS P ON P.PRODUCTCODE = M.PRODUCTCODE "
                           "LEFT JOIN TAXCODES T ON T.TAXCODE = P.TAXCODE WHERE M.WAREHOUSEID = 1 AND M.PRODUCTCODE > 10 "
                           "AND M.QUANTITY >= 30 AND M.COSTPRICE > 0 AND M.SELLINGPRICE > M.COSTPRICE AND P.SUPPLIERCODE IN "
                           "(SELECT SUPPLIERCODE FROM CREDITOR_BALS) ORDER BY T.TAXAMOUNT DESC, M.PRODUCTCODE, M.PACKSIZE"),
            4));
        while (q.next())
            stocked << Stocked{q.value(0).toInt(),          q.value(1).toString(),         Quantity::fromVariant(q.value(2)),
                               Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)), Money::fromVariant(q.value(5)),
                               q.value(6).toInt(),           Money::fromVariant(q.value(7)), q.value(8).toInt()};
    }
    void cleanup()
    {
        platform::setRawPrintFolder(QString());
        env.reset();
    }

    // Every document the demo seeds on a debtor's or a supplier's account
    // carries the ledger rows its window writes: a sale, payment or return
    // on account, a delivery, a return to the supplier and a creditor
    // journal their row on the party's own ledger account, of what the
    // document moved the party's balance by; a debtor journal and a supplier
    // payment, whose journals name no party, their type's journal, the
    // amount on each row of the amount's cost type; a payment taken in
    // Debtor Payments nothing, as that window posts no journal.
    void theDemosOwnDocumentsCarryTheirWindowsLedgerRows()
    {
        struct Document {
            qint64 transNo = 0;
            QString type;
            QString party;
            int ledgerAccount = 0;
            bool debtor = false;
            bool debtorPaymentsWindow = false;
            Money moved;  // what the party is owed by, or owes, more
        };
        QList<Document> documents;
        const int rtgs = type("RTGS");  // Debtor Payments' tender
        QSqlQuery q = db().exec(QStringLiteral(
            "SELECT T.TRANSNO, Y.DESCRIPTION, D.ACCOUNTNO, D.GLACCOUNTID, MAX(T.TENDER_TYPE), "
            "SUM(COALESCE(T.LINETOTAL, 0) - COALESCE(T.ACC_PAYMENT, 0) - COALESCE(T.DISCOUNTAMOUNT, 0)) "
            "FROM TRANSACTIONS T INNER JOIN DEBTORS D ON D.ACCOUNTID = T.ACCOUNTID LEFT JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
            "GROUP BY T.TRANSNO, Y.DESCRIPTION, D.ACCOUNTNO, D.GLACCOUNTID ORDER BY T.TRANSNO"));
        while (q.next())
            documents << Document{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(), true,
                                  q.value(4).toInt() == rtgs, Money::fromVariant(q.value(5))};
        q = db().exec(QStringLiteral(
            "SELECT T.TRANSNO, Y.DESCRIPTION, S.SUPPLIERNAME, S.GLACCOUNTID, "
            "SUM(CASE WHEN Y.CATEGORYID = 3 THEN COALESCE(T.LINETOTAL, 0) ELSE 0 - COALESCE(T.ACC_PAYMENT, 0) END) "
            "FROM TRANSACTIONS T INNER JOIN SUPPLIERS S ON S.SUPPLIERCODE = T.SUPPLIERCODE INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
            "WHERE Y.CATEGORYID IN (3, 4, 7) GROUP BY T.TRANSNO, Y.DESCRIPTION, S.SUPPLIERNAME, S.GLACCOUNTID ORDER BY T.TRANSNO"));
        while (q.next())
            documents << Document{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(), false, false,
                                  Money::fromVariant(q.value(4))};
        q.finish();
        // Each kind the demo seeds at least once: the debit journal of 115.00
        // on ACC002, the payment of 50.00 into ACC001 and the supplier
        // payment of 250.00 among them.
        QSet<QString> kinds;
        for (const Document& d : documents) kinds << d.type + (d.debtorPaymentsWindow ? QStringLiteral(" (Debtor Payments)") : QString());
        for (const char* kind : {"ACCOUNT SALE", "ACCOUNT PAYMENT", "ACCOUNT PAYMENT (Debtor Payments)", "DEBIT JOURNAL", "GOODS RECEIVED",
                                 "PURCHASE RETURN", "SUPPLIER PAYMENT", "CREDITOR CREDIT JOURNAL"})
            QVERIFY2(kinds.contains(QString::fromLatin1(kind)), kind);

        const auto sums = [&](qint64 transNo, int account) {
            const auto r = db().firstRow(QStringLiteral("SELECT COALESCE(SUM(DR_AMOUNT), 0), COALESCE(SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS "
                                                        "WHERE TRANSNO = ? AND ACCOUNTID = ?"),
                                         {transNo, account});
            return std::pair{Money::fromVariant(r->value(0)), Money::fromVariant(r->value(1))};
        };
        QStringList missing;
        for (const Document& d : documents) {
            const QString what = QStringLiteral("%1 %2 on %3 (moved %4)").arg(d.type).arg(d.transNo).arg(d.party, d.moved.toString(2));
            if (d.debtorPaymentsWindow) {
                if (db().exists(QStringLiteral("SELECT 1 FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ?"), {d.transNo}))
                    missing << what + QStringLiteral(": Debtor Payments posts no journal");
            } else if (d.type == QLatin1String("DEBIT JOURNAL") || d.type == QLatin1String("CREDIT JOURNAL") ||
                       d.type == QLatin1String("SUPPLIER PAYMENT")) {
                QSqlQuery setup = db().exec(QStringLiteral("SELECT S.ACCOUNTID, S.JOURNALSIDE FROM ACC_JOURNALSETUP S INNER JOIN TRANTYPE Y "
                                                           "ON Y.TRANTYPE = S.TRANTYPE WHERE Y.DESCRIPTION = ? AND S.COSTTYPEID = 5"),
                                            {d.type});
                QList<std::pair<int, bool>> rows;
                while (setup.next()) rows << std::pair{setup.value(0).toInt(), setup.value(1).toString() == QLatin1String("DR")};
                setup.finish();
                if (rows.isEmpty()) missing << what + QStringLiteral(": its type has no setup of the amount");
                for (const auto& [account, debit] : rows) {
                    const auto [dr, cr] = sums(d.transNo, account);
                    if ((debit ? dr : cr) != d.moved.abs())
                        missing << what + QStringLiteral(": account %1 has %2 DR, %3 CR").arg(account).arg(dr.toString(2), cr.toString(2));
                }
            } else {
                const auto [dr, cr] = sums(d.transNo, d.ledgerAccount);
                const Money own = d.debtor ? dr - cr : cr - dr;
                if (d.ledgerAccount == 0 || own != d.moved)
                    missing << what + QStringLiteral(": its own ledger account %1 moved %2").arg(d.ledgerAccount).arg(own.toString(2));
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("\n"))));
    }

    // Every transaction type has the journal setup a shop would have, but
    // those whose documents the demo leaves to the ledger's monthly journals
    // (the sales and refunds of the till's tenders: what they take is the
    // takings) and those whose documents post no journal; a delivery's
    // payment (COD IN) posts by the type of its tender, and in cash goes into
    // the cash tender's cash book, as a cash sale's money does.
    void everyTypeTheGuidesUseHasItsSetup()
    {
        const QStringList withoutSetup{
            // Sales and refunds, to their tenders' cash books only.
            "CHEQUE", "CREDIT CARD", "US DOLLAR", "MOBILE MONEY", "LOYALTY POINTS", "COD OUT", "POS RETURN",
            // Posted by the type of the tender paid in.
            "COD IN",
            // No journal: Debtor Payments, the interest and discount runs, the
            // stocktake's close, manufacturing and the set-offs.
            "RTGS", "INTEREST", "DEBTOR DISCOUNT", "STOCKTAKE GAIN", "STOCKTAKE LOSS", "MANUFACTURED", "MANUFACTURE ISSUE", "IBT SETOFF"};
        QStringList wrongTypes;
        QSqlQuery q = db().exec(QStringLiteral("SELECT Y.DESCRIPTION, COUNT(S.TRANTYPE) FROM TRANTYPE Y LEFT JOIN ACC_JOURNALSETUP S "
                                               "ON S.TRANTYPE = Y.TRANTYPE GROUP BY Y.TRANTYPE, Y.DESCRIPTION ORDER BY Y.TRANTYPE"));
        while (q.next()) {
            const bool setUp = q.value(1).toInt() > 0;
            if (setUp == withoutSetup.contains(q.value(0).toString()))
                wrongTypes << q.value(0).toString() + (setUp ? QStringLiteral(": set up") : QStringLiteral(": no setup"));
        }
        q.finish();
        QVERIFY2(wrongTypes.isEmpty(), qPrintable(wrongTypes.join(QStringLiteral(", "))));

        // The cash tender's type puts what is paid (cost type 5) into the
        // cash tender's own cash book, and nothing of a sale's amounts.
        const QVector<ledger::SetupLine> book = ledger::loadTenderSetup(db(), type("CASH"));
        QCOMPARE(book.size(), 1);
        const QVector<ledger::SetupLine> cash = ledger::loadTranTypeSetup(db(), type("CASH"));
        QCOMPARE(cash.size(), 1);
        QCOMPARE(cash.first().accountId, book.first().accountId);
        QCOMPARE(cash.first().costTypeId, 5);
        QCOMPARE(cash.first().side, QStringLiteral("DR"));
    }

    // The till's documents: sales in every tender, on account, on lay-by and
    // on delivery, payments into an account and a lay-by, returns of each
    // kind, pick-ups, a float, a delivery paid and one put on an account,
    // loyalty points funded, and the day's Z reading.
    void theTillsDocumentsKeepTheTrialBalanceAtZero()
    {
        QVERIFY(stocked.size() >= 2);
        check(QStringLiteral("the demo as made"));
        const QList<pos::SaleLine> basket{saleLine(stocked[0]), saleLine(stocked[1], "2")};
        const auto sell = [&](const QString& what, pos::SaleState s) {
            const pos::WrittenSale w = pos::writeSale(db(), s, basket);
            check(what);
            return w.transNo;
        };

        const qint64 cashSale = sell(QStringLiteral("a cash sale"), saleOf(basket, "Cash"));
        sell(QStringLiteral("a card sale"), saleOf(basket, "Credit Card"));
        sell(QStringLiteral("a mobile money sale"), saleOf(basket, "Mobile Money"));
        {
            pos::SaleState dollars = saleOf(basket, "US Dollar");
            dollars.tenderExchange = db().scalar(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = 3")).toString();
            dollars.tendered = totalOf(basket).mul(*Rate::parse(dollars.tenderExchange)).rounded(2).toString(2);
            sell(QStringLiteral("a sale in dollars"), dollars);
        }
        {
            pos::SaleState split = saleOf(basket, "Cash");
            const Money total = totalOf(basket);
            const Money half = (total / 2).rounded(2);
            split.splitTenders = {pos::SplitTender{QStringLiteral("Cash"), Rate(1), half, type("CASH")},
                                  pos::SplitTender{QStringLiteral("Credit Card"), Rate(1), total - half, type("CREDIT CARD")}};
            sell(QStringLiteral("a sale split over cash and a card"), split);
        }
        pos::SaleState accountSale = saleOf(basket, "Cash");
        onAccount(accountSale, "ACC001");
        const qint64 onAccountSale = sell(QStringLiteral("a sale on account"), accountSale);

        // A lay-by: its sale, a payment into it and a return of it.
        db().execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONENO, ACTIVE, "
                                    "CURRENTBALANCE) VALUES (1, 'Dube', 'Tendai', '4 Kopje Rd', 'Avondale', 'Harbour City', '0772000111', 1, 0)"));
        pos::SaleState layby = saleOf(basket, "Cash");
        layby.party.laybyAccountId = QStringLiteral("1");
        layby.tendered = QStringLiteral("0");
        const qint64 laybySale = sell(QStringLiteral("a lay-by sale"), layby);
        {
            pos::SaleState pay = saleOf({}, "Cash");
            pay.party.laybyAccountId = QStringLiteral("1");
            pay.accAmountPaid = QStringLiteral("3.00");
            pay.tendered = QStringLiteral("5.00");
            pos::writeAccountPayment(db(), pay);
            check(QStringLiteral("a lay-by payment"));
        }
        pos::writeAccountPayment(db(), accountPayment("ACC002"));
        check(QStringLiteral("an account payment"));
        pos::writeReturn(db(), returnOf(cashSale, basket, pos::ReturnKind::Cash));
        check(QStringLiteral("a cash return"));
        pos::writeReturn(db(), accountReturnOf(onAccountSale, basket, accountSale));
        check(QStringLiteral("a return on account"));
        {
            pos::ReturnJob j = returnOf(laybySale, basket.mid(1), pos::ReturnKind::Layby);
            j.lines.first().returnOfLine = 2;
            j.laybyAccountId = 1;
            pos::writeReturn(db(), j);
            check(QStringLiteral("a lay-by return"));
        }

        // Pick-ups in each kind of tender, a float, loyalty points funded.
        for (const char* tender : {"Cash", "US Dollar", "Credit Card"}) {
            tillcash::PickUpTender resolved;
            tillcash::PickUpForm form;
            form.tenderText = QString::fromLatin1(tender);
            form.amount = QStringLiteral("20.00");
            form.docNo = QStringLiteral("1");
            form.comment = QStringLiteral("To the safe");
            form.controlAccountId = tillcash::CashPickUp::controlAccountId(db());
            form.authorisedBy = 3;
            QVERIFY(tillcash::CashPickUp::save(db(), form, resolved, {[] {}, {}}));
            check(QStringLiteral("a pick-up in ") + form.tenderText);
        }
        QCOMPARE(tillcash::TillFloat::save(db(), {2, QStringLiteral("Till Operator"), QStringLiteral("100")}), tillcash::TillFloat::Refusal::None);
        check(QStringLiteral("a till float"));
        {
            pos::Funding f;
            f.customerId = 1;
            f.clientId = db().scalar(QStringLiteral("SELECT CLIENTID FROM BRANCHES WHERE LOCAL = 1")).toInt();
            f.tenderId = type("CASH");
            f.prefund = Money(10);
            QCOMPARE(pos::fundLoyaltyPoints(db(), f).outcome, pos::FundingOutcome::Funded);
            check(QStringLiteral("loyalty points funded"));
        }

        // Deliveries: one paid in cash, one put on an account.
        QList<qint64> deliveries;
        for (int i = 0; i < 2; ++i) deliveries << sell(QStringLiteral("a cash-on-delivery sale"), deliveryOf(basket));
        {
            const auto d = pos::CashOnDelivery::find(db(), deliveries[0]);
            QVERIFY(d);
            pos::CodPayment p;
            p.deliveryNo = deliveries[0];
            p.tender = QStringLiteral("Cash");
            p.tenderType = type("CASH");
            p.codType = pos::codPaymentType(db());
            p.paying = d->transTotal;
            p.tendered = d->transTotal;
            pos::postCodPayment(db(), p, {2, 0, Clock::today()});
            check(QStringLiteral("a delivery paid"));
        }
        {
            const auto account = pos::findConversionAccount(db(), QStringLiteral("ACC003"));
            QVERIFY(account);
            pos::convertCodToAccount(db(), deliveries[1], *account, pos::accountSaleType(db()), 2, Clock::today());
            check(QStringLiteral("a delivery put on an account"));
        }

        // The day's cash-up and Z reading.
        QVERIFY(dayEnd());
        check(QStringLiteral("the Z reading"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
    }

    // The back office's documents: debtor journals and a payment, a general
    // journal and the cash book posted, a new ledger account with its
    // opening balance, a creditor payment and journals, a delivery and a
    // return to the supplier, write-offs, a despatch, a price change, a
    // cycle count and a stock exit confirmed and one turned down.
    void theBackOfficesDocumentsKeepTheTrialBalanceAtZero()
    {
        QVERIFY(stocked.size() >= 4);
        const QDateTime now = Clock::now();
        const QDate today = now.date();
        check(QStringLiteral("the demo as made"));

        const debtors::PostingClerk clerk{3, 1, branch};
        for (const char* name : {"DEBIT JOURNAL", "CREDIT JOURNAL"}) {
            const auto stored = debtors::DebtorJournals::store(db(), debtors::JournalInput{Money(12), debtor("ACC004"), type(name), 0}, clerk, now);
            QVERIFY(std::holds_alternative<debtors::JournalStored>(stored));
            check(QString::fromLatin1(name));
        }
        QVERIFY(std::holds_alternative<debtors::PaymentStored>(
            debtors::DebtorPayments::store(db(), debtors::PaymentInput{Money(30), debtor("ACC004"), QStringLiteral("CHQ 2001")}, clerk, now)));
        check(QStringLiteral("a debtor payment"));

        const auto account = [&](const char* mainNo, const char* subNo) { return ledger::findAccount(db(), QString::fromLatin1(mainNo), QString::fromLatin1(subNo)).value().id; };
        const auto line = [&](qint64 id, const char* number, const char* debit, const char* credit) {
            ledger::JournalLine l;
            l.date = today;
            l.periodId = ledger::GetAccPeriodID(db(), today);
            l.accountNo = QString::fromLatin1(number);
            l.accountId = id;
            l.details = QStringLiteral("Shop fittings");
            l.ref = QStringLiteral("T-1");
            l.debit = m(debit);
            l.credit = m(credit);
            return l;
        };
        const ledger::JournalWriter who{3, branch.toInt()};
        {
            QVector<ledger::JournalLine> lines{line(account("6000", "001"), "6000-001", "80", "0"), line(account("1200", "001"), "1200-001", "0", "80")};
            for (int i = 0; i < lines.size(); ++i) lines[i].lineNo = i + 1;
            const auto saved = ledger::JournalStore::save(db(), std::nullopt, lines, who);
            QCOMPARE(ledger::JournalStore::post(db(), saved.journalId, lines, who), ledger::JournalStore::PostResult::Posted);
            check(QStringLiteral("a general journal"));
        }
        for (const auto& [cashBook, rate] : {std::pair{"001", Rate(1)}, std::pair{"003", Rate(1)}}) {
            QVector<ledger::JournalLine> lines{line(account("6000", "002"), "6000-002", "0", "15")};
            lines[0].lineNo = 1;
            const int book = int(account("1300", cashBook));
            const auto saved = ledger::CashBook::save(db(), std::nullopt, book, lines, who);
            QCOMPARE(ledger::CashBook::post(db(), saved.journalId, book, rate, lines, who), ledger::CashBook::PostResult::Posted);
            check(QStringLiteral("the cash book 1300-") + QLatin1String(cashBook));
        }
        ledger::insertAccount(db(), QStringLiteral("6000"), QStringLiteral("003"), 4, QStringLiteral("Shop Fittings"), false);
        check(QStringLiteral("a new ledger account"));

        const creditors::Clerk buyer{1, 1, branch};
        const int supplier = stocked[0].supplierCode;
        QVERIFY(std::holds_alternative<creditors::PaymentStored>(creditors::CreditorPayments::store(db(), creditors::PaymentInput{Money(40), supplier}, buyer, now)));
        check(QStringLiteral("a creditor payment"));
        for (const char* name : {"CREDITOR DEBIT JOURNAL", "CREDITOR CREDIT JOURNAL"}) {
            QVERIFY(creditorJournal(name, stocked[0], now));
            check(QString::fromLatin1(name));
        }

        // A delivery, and one pack of it back to the supplier.
        QVERIFY(receive(stocked[0], now));
        check(QStringLiteral("goods received"));
        QVERIFY(returnToSupplier(stocked[0], now));
        check(QStringLiteral("a purchase return"));

        // Write-offs, one of them waiting for the exit confirmation.
        const auto writeOff = [&](stock::WriteOffKind kind, const Stocked& s, bool waiting) {
            stock::WriteOffLine l;
            l.productCode = s.code;
            l.packSize = s.pack;
            l.cost = s.cost.rounded(2, Rounding::HalfAwayFromZero);
            l.selling = s.selling;
            l.description = s.name;
            l.supplierCode = s.supplierCode;
            l.units = Quantity(1);
            stock::WriteOffDocument d;
            d.kind = kind;
            d.tranType = stock::loadWriteOffSetup(db(), kind).tranType;
            d.reauthorize = waiting;
            d.lines = {l};
            d.userId = waiting ? 2 : 1;
            d.authorisedBy = waiting ? 3 : 0;
            d.tillNo = 1;
            d.branchNo = branch;
            d.at = now;
            return std::holds_alternative<stock::SavedWriteOff>(stock::postWriteOff(db(), d));
        };
        for (const stock::WriteOffKind kind : stock::writeOffKinds()) {
            QVERIFY(writeOff(kind, stocked[1], false));
            check(QStringLiteral("a write-off"));
        }
        {
            QVERIFY(writeOff(stock::WriteOffKind::Breakages, stocked[2], true));
            check(QStringLiteral("a write-off waiting"));
            const QList<stock::WaitingExit> exits = stock::WaitingExits(db());
            QVERIFY(exits.size() >= 2);
            QVERIFY(std::holds_alternative<stock::ConfirmedExit>(stock::ConfirmStockExit(db(), {exits[0].transNo, 1, 1, false, today})));
            check(QStringLiteral("a stock exit confirmed"));
            QVERIFY(std::holds_alternative<stock::DisConfirmedExit>(stock::DisConfirmStockExit(db(), {exits[1].transNo, 1, 1, false, today})));
            check(QStringLiteral("a stock exit turned down"));
        }

        // A despatch to the second branch.
        {
            stock::DespatchDocument d;
            d.tranType = stock::loadDespatchSetup(db()).tranType;
            d.destination = db().scalar(QStringLiteral("SELECT MIN(BRANCHNO) FROM BRANCHES WHERE COALESCE(LOCAL, 0) = 0")).toString();
            stock::DespatchLine l;
            l.productCode = stocked[3].code;
            l.packSize = stocked[3].pack;
            l.packCost = stocked[3].cost.rounded(2, Rounding::HalfAwayFromZero);
            l.packSelling = stocked[3].selling;
            l.description = stocked[3].name;
            l.taxCode = stocked[3].taxCode;
            l.units = Quantity(1);
            d.lines = {l};
            d.userId = 1;
            d.authorisedBy = 3;
            d.tillNo = 1;
            d.branchNo = branch;
            d.at = now;
            QVERIFY(std::holds_alternative<stock::SavedDespatch>(stock::postDespatch(db(), d)));
            check(QStringLiteral("a despatch"));
        }

        // A cost raised, and a cycle count of two lines, one short and one over.
        {
            const auto found = stock::findLine(db(), catalogue::StockLineKey{stocked[3].code, stocked[3].pack, 1});
            QVERIFY(found);
            stock::PriceChangeSave c;
            c.line = found->key;
            c.prices = {found->cost + Money(1), found->priceB4Tax + Money(1), found->selling + Money(1)};
            c.userId = 1;
            c.authorisedBy = 3;
            c.when = now;
            QVERIFY(stock::saveLinePriceChange(db(), c));
            check(QStringLiteral("a price change"));
        }
        {
            stock::CycleCountCapture c;
            c.userId = 2;
            c.authorisedBy = 3;
            c.when = now;
            for (int i = 0; i < 2; ++i) {
                stock::CycleCountLine l;
                l.productCode = stocked[i].code;
                l.productName = stocked[i].name;
                l.packSize = stocked[i].pack;
                l.systemQty = *stock::stockOnHand(db(), {stocked[i].code, stocked[i].pack, 1});
                l.actualQty = l.systemQty + Quantity(i == 0 ? -2 : 1);
                l.costPrice = stocked[i].cost;
                c.lines << l;
            }
            stock::CycleCountPosting p;
            p.cycleCountId = stock::saveCycleCount(db(), c).cycleCountId;
            p.path = stock::CycleCountPath::Capture;
            p.authorisedBy = 3;
            p.markedBy = 2;
            p.userId = 2;
            p.branchNo = branch;
            p.now = now;
            stock::postCycleCount(db(), p);
            check(QStringLiteral("a cycle count"));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
    }

    // A sale at a 10 % discount returned whole, at once or a line first and
    // then the rest, on the demo's own setups: the refund is what was paid,
    // and every ledger account (the cash books' too), the stock lines'
    // quantities and costs and the account's balance are as they were
    // before the sale. The same of a delivery put on the account before it
    // comes back: the conversion posts what the sale on account would, which
    // the return takes back.
    // A delivery whose goods come back (returned at the till, refunded in
    // its own tender "COD OUT" or in cash) as it stands when they do: open
    // with nothing paid, part paid (a little, or all but 1.00), paid,
    // written off, or closed at COD IN with "COD RETURN". After each return
    // the customer has paid exactly for what he keeps: the delivery owes
    // what is kept less what was paid, and COD IN lists it while it owes
    // (unless it was written off, when what it owes is what is lost); what
    // was paid for the goods that came back has gone back as cash, the rest
    // of the refund in "COD OUT", where no money moves; the till's cash book
    // has moved as the drawer's cash has; the trial balance stays at zero.
    // A delivery closed with "COD RETURN" had its goods settled already:
    // their return pays nothing back.
    void aDiscountedSaleReturnedWholeLeavesEveryAccountAsBefore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inPart");
        for (const char* kind : {"cash", "account", "lay-by", "delivery put on an account", "delivery open", "delivery part paid",
                                 "delivery paid but 1.00", "delivery paid", "delivery written off", "delivery closed with COD RETURN"})
            for (const bool inPart : {false, true})
                QTest::addRow("%s, %s", kind, inPart ? "a line, then the rest" : "whole") << QString::fromLatin1(kind) << inPart;
    }
    void aDiscountedSaleReturnedWholeLeavesEveryAccountAsBefore()
    {
        QFETCH(QString, kind);
        QFETCH(bool, inPart);
        const bool delivery = kind.startsWith(QLatin1String("delivery"));
        const bool converted = kind == QLatin1String("delivery put on an account");
        QVERIFY(stocked.size() >= 3);
        db().execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONENO, ACTIVE, "
                                    "CURRENTBALANCE) VALUES (1, 'Dube', 'Tendai', '4 Kopje Rd', 'Avondale', 'Harbour City', '0772000111', 1, 0)"));
        QList<pos::SaleLine> basket{saleLine(stocked[0], "3"), saleLine(stocked[1]), saleLine(stocked[2], "2")};
        if (stocked.size() > 3) basket << saleLine(stocked[3]);
        // A delivery's line of part of a pack: its value has four decimals,
        // kept to the cent, and the VAT within it is taken before that.
        if (delivery) basket << saleLine(stocked[0], "1.3333");
        const auto snapshot = [&] {
            QStringList out;
            QSqlQuery q = db().exec(QStringLiteral("SELECT ACCOUNTID, SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS GROUP BY ACCOUNTID "
                                                   "ORDER BY ACCOUNTID"));
            while (q.next())
                if (const Money b = Money::fromVariant(q.value(1)); !b.isZero()) out << q.value(0).toString() + QLatin1Char(':') + b.toString(4);
            for (const pos::SaleLine& l : basket) {
                const auto r = db().firstRow(QStringLiteral("SELECT QUANTITY, COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? "
                                                            "AND WAREHOUSEID = 1"),
                                             {l.productCode, l.packSize.toVariant()});
                out << QStringLiteral("stock %1: %2 at %3").arg(l.productCode).arg(Quantity::fromVariant(r->value(0)).toString(4),
                                                                               Money::fromVariant(r->value(1)).toString(4));
            }
            out << QStringLiteral("ACC001 ") + Money::fromVariant(db().scalar(QStringLiteral("SELECT COALESCE(SUM(CURRENT_BALANCE), 0) FROM DEBTOR_BALS "
                                                                                             "WHERE ACCOUNTID = ?"),
                                                                              {debtor("ACC001")}))
                                                  .toString(2);
            out << QStringLiteral("lay-by ") +
                       Money::fromVariant(db().scalar(QStringLiteral("SELECT CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 1"))).toString(2);
            return out;
        };
        // The till's cash book, and the cash the drawer should hold by the
        // till's takings, from the sale on.
        const int cash = type("CASH");
        const QVector<ledger::SetupLine> cashBook = ledger::loadTenderSetup(db(), cash);
        QCOMPARE(cashBook.size(), 1);
        const auto book = [&] {
            return Money::fromVariant(db().scalar(QStringLiteral("SELECT COALESCE(SUM(DR_AMOUNT) - SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS "
                                                                 "WHERE ACCOUNTID = ?"),
                                                  {cashBook.first().accountId}));
        };
        const Money bookBefore = book();
        const qint64 firstDocument = Counters::peek(db(), QStringLiteral("NEXTTRANSACTIONNO"));
        const auto drawer = [&] {
            Money in;
            for (const auto& t : tillcash::tillTakings(db(), {branch, firstDocument, firstDocument + 1000, std::nullopt}, false))
                if (t.tenderId == cash) in += t.total;
            return in;
        };

        const QStringList before = snapshot();
        pos::SaleState sale = delivery ? deliveryOf(basket) : saleOf(basket, "Cash");
        // The total as the screen adds it up, to the cent line by line.
        sale.totals.sum = Money();
        for (const pos::SaleLine& l : basket) sale.totals.sum = (sale.totals.sum + l.exactTotal()).rounded(2, Rounding::HalfAwayFromZero);
        sale.totals.discountPercent = Money(10);
        sale.totals.discountPercentText = QStringLiteral("10");
        sale.totals.discount = pos::discountAmount(sale.totals.sum, sale.totals.discountPercent);
        sale.totals.netTotal = sale.totals.sum - sale.totals.discount;
        sale.tendered = delivery ? QStringLiteral("0") : sale.totals.netTotal.toString(2);
        if (kind == QLatin1String("account")) onAccount(sale, "ACC001");
        if (kind == QLatin1String("lay-by")) {
            sale.party.laybyAccountId = QStringLiteral("1");
            sale.tendered = QStringLiteral("0");
        }
        const pos::WrittenSale w = pos::writeSale(db(), sale, basket);
        check(QStringLiteral("a discounted sale"));
        const Money total = sale.totals.netTotal;

        // The delivery as it stands when its goods come back: what was paid
        // for it in cash at COD IN, and what "COD RETURN" settled.
        Money paid, settledByCodReturn;
        const bool writtenOff = kind == QLatin1String("delivery written off");
        const auto takeIn = [&](Money amount, const char* tender) {
            pos::CodPayment p;
            p.deliveryNo = w.transNo;
            p.tender = QString::fromLatin1(tender);
            p.codReturn = pos::isCodReturn(p.tender);
            p.tenderType = p.codReturn ? 0 : type("CASH");
            p.codType = pos::codPaymentType(db());
            p.paying = amount;
            p.tendered = amount;
            pos::postCodPayment(db(), p, {2, 3, Clock::today()});
            check(QStringLiteral("COD IN in ") + p.tender);
        };
        if (converted) {
            const auto account = pos::findConversionAccount(db(), QStringLiteral("ACC001"));
            QVERIFY(account);
            pos::convertCodToAccount(db(), w.transNo, *account, pos::accountSaleType(db()), 2, Clock::today());
            check(QStringLiteral("the delivery put on an account"));
            onAccount(sale, "ACC001");
        } else if (kind == QLatin1String("delivery part paid")) {
            takeIn(paid = Money(5), "Cash");
        } else if (kind == QLatin1String("delivery paid but 1.00")) {
            takeIn(paid = total - Money(1), "Cash");
        } else if (kind == QLatin1String("delivery paid")) {
            takeIn(paid = total, "Cash");
        } else if (kind == QLatin1String("delivery closed with COD RETURN")) {
            takeIn(settledByCodReturn = total, "COD RETURN");
        } else if (writtenOff) {
            QCOMPARE(pos::markCodUnpaid(db(), QString::number(w.transNo), true, {2, 3, Clock::today()}), pos::MarkUnpaid::Marked);
        }

        // The returns: the whole sale at once, or its first line and then the rest.
        const bool onAnAccount = kind == QLatin1String("account") || converted;
        const pos::ReturnKind returnKind = onAnAccount                     ? pos::ReturnKind::Account
                                           : kind == QLatin1String("lay-by") ? pos::ReturnKind::Layby
                                                                             : pos::ReturnKind::Cash;
        pos::ReturnJob all = onAnAccount ? accountReturnOf(w.transNo, basket, sale) : returnOf(w.transNo, basket, returnKind);
        all.laybyAccountId = kind == QLatin1String("lay-by") ? 1 : 0;
        QList<pos::ReturnJob> returns{all};
        if (inPart) {
            returns = {all, all};
            returns[0].lines = all.lines.mid(0, 1);
            returns[1].lines = all.lines.mid(1);
            // A delivery's first line refunded in cash, the rest in its own tender.
            if (delivery) returns[1].refundTender = type("COD OUT");
        } else if (delivery) {
            returns[0].refundTender = type("COD OUT");
        }
        Money refunded, paidBack;
        for (const pos::ReturnJob& j : returns) {
            const pos::WrittenReturn r = pos::writeReturn(db(), j);
            check(QStringLiteral("a return"));
            refunded += r.refundTotal;
            if (!delivery || converted) continue;
            const QString at = QStringLiteral("after %1 of %2 refunded").arg(refunded.toString(2), total.toString(2));
            // The refund's tender records: the cash paid back, the rest in "COD OUT".
            QMap<int, Money> records;
            QSqlQuery q = db().exec(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {r.transNo});
            while (q.next()) records[q.value(0).toInt()] += Money::fromVariant(q.value(1));
            q.finish();
            const Money kept = total - refunded;
            const Money backByNow = qMax(Money(), paid - kept);
            const QMap<int, Money> expected = [&] {
                QMap<int, Money> e;
                if (backByNow > paidBack) e[cash] = backByNow - paidBack;
                if (r.refundTotal > backByNow - paidBack) e[type("COD OUT")] = r.refundTotal - (backByNow - paidBack);
                return e;
            }();
            QVERIFY2(records == expected, qPrintable(at));
            paidBack = backByNow;
            // What the delivery still owes, and whether COD IN lists it.
            const auto d = pos::CashOnDelivery::find(db(), w.transNo);
            QVERIFY(d);
            const Money owes = qMax(Money(), kept - paid - settledByCodReturn);
            QVERIFY2(d->outstanding() == owes, qPrintable(at + QStringLiteral(": owes ") + d->outstanding().toString(2)));
            bool listed = false;
            for (const pos::CodListRow& row : pos::CashOnDelivery::openDeliveries(db())) listed = listed || row.transNo == w.transNo;
            QVERIFY2(listed == (owes > Money() && !writtenOff), qPrintable(at));
            // The till's cash book has moved as the drawer's cash.
            QVERIFY2(book() - bookBefore == drawer(), qPrintable(at + QStringLiteral(": book ") + (book() - bookBefore).toString(2) +
                                                                  QStringLiteral(", drawer ") + drawer().toString(2)));
            QCOMPARE(drawer(), paid - paidBack);
        }
        QCOMPARE(wrong, QStringList());
        QCOMPARE(refunded, total);
        QCOMPARE(paidBack, paid);
        QCOMPARE(snapshot(), before);
    }

    // The bookkeeper's setups on the demo: the cash tender's type given the
    // account sale's rows beside the total on the cash control account,
    // "POS RETURN" the same with every side swapped. A sale in a tender
    // whose type has no setup of its own ("US Dollar", a delivery in "COD
    // OUT") posts only its cash book; returned whole it leaves every
    // account as before, the cash books too, and its return posts no sales,
    // VAT, stock or cost of sales the sale never posted. A cash sale, whose
    // type posted its journal, returned whole the same, also when the cash
    // type's setup changed between the sale and its return: its first row
    // deleted and added again (the rows then stand in another order), or
    // every row moved to another account.
    void aReturnTakesBackOnlyWhatItsSalePosted_data()
    {
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("after");  // what became of the cash type's setup after the sale
        for (const char* tender : {"US Dollar", "COD OUT", "Cash"}) QTest::newRow(tender) << QString::fromLatin1(tender) << QString();
        for (const char* after : {"re-entered", "moved"})
            QTest::addRow("Cash, its setup %s after the sale", after) << QStringLiteral("Cash") << QString::fromLatin1(after);
    }
    void aReturnTakesBackOnlyWhatItsSalePosted()
    {
        QFETCH(QString, tender);
        QFETCH(QString, after);
        QVERIFY(stocked.size() >= 2);
        const int cash = type("CASH"), posReturn = type("POS RETURN");
        QVector<ledger::SetupLine> rows = ledger::loadTranTypeSetup(db(), type("ACCOUNT SALE"));
        QVERIFY(!rows.isEmpty());
        ledger::SetupLine control;
        control.accountId = tillcash::CashPickUp::controlAccountId(db()).toInt();
        QVERIFY(control.accountId != 0);
        control.costTypeId = 6;
        control.side = QStringLiteral("DR");
        rows << control;
        db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE IN (?, ?)"), {cash, posReturn});
        ledger::saveTranTypeSetup(db(), cash, rows);
        for (ledger::SetupLine& r : rows) r.side = r.side == QLatin1String("DR") ? QStringLiteral("CR") : QStringLiteral("DR");
        ledger::saveTranTypeSetup(db(), posReturn, rows);
        QVERIFY(!db().exists(QStringLiteral("SELECT 1 FROM ACC_JOURNALSETUP S INNER JOIN TRANTYPE Y ON Y.TRANTYPE = S.TRANTYPE "
                                            "WHERE Y.DESCRIPTION IN ('US DOLLAR', 'COD OUT')")));

        // Every account's balance by its name, the cash books too.
        const auto accounts = [&] {
            QStringList out;
            QSqlQuery q = db().exec(QStringLiteral("SELECT A.ACCOUNTNAME, SUM(G.DR_AMOUNT) - SUM(G.CR_AMOUNT) FROM ACC_GLTRANSACTIONS G "
                                                   "INNER JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID GROUP BY A.ACCOUNTNAME "
                                                   "ORDER BY A.ACCOUNTNAME"));
            while (q.next())
                if (const Money b = Money::fromVariant(q.value(1)); !b.isZero()) out << q.value(0).toString() + QLatin1Char(' ') + b.toString(2);
            return out;
        };
        const QList<pos::SaleLine> basket{saleLine(stocked[0], "2"), saleLine(stocked[1])};
        const QStringList before = accounts();
        pos::SaleState sale = tender == QLatin1String("COD OUT") ? deliveryOf(basket) : saleOf(basket, tender.toLatin1().constData());
        Rate rate(1);
        if (tender == QLatin1String("US Dollar")) {
            rate = Rate::fromVariant(db().scalar(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = ?"), {sale.tenderTranType}));
            sale.tenderExchange = rate.toString();
            sale.tendered = totalOf(basket).mul(rate).rounded(2).toString(2);
        }
        const pos::WrittenSale w = pos::writeSale(db(), sale, basket);
        check(QStringLiteral("a sale in ") + tender);
        QVector<ledger::SetupLine> changed = ledger::loadTranTypeSetup(db(), cash);
        if (after == QLatin1String("re-entered")) {
            changed << changed.takeFirst();
        } else if (after == QLatin1String("moved")) {
            int sub = 101;
            for (ledger::SetupLine& r : changed)
                r.accountId = ledger::ensurePostingAccount(db(), QStringLiteral("4900"), QString::number(sub++), ledger::demotypes::kIncome,
                                                           QStringLiteral("Moved ") + QString::number(r.accountId));
        }
        if (!after.isEmpty()) ledger::saveTranTypeSetup(db(), cash, changed);
        pos::ReturnJob back = returnOf(w.transNo, basket, pos::ReturnKind::Cash);
        back.refundTender = sale.tenderTranType;
        back.refundTenderRate = rate;
        back.tenderExchange = rate;
        const pos::WrittenReturn r = pos::writeReturn(db(), back);
        check(QStringLiteral("its return"));
        QCOMPARE(r.refundTotal, totalOf(basket));
        QCOMPARE(wrong, QStringList());
        QCOMPARE(accounts(), before);
    }

    // A document whose transaction type has no journal setup (a shop that
    // never set it up) posts nothing on the ledger's accounts: no journal
    // of its type, and not the row on its party's own ledger account, which
    // would stand alone. What leaves or enters a cash book is the cash
    // book's own row, left aside as the trial balance leaves it.
    void aDocumentWithoutItsTypesSetupPostsNothingOneSided_data()
    {
        QTest::addColumn<QString>("document");
        for (const char* document : {"goods received", "purchase return", "creditor debit journal", "creditor credit journal",
                                     "medical-aid remittance", "Z reading's medical-aid charge", "sale on account", "account payment",
                                     "return on account", "delivery put on an account"})
            QTest::newRow(document) << QString::fromLatin1(document);
    }
    void aDocumentWithoutItsTypesSetupPostsNothingOneSided()
    {
        QFETCH(QString, document);
        const auto ledgerRows = [&] { return db().scalar(QStringLiteral("SELECT COUNT(*) ") + kLedger).toInt(); };
        int before = 0;
        const bool written = writeOfKind(document, [&](int tranType) {
            QVERIFY(tranType != 0);
            QVERIFY(db().exists(QStringLiteral("SELECT 1 FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {tranType}));
            db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {tranType});
            before = ledgerRows();
        });
        if (QTest::currentTestFailed()) return;
        QVERIFY2(written, qPrintable(env->messages().texts().join(QStringLiteral(" | "))));
        QCOMPARE(ledgerRows(), before);
        QCOMPARE(trialBalance(db()), Money());
    }

    // Every kind of document for a supplier or a debtor that has no ledger
    // account of its own (none named, or one the chart does not hold, as a
    // supplier or an account taken in from another branch arrives): the
    // party's sub-account is opened at its first document that posts on it,
    // under the creditors' or debtors' main account and named after it, and
    // carries the document's row; the trial balance stays at zero, and no
    // row stands on account 0 or on an account the chart does not hold.
    void aPartyWithoutItsOwnLedgerAccountGetsOneAtItsFirstDocument_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("held");
        for (const char* held : {"0", "empty", "gone"}) {
            for (const char* document : {"goods received", "purchase return", "purchase return turned down", "creditor debit journal",
                                         "creditor credit journal", "creditor payment", "sale on account", "return on account",
                                         "account payment", "delivery put on an account", "debtor debit journal", "debtor credit journal",
                                         "debtor payment", "medical-aid remittance", "Z reading's medical-aid charge"})
                QTest::addRow("%s, account %s", document, held) << QString::fromLatin1(document) << QString::fromLatin1(held);
        }
    }
    void aPartyWithoutItsOwnLedgerAccountGetsOneAtItsFirstDocument()
    {
        QFETCH(QString, document);
        QFETCH(QString, held);
        const Party party = partyOf(document);
        QVERIFY(party.id != 0);
        const QString table = party.supplier ? QStringLiteral("SUPPLIERS") : QStringLiteral("DEBTORS");
        const QString key = party.supplier ? QStringLiteral("SUPPLIERCODE") : QStringLiteral("ACCOUNTID");
        const auto ownAccount = [&] { return db().scalar(QStringLiteral("SELECT GLACCOUNTID FROM %1 WHERE %2 = ?").arg(table, key), {party.id}); };
        const qint64 before = ownAccount().toLongLong();
        QVERIFY(db().exists(QStringLiteral("SELECT 1 FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = ?"), {before}));
        const bool written = writeOfKind(document, [&](int) {
            QVariant none = 0;
            if (held == QLatin1String("empty")) none = QVariant(QMetaType::fromType<int>());
            if (held == QLatin1String("gone"))
                none = db().scalar(QStringLiteral("SELECT MAX(ACCOUNTID) + 50 FROM ACC_ACCOUNTNAMES")).toInt();
            db().execute(QStringLiteral("UPDATE %1 SET GLACCOUNTID = ? WHERE %2 = ?").arg(table, key), {none, party.id});
        });
        if (QTest::currentTestFailed()) return;
        QVERIFY2(written, qPrintable(env->messages().texts().join(QStringLiteral(" | "))));

        // Nothing on account 0, nor on an account the chart does not hold.
        QStringList outside;
        QSqlQuery q = db().exec(QStringLiteral("SELECT G.ACCOUNTID, SUM(G.DR_AMOUNT) - SUM(G.CR_AMOUNT) FROM ACC_GLTRANSACTIONS G "
                                               "LEFT JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID WHERE A.ACCOUNTID IS NULL "
                                               "GROUP BY G.ACCOUNTID"));
        while (q.next()) outside << QStringLiteral("account %1: %2").arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(2));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));
        check(document);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
        if (!postsOnParty(document)) return;

        // The party's own sub-account, new, under its main account, named
        // after it, carrying the document's row.
        const qint64 made = ownAccount().toLongLong();
        QVERIFY(made != before);
        const auto account = db().firstRow(QStringLiteral("SELECT MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTNAME, ACCOUNTYPEID FROM ACC_ACCOUNTNAMES "
                                                          "WHERE ACCOUNTID = ?"),
                                           {made});
        QVERIFY(account);
        const auto place = db().firstRow(party.supplier ? QStringLiteral("SELECT CREDITORSMAINACCOUNT, CREDITORSACCOUNTTYPEID FROM SETUP")
                                                        : QStringLiteral("SELECT DEBTORSMAINACCOUNT, DEBTORSACCOUNTTYPEID FROM SETUP"));
        QVERIFY(place);
        QCOMPARE(account->value(0).toString(), place->value(0).toString());
        QVERIFY(account->value(1).toString() != QLatin1String("000"));
        QCOMPARE(account->value(3).toInt(), place->value(1).toInt());
        const QString name = party.supplier
                                 ? db().scalar(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {party.id}).toString()
                                 : db().scalar(QStringLiteral("SELECT SURNAME FROM DEBTORS WHERE ACCOUNTID = ?"), {party.id}).toString();
        QVERIFY2(account->value(2).toString().startsWith(name), qPrintable(account->value(2).toString()));
        QVERIFY(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?"), {made}).toInt() > 0);
    }
};

}  // namespace tst_demoledger

QM_TEST_MAIN(tst_demoledger::TstDemoLedger)
#include "tst_demoledger.moc"
