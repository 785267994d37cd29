// Scripts sold at the till, from the picking window's load to the saved
// sale and its slip: a script of a zero-rated and a standard-rated medicine
// sold for the patient's part and on the medical aid's account. Each line is
// stored with its product's VAT code and its price without that VAT, the
// slip's tax total is the tax of those codes, and the claim file still
// claims the script lines' own prices. The day end's charge of the medical
// aid's part stores its lines the same way.
#include "../pos/shopseed.h"
#include "catalogue/catalogueschema.h"
#include "core/formats.h"
#include "core/workstation.h"
#include "customers/customersschema.h"
#include "debtors/debtorsschema.h"
#include "documents/documentloader.h"
#include "documents/documentsschema.h"
#include "documents/slipwriters.h"
#include "ledger/ledgerschema.h"
#include "pharmacy/claimexport.h"
#include "pharmacy/pharmacyschema.h"
#include "pharmacy/scriptloader.h"
#include "quotations/quotationsschema.h"
#include "reference/referenceschema.h"
#include "sale/salesave.h"
#include "sale/salesscreen.h"
#include "security/securityschema.h"
#include "stock/stockschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"
#include "tillcash/zread.h"
#include "transactions/cashondeliveryschema.h"
#include "transactions/transactionsschema.h"

#include <QFile>
#include <QtTest>

using namespace qm;
using namespace qm::pos;
namespace shop = qm::test::shop;

namespace tst_scriptsales {

Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }

// The till as the save sees it: nothing asked, nothing printed but the slip
// file the save writes.
struct Till : SaleWindow {
    AuthoriserAnswer authorise() override { return {}; }
    bool posLogin(SalesScreen&) override { return true; }
    void openCashDrawer() override {}
    void printSlip(int) override {}
};

// The save's shop (tenders, VAT 1 at 15 % and 2 at 0 %, products 101 on,
// the sale types' ledger setups, debtor 5 "A100", an open trading day) with
// product 102 zero-rated and a pharmacy: society CIMAS on debtor 5, a
// patient, a prescriber, and script 7 of two lines, one of each rate, with
// an authorisation code.
struct Pharmacy {
    std::unique_ptr<test::TestEnv> env;
    SalesScreen screen;
    Till till;

    Pharmacy()
    {
        test::resetTestSession();
        env = std::make_unique<test::TestEnv>(
            QList<SchemaModule>{reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::transactionsSchemaModule(),
                                catalogue::schemaModule(), stock::schemaModule(), debtors::schemaModule(), ledger::schemaModule(),
                                documents::schemaModule(), security::schemaModule(), pos::cashOnDeliverySchemaModule(),
                                pos::quotationsSchemaModule(), pos::customersSchemaModule(), pharmacy::schemaModule()},
            test::seedOn(shop::kShopDay, QStringLiteral("shop"), shop::seed));
        Clock::setFixed(QDateTime(shop::kShopDay, QTime(10, 30, 0)));
        shop::tillGlobals();
        test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
        Workstation::setProgramFolder(env->folder());
        DbConnection& d = db();
        d.execute("UPDATE PRODUCTS SET PRODUCTNAME = 'Amoxil 250' WHERE PRODUCTCODE = 101");
        d.execute("UPDATE PRODUCTS SET PRODUCTNAME = 'Metformin 500', TAXCODE = 2 WHERE PRODUCTCODE = 102");
        d.execute("UPDATE SETUP SET DETAILEDSCRIPTPROD = 1");
        d.execute("UPDATE DEBTORS SET CREDITLIMIT = 10000 WHERE ACCOUNTID = ?", {shop::kDebtorId});
        d.execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 0)", {shop::kDebtorId});
        d.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL, PHARMREGNO) VALUES (3, 'Avondale Pharmacy', 1, '123456')");
        d.execute("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID, CLAIMINGCODE, MIXTURECLAIMCODE, "
                  "NEXTEDIFILENO, STARTCLAIMID, ENDCLAIMID, NEXTCLAIMID) VALUES (1, 'CIMAS', ?, '', '', 1, 100, 199, 100)",
                  {shop::kDebtorId});
        d.execute("INSERT INTO PATIENTS (MEMBERCODE, SURNAME, CLAIMNUMBER) VALUES (10, 'Moyo', '12345678')");
        d.execute("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME, DEPENDENTSUFFIX, "
                  "DATEOFBIRTH) VALUES (10, 0, '', 'Tendai', '00', ?)",
                  {QDate(1980, 5, 1)});
        d.execute("INSERT INTO DOCTORS (DOCTORCODE, PRACTICENO) VALUES ('D1', '123456')");
        d.execute("INSERT INTO SCRIPTHEADERS (SCRIPTNO, TENDEREXCHANGERATE) VALUES (7, 1)");
        // Line 1: 115.00 of a 15 % medicine, the patient paying 23.00;
        // line 2: 150.00 of a zero-rated one, the patient paying 30.00.
        for (const auto& [line, product, selling, shortfall] :
             {std::tuple{1, 101, "115", "23"}, std::tuple{2, 102, "150", "30"}})
            d.execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, DOCTORCODE, "
                      "PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, SHORTFALL, TIMETRANS, AUTHCODE) "
                      "VALUES (7, ?, 1, 10, 0, 1, 'D1', ?, 1, 1, 28, 50, 0, ?, ?, ?, 'AUTH 77')",
                      {line, product, QString::fromLatin1(selling), QString::fromLatin1(shortfall),
                       QDateTime(shop::kShopDay, QTime(9, 0))});
    }
    ~Pharmacy() { Clock::setFixed(QDateTime()); }
    DbConnection& db() const { return env->db(); }

    // Loads script 7 for the kind of money, tenders the sale as the screen
    // would (cash exactly, or the account the load put on it) and saves it.
    SaveResult sell(pharmacy::ScriptMoney kind)
    {
        screen.clsScreen();
        pharmacy::ScriptLoadOptions o;
        o.kind = kind;
        o.autoPickMedAidAccount = true;
        if (pharmacy::LoadChosenScripts(db(), screen, {7}, o) != pharmacy::LoadOutcome::Finished) return {};
        SaleState& s = screen.state();
        const SaleState cash = shop::cashSale({});
        s.tenders = cash.tenders;
        s.tenderIds = cash.tenderIds;
        s.tenderIndex = cash.tenderIndex;
        s.tenderTranType = cash.tenderTranType;
        s.tenderExchange = cash.tenderExchange;
        s.tranTypes = cash.tranTypes;
        s.tendered = kind == pharmacy::ScriptMoney::Shortfall ? s.totals.sum.toString(2) : QStringLiteral("0");
        return ProcessSale(db(), screen, till);
    }

    // "code|tax code|price before tax|line total" of the sale's stored lines.
    QStringList stored(qint64 transNo) const
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT PRODUCTCODE, TAXCODE, PRICEB4TAX, LINETOTAL FROM TRANSACTIONS WHERE TRANSNO = ? ORDER BY TRANSLINENO",
                                {transNo});
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), fmt::plain(Money::fromVariant(q.value(2))),
                                                     fmt::plain(Money::fromVariant(q.value(3))));
        return out;
    }

    // The tax total line of the slip the save wrote, trimmed.
    QString slipTaxTotal() const
    {
        for (const QByteArray& l : env->readFile(QStringLiteral("Receipt.txt")).split('\n'))
            if (l.startsWith("Tax Total")) return QString::fromLatin1(l.trimmed());
        return {};
    }
};

class TstScriptSales : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The patient's part: 23.00 at 15 % holds 3.00 of VAT, 30.00 zero-rated
    // none; the lines keep their products' codes and their prices before tax.
    void shortfallSaleCarriesEachLinesVat()
    {
        Pharmacy p;
        const SaveResult r = p.sell(pharmacy::ScriptMoney::Shortfall);
        QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));
        QCOMPARE(p.stored(r.sale->transNo), (QStringList{"101|1|20|23", "102|2|30|30"}));
        QCOMPARE(r.sale->vat, m("3.00"));
        QCOMPARE(p.slipTaxTotal(), QStringLiteral("Tax Total 15.0%                     3.00"));
        QCOMPARE(Money::fromVariant(p.db().scalar("SELECT SUM(POS_AMOUNTPAID) FROM SCRIPT")), m("53"));
    }

    // The medical aid's part on the society's account: 92.00 at 15 % holds
    // 12.00 of VAT, 120.00 zero-rated none. The claim file then claims the
    // script lines at their full prices, as it always did.
    void medicalAidSaleCarriesEachLinesVatAndClaimsAsBefore()
    {
        Pharmacy p;
        const SaveResult r = p.sell(pharmacy::ScriptMoney::MedicalAid);
        QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));
        QCOMPARE(p.screen.state().party.accountId, 0);  // cleared after the save
        QCOMPARE(p.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?", {r.sale->transNo, shop::kDebtorId})
                     .toInt(),
                 2);
        QCOMPARE(p.stored(r.sale->transNo), (QStringList{"101|1|80|92", "102|2|120|120"}));
        QCOMPARE(r.sale->vat, m("12.00"));
        QCOMPARE(p.slipTaxTotal(), QStringLiteral("Tax Total 15.0%                    12.00"));

        pharmacy::ClaimRunInput in;
        in.societyCode = 1;
        in.societyName = QStringLiteral("CIMAS");
        in.accountId = shop::kDebtorId;
        in.folder = p.env->folder() + QStringLiteral("/EDI/");
        in.pharmRegNo = QStringLiteral("123456");
        in.from = shop::kShopDay;
        in.to = shop::kShopDay;
        in.runDate = shop::kShopDay;
        const pharmacy::ClaimRunResult claim = pharmacy::ExportClaims(p.db(), in);
        QCOMPARE(claim.outcome, pharmacy::ClaimRunResult::Outcome::Exported);
        QFile detail(claim.detailFile);
        QVERIFY(detail.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = detail.readAll().split('\n');
        // LNE records: the line's own price in cents, 11500 and 15000.
        QCOMPARE(lines.value(1).trimmed().right(14), QByteArray("00000000011500"));
        QCOMPARE(lines.value(2).trimmed().right(14), QByteArray("00000000015000"));
        QCOMPARE(lines.value(3).trimmed().mid(3, 17), QByteArray("00000000000026500"));
    }

    // The day end charges the medical aid's part itself: each posted line
    // carries its medicine's VAT code and its part without that VAT, so the
    // document's reprint shows the tax of what was charged.
    void dayEndPostingCarriesEachLinesVat()
    {
        Pharmacy p;
        DbConnection& d = p.db();
        d.execute("UPDATE SETUP SET AUTOPROCESSMEDAIDSALES = 1");
        tillcash::PostingResult r;
        {
            Transaction tx(d);
            r = tillcash::PostMedicalAidScripts(d, tillcash::MedAidPosting{shop::AccountSale, {QStringLiteral("3"), 2, 0}, {}});
            tx.commit();
        }
        QCOMPARE(r.documents, 1);
        const qint64 transNo = d.scalar("SELECT MAX(TRANSNO) FROM TRANSACTIONS").toLongLong();
        QCOMPARE(p.stored(transNo), (QStringList{"101|1|80|92", "102|2|120|120"}));
        const std::optional<documents::TillDocument> doc = documents::loadTillDocument(d, transNo);
        QVERIFY(doc);
        QCOMPARE(documents::WriteSalesINV(*doc, documents::loadSlipSettings(d)).vatTotal, m("12.00"));
    }
};

}  // namespace tst_scriptsales

QM_TEST_GUILESS_MAIN(tst_scriptsales::TstScriptSales)
#include "tst_scriptsales.moc"
