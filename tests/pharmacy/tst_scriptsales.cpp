// Scripts sold at the till, from the picking window's load to the saved
// sale and its slip: a script of a zero-rated and a standard-rated medicine
// sold for the patient's part and on the medical aid's account. Each line is
// stored with its product's VAT code and its price without that VAT, the
// slip's tax total is the tax of those codes, and the claim file still
// claims the script lines' own prices. The day end's charge of the medical
// aid's part stores its lines the same way, and posts what the till's sale of
// that part posts: the society's balance and the same ledger journals.
#include "../pos/shopseed.h"
#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/formats.h"
#include "core/workstation.h"
#include "customers/customersschema.h"
#include "debtorwindows.h"
#include "debtors/balancewalk.h"
#include "debtors/debtorsschema.h"
#include "documents/documentloader.h"
#include "documents/documentsschema.h"
#include "documents/slipwriters.h"
#include "ledger/ledgerschema.h"
#include "pharmacy/claimexport.h"
#include "pharmacy/claimreview.h"
#include "pharmacy/pharmacyschema.h"
#include "pharmacy/remittancesave.h"
#include "pharmacy/scriptlist.h"
#include "pharmacy/scriptloader.h"
#include "pharmacy/scriptpart.h"
#include "quotations/quotationsschema.h"
#include "reference/referenceschema.h"
#include "reports/accountexport.h"
#include "reports/reportsschema.h"
#include "sale/salesave.h"
#include "sale/salesscreen.h"
#include "security/securityschema.h"
#include "stock/stockschema.h"
#include "processfilemoves.h"
#include "testmain.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"
#include "tillcash/zread.h"
#include "transactions/cashondeliveryschema.h"
#include "transactions/transactionsschema.h"

#include <QDir>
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
                                pos::quotationsSchemaModule(), pos::customersSchemaModule(), pharmacy::schemaModule(),
                                reports::schemaModule()},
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
    // would (cash exactly, or the account the load put on it) and saves it
    // (`meanwhile` run between the load and the save).
    SaveResult sell(pharmacy::ScriptMoney kind, const std::function<void()>& meanwhile = {})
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
        if (meanwhile) meanwhile();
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

    // The accounts' balances as at the last ageing day, the first of the
    // month, with nothing on them before it: what the balance windows walk from.
    void agedAtTheMonthsStart()
    {
        const QDate ageingDay = shop::kShopDay.addDays(1 - shop::kShopDay.day());
        db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {ageingDay});
        db().execute("UPDATE DEBTOR_BALS SET CUTOFF_DATE = ?", {ageingDay});
    }

    // The day end's charge of what is due to the medical aids, under `type`.
    tillcash::PostingResult chargeAtTheDayEnd(int type = shop::AccountSale)
    {
        DbConnection& d = db();
        d.execute("UPDATE SETUP SET AUTOPROCESSMEDAIDSALES = 1");
        Transaction tx(d);
        const tillcash::PostingResult r = tillcash::PostMedicalAidScripts(d, tillcash::MedAidPosting{type, {QStringLiteral("3"), 2, 0}, {}});
        tx.commit();
        return r;
    }

    // The ledger as "account debits/credits", by account.
    QStringList ledger() const
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT ACCOUNTID, SUM(DR_AMOUNT), SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS GROUP BY ACCOUNTID ORDER BY ACCOUNTID");
        while (q.next())
            out << QStringLiteral("%1 %2/%3").arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(2),
                                                  Money::fromVariant(q.value(2)).toString(2));
        return out;
    }

    // The documents whose ledger rows do not balance, as "transno debits/credits"
    // (a cash book's own rows left aside, as the trial balance leaves them).
    QStringList unbalancedDocuments() const
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT G.TRANSNO, SUM(G.DR_AMOUNT), SUM(G.CR_AMOUNT) FROM ACC_GLTRANSACTIONS G "
                                "LEFT JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID WHERE COALESCE(A.ISCASHACC, 0) = 0 "
                                "GROUP BY G.TRANSNO ORDER BY G.TRANSNO");
        while (q.next())
            if (Money::fromVariant(q.value(1)) != Money::fromVariant(q.value(2)))
                out << QStringLiteral("%1 %2/%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out;
    }

    // The society's remittance paying `award` of script 7 in cash.
    pharmacy::RemittanceSaveResult remit(const char* award)
    {
        pharmacy::RemittanceLine l;
        l.scriptNo = 7;
        l.claimed = m("212");
        l.awarded = m(award);
        l.memberCode = 10;
        return remitLines({l});
    }

    // The society's remittance of these lines, in cash. As a shop has it set
    // up: the cash tender's account is its cash book, and the account
    // payment type puts the money on the cash control account (account 18),
    // beside the credit on the society's own ledger account.
    pharmacy::RemittanceSaveResult remitLines(const QList<pharmacy::RemittanceLine>& lines)
    {
        DbConnection& d = db();
        if (!d.exists("SELECT 1 FROM TRANTYPE WHERE DESCRIPTION = 'ACCOUNT PAYMENT'")) {
            d.execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, ISDEFAULTTENDER, ISLOYALTY) "
                      "VALUES (6, 'ACCOUNT PAYMENT', 'System', 6, 'Account Payment', 1, 0, 0)");
            d.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, USERID) "
                      "VALUES (18, '1018', '000', 1, 'Cash control', 1)");
            d.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (6, 18, 5, 'DR', 1)");
            d.execute("UPDATE ACC_ACCOUNTNAMES SET ISCASHACC = 1 WHERE ACCOUNTID = ?", {int(shop::GlCash)});
        }
        pharmacy::RemittanceForm form;
        form.accountNo = QStringLiteral("A100");
        form.surname = QStringLiteral("Moyo");
        form.accountId = QString::number(shop::kDebtorId);
        form.glAccountId = shop::GlDebtors;
        form.accountPaymentType = 6;
        form.reference = QStringLiteral("CIMAS EFT 1");
        form.tenderName = QStringLiteral("CASH");
        form.lines = lines;
        return pharmacy::SaveRemittancePayments(d, form);
    }

    // The amount the till's list of the kind shows for script 7 ("" when it
    // is not listed).
    QString listed(pharmacy::ScriptMoney kind) const
    {
        const QList<pharmacy::DueScript> rows = pharmacy::dueScripts(db(), kind);
        return rows.isEmpty() ? QString() : rows.first().amount.toString(2);
    }

    // Runs the statements of `setup` (';' between).
    void run(const QString& setup)
    {
        for (const QString& statement : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) db().execute(statement);
    }

    // The claim window's list of the society's account since the last
    // ageing day: its "Invoice" column added.
    Money claimWindowInvoiced() const
    {
        Money invoiced;
        for (const pharmacy::ClaimListLine& l :
             pharmacy::claimListLines(db(), shop::kDebtorId, debtors::lastAgeingDay(db()).addDays(1), shop::kShopDay))
            invoiced += l.invoice;
        return invoiced;
    }

    // The society's claim files since the last ageing day.
    pharmacy::ClaimRunResult exportClaims() const
    {
        pharmacy::ClaimRunInput in;
        in.societyCode = 1;
        in.societyName = QStringLiteral("CIMAS");
        in.accountId = shop::kDebtorId;
        in.folder = env->folder() + QStringLiteral("/EDI/");
        in.pharmRegNo = QStringLiteral("123456");
        in.from = debtors::lastAgeingDay(db()).addDays(1);
        in.to = shop::kShopDay;
        in.runDate = shop::kShopDay;
        return pharmacy::ExportClaims(db(), in);
    }

    // The amounts in cents of a claim file's records of one kind (the field
    // at `from`, `width` wide), a blank between.
    static QString claimedCents(const QString& file, const char* kind, int from, int width)
    {
        QFile f(file);
        QStringList out;
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("no file");
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith(kind)) out << QString::number(l.mid(from, width).toLongLong());
        return out.join(QLatin1Char(' '));
    }

    // "LINETOTAL ..." of the lines charged to the society's account, in
    // document and line order.
    QStringList chargedLines() const
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT LINETOTAL FROM TRANSACTIONS WHERE ACCOUNTID = ? ORDER BY TRANSNO, TRANSLINENO", {shop::kDebtorId});
        while (q.next()) out << Money::fromVariant(q.value(0)).toString(2);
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

    // A script loaded into the sale on a product made here, which Process
    // File moves to another code before the sale is saved: the sale is
    // refused in words with nothing written, never sold as the product that
    // arrived under the code.
    void aScriptLineOnAProductProcessFileMovedIsRefused()
    {
        Pharmacy p;
        DbConnection& db = p.db();
        db.execute("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = '1-made-here' WHERE PRODUCTCODE = 101");
        const int supplier = db.scalar("SELECT SUPPLIERCODE FROM PRODUCTS WHERE PRODUCTCODE = 101").toInt();
        const int rows = db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt();
        int movedTo = 0;
        const SaveResult r = p.sell(pharmacy::ScriptMoney::Shortfall, [&] { movedTo = test::centralProductTakesCode(db, 101, supplier); });
        QVERIFY(movedTo > 0 && movedTo != 101);
        QVERIFY(r.outcome != SaveOutcome::SaleSaved);
        QVERIFY(!r.sale);
        QVERIFY2(p.env->messages().texts().contains("Product 101 was given a new number by Process File: choose it again"),
                 qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), rows);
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

    // The medical aid's part charged at the day end posts what the till's
    // sale of it on the society's account posts: the society's kept balance
    // rises by the part (92.00 and 120.00), every balance window shows it,
    // and the ledger gets the same rows through the type's setup (the sales
    // without VAT, the VAT, the share of the lines' cost that goes with the
    // part) with the debit on the society's own account, each document's
    // rows balancing. A remittance in part then leaves what the society
    // still owes, in every window and on its ledger account.
    void dayEndChargePostsAsTheTillsSaleOfThePart()
    {
        Pharmacy till;
        till.agedAtTheMonthsStart();
        const SaveResult sold = till.sell(pharmacy::ScriptMoney::MedicalAid);
        QVERIFY2(sold.outcome == SaveOutcome::SaleSaved, qPrintable(till.env->messages().texts().join(QLatin1Char('|'))));
        QCOMPARE(test::balanceWindows(till.db(), "A100"), test::everyWindowShowing("212.00"));
        const QStringList postedByTheTill = till.ledger();
        QCOMPARE(postedByTheTill, (QStringList{"10 80.00/0.00", "11 0.00/80.00", "12 0.00/200.00", "13 0.00/12.00", "17 212.00/0.00"}));

        Pharmacy p;
        p.agedAtTheMonthsStart();
        DbConnection& d = p.db();
        QCOMPARE(p.chargeAtTheDayEnd().documents, 1);
        QCOMPARE(test::balanceWindows(d, "A100"), test::everyWindowShowing("212.00"));
        QCOMPARE(p.ledger(), postedByTheTill);
        QCOMPARE(p.unbalancedDocuments(), QStringList());
        // The document stores the cost that goes with the part, as the till does.
        QCOMPARE(Money::fromVariant(d.scalar("SELECT SUM(COSTPRICE) FROM TRANSACTIONS")), m("80"));

        const pharmacy::RemittanceSaveResult paid = p.remit("200");
        QCOMPARE(paid.status, pharmacy::RemittanceSaveStatus::Saved);
        QCOMPARE(test::balanceWindows(d, "A100"), test::everyWindowShowing("12.00"));
        QCOMPARE(Money::fromVariant(d.scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?",
                                             {int(shop::GlDebtors)})),
                 m("12"));
        QCOMPARE(p.unbalancedDocuments(), QStringList());
    }

    // The medical aid's part, charged at the day end or sold at the till,
    // leaves the society's kept balance and every balance window alike:
    // a script dispensed on or before the last ageing day (the balance at
    // that day closed without it) is charged on the day of the charge, its
    // journals too; parts finer than a cent are charged to the cent, as the
    // till's sale of them is. Script 7's parts are 92.00 and 120.00, or
    // 92.005 and 120.005; days are counted back from the shop's day.
    void medicalAidPartAgreesWithEveryWindow_data()
    {
        QTest::addColumn<bool>("atTheDayEnd");
        QTest::addColumn<int>("scriptDaysBack");
        QTest::addColumn<int>("ageingDaysBack");
        QTest::addColumn<QString>("fraction");  // added to each line's price
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("lines");     // the parts as stored
        QTest::addColumn<int>("chargedDaysBack");
        QTest::addColumn<bool>("balanceRow");  // the society has one before
        QTest::newRow("charged: a script after the ageing day") << true << 2 << 3 << "0" << "212.00" << "92.00 120.00" << 2 << true;
        QTest::newRow("charged: the society's first charge makes its balance row")
            << true << 2 << 3 << "0" << "212.00" << "92.00 120.00" << 2 << false;
        QTest::newRow("charged: a script from before the ageing day") << true << 10 << 3 << "0" << "212.00" << "92.00 120.00" << 0 << true;
        QTest::newRow("charged: a script of the ageing day itself") << true << 3 << 3 << "0" << "212.00" << "92.00 120.00" << 0 << true;
        QTest::newRow("charged: parts finer than a cent") << true << 0 << 3 << "0.005" << "212.02" << "92.01 120.01" << 0 << true;
        QTest::newRow("charged: parts finer than a cent, from before the ageing day")
            << true << 10 << 3 << "0.005" << "212.02" << "92.01 120.01" << 0 << true;
        QTest::newRow("sold: parts finer than a cent") << false << 0 << 3 << "0.005" << "212.02" << "92.01 120.01" << 0 << true;
        QTest::newRow("sold: a script from before the ageing day") << false << 10 << 3 << "0" << "212.00" << "92.00 120.00" << 0 << true;
    }
    void medicalAidPartAgreesWithEveryWindow()
    {
        QFETCH(bool, atTheDayEnd);
        QFETCH(int, scriptDaysBack);
        QFETCH(int, ageingDaysBack);
        QFETCH(QString, fraction);
        QFETCH(QString, balance);
        QFETCH(QString, lines);
        QFETCH(int, chargedDaysBack);
        QFETCH(bool, balanceRow);
        Pharmacy p;
        DbConnection& d = p.db();
        if (!balanceRow) d.execute("DELETE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {shop::kDebtorId});
        const QDate ageingDay = shop::kShopDay.addDays(-ageingDaysBack);
        d.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {ageingDay});
        d.execute("UPDATE DEBTOR_BALS SET CUTOFF_DATE = ?", {ageingDay});
        d.execute("UPDATE SCRIPT SET SELLINGPRICE = SELLINGPRICE + ?, TIMETRANS = ?",
                  {fraction, QDateTime(shop::kShopDay.addDays(-scriptDaysBack), QTime(9, 0))});
        int type = shop::AccountSale;
        if (atTheDayEnd) {
            QCOMPARE(p.chargeAtTheDayEnd().documents, 1);
        } else {
            const SaveResult sold = p.sell(pharmacy::ScriptMoney::MedicalAid);
            QVERIFY2(sold.outcome == SaveOutcome::SaleSaved, qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));
            type = d.scalar("SELECT TRANTYPE FROM TRANSACTIONS WHERE TRANSNO = ?", {sold.sale->transNo}).toInt();
        }
        QCOMPARE(test::balanceWindows(d, "A100"), test::everyWindowShowing(qPrintable(balance)));
        QStringList parts;
        QSqlQuery q = d.exec("SELECT LINETOTAL, TIMETRANS FROM TRANSACTIONS WHERE TRANTYPE = ? ORDER BY TRANSLINENO", {type});
        QSet<QDate> days;
        while (q.next()) {
            parts << Money::fromVariant(q.value(0)).toString(2);
            days.insert(q.value(1).toDate());
        }
        QCOMPARE(parts.join(QLatin1Char(' ')), lines);
        QCOMPARE(days, QSet<QDate>{shop::kShopDay.addDays(-chargedDaysBack)});
        // The journals of the document on the same day, balancing, the
        // society's own ledger account owing what its balance says.
        QSet<QDate> journalDays;
        QSqlQuery j = d.exec("SELECT TRANSDATE FROM ACC_GLTRANSACTIONS");
        while (j.next()) journalDays.insert(j.value(0).toDate());
        QCOMPARE(journalDays, QSet<QDate>{shop::kShopDay.addDays(-chargedDaysBack)});
        QCOMPARE(p.unbalancedDocuments(), QStringList());
        QCOMPARE(Money::fromVariant(d.scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?",
                                             {int(shop::GlDebtors)})),
                 *Money::parse(balance));
    }

    // Parts finer than a cent: the till's list of scripts shows what the
    // till's sale of the part takes and, for the medical aid, what the day
    // end charges: each script line's part to the cent, then added (18.055
    // and 7.205 make 25.27, not 25.26), line by line or as one summary
    // line, two medicines or one mixture of two ingredients.
    void theListShowsWhatTheTillTakesForAPartFinerThanACent_data()
    {
        QTest::addColumn<bool>("medicalAid");
        QTest::addColumn<QString>("setup");  // statements, ';' between
        const QString fine = QStringLiteral(
            "UPDATE SCRIPT SET SELLINGPRICE = SHORTFALL + 18.055 WHERE SCRIPTLINENO = 1;"
            "UPDATE SCRIPT SET SELLINGPRICE = SHORTFALL + 7.205 WHERE SCRIPTLINENO = 2");
        const QString fineShortfall = QStringLiteral(
            "UPDATE SCRIPT SET SHORTFALL = 18.055 WHERE SCRIPTLINENO = 1;"
            "UPDATE SCRIPT SET SHORTFALL = 7.205 WHERE SCRIPTLINENO = 2");
        const QString summary = QStringLiteral(";UPDATE SETUP SET DETAILEDSCRIPTPROD = 0, MIXTUREPRODCODE = 101");
        const QString mixture = QStringLiteral(
            ";UPDATE SETUP SET MIXTUREPRODCODE = 101;UPDATE SCRIPT SET MIXTURENAME = 'Cough mixture', "
            "INGREDIENTID = SCRIPTLINENO, SCRIPTLINENO = 1");
        QTest::newRow("medical aid, line by line") << true << fine;
        QTest::newRow("medical aid, one summary line") << true << fine + summary;
        QTest::newRow("medical aid, a mixture") << true << fine + mixture;
        QTest::newRow("patient's shortfall, line by line") << false << fineShortfall;
        QTest::newRow("patient's shortfall, one summary line") << false << fineShortfall + summary;
    }
    void theListShowsWhatTheTillTakesForAPartFinerThanACent()
    {
        QFETCH(bool, medicalAid);
        QFETCH(QString, setup);
        const Money expected = m("25.27");
        const auto kind = medicalAid ? pharmacy::ScriptMoney::MedicalAid : pharmacy::ScriptMoney::Shortfall;
        const auto prepare = [&](Pharmacy& p) {
            p.run(setup);
            forgetBranchSettings();
        };
        {
            Pharmacy p;
            DbConnection& d = p.db();
            prepare(p);
            const QList<pharmacy::DueScript> listed = pharmacy::dueScripts(d, kind);
            QCOMPARE(listed.size(), 1);
            QCOMPARE(listed.first().amount, expected);
            const SaveResult sold = p.sell(kind);
            QVERIFY2(sold.outcome == SaveOutcome::SaleSaved, qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));
            QCOMPARE(Money::fromVariant(d.scalar("SELECT SUM(LINETOTAL) FROM TRANSACTIONS WHERE TRANSNO = ?", {sold.sale->transNo})),
                     expected);
            if (medicalAid) {
                QCOMPARE(Money::fromVariant(d.scalar("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {shop::kDebtorId})),
                         expected);
            }
        }
        if (!medicalAid) return;
        Pharmacy p;
        DbConnection& d = p.db();
        prepare(p);
        QCOMPARE(p.chargeAtTheDayEnd().documents, 1);
        QCOMPARE(Money::fromVariant(d.scalar("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {shop::kDebtorId})), expected);
    }

    // A script whose parts are finer than a cent, charged at the day end,
    // is claimed as it was charged: the till's list, the claim window's
    // list, the claim files (each line's price to the cent, the claim and
    // the file their sums) and the remittance's claim, keyed or read from
    // the society's file. The award of the whole claim is accepted and
    // leaves the society owing nothing in every balance window, the patient
    // nothing unpaid, and nothing claimed or due on the script. Script 7's
    // parts are 18.055 and 7.205 (the medical aid pays it all), or 92.005
    // and 120.005 (beside the patient's 23.00 and 30.00).
    void aPartFinerThanACentIsClaimedAndPaidAsCharged_data()
    {
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("setup");      // statements, ';' between
        QTest::addColumn<QString>("charged");    // and claimed
        QTest::addColumn<QString>("fileLines");  // the claim file's line amounts in cents
        QTest::addColumn<QString>("fileTotal");
        const QString alone = QStringLiteral(
            "UPDATE SCRIPT SET SHORTFALL = 0, SELLINGPRICE = 18.055 WHERE SCRIPTLINENO = 1;"
            "UPDATE SCRIPT SET SHORTFALL = 0, SELLINGPRICE = 7.205 WHERE SCRIPTLINENO = 2");
        const QString shared = QStringLiteral("UPDATE SCRIPT SET SELLINGPRICE = SELLINGPRICE + 0.005");
        for (const bool imported : {false, true}) {
            const char* how = imported ? "imported" : "keyed";
            QTest::addRow("the medical aid's alone, %s", how) << imported << alone << "25.27" << "1806 721" << "2527";
            QTest::addRow("shared with the patient, %s", how) << imported << shared << "212.02" << "11501 15001" << "26502";
        }
    }
    void aPartFinerThanACentIsClaimedAndPaidAsCharged()
    {
        QFETCH(bool, imported);
        QFETCH(QString, setup);
        QFETCH(QString, charged);
        QFETCH(QString, fileLines);
        QFETCH(QString, fileTotal);
        Pharmacy p;
        p.agedAtTheMonthsStart();
        DbConnection& d = p.db();
        p.run(setup);
        const Money owed = *Money::parse(charged);

        const QList<pharmacy::DueScript> listed = pharmacy::dueScripts(d, pharmacy::ScriptMoney::MedicalAid);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().amount, owed);
        QCOMPARE(p.chargeAtTheDayEnd().documents, 1);
        QCOMPARE(test::balanceWindows(d, "A100"), test::everyWindowShowing(qPrintable(charged)));
        QVERIFY(pharmacy::dueScripts(d, pharmacy::ScriptMoney::MedicalAid).isEmpty());

        // The claim window lists what was charged; the claim files claim it.
        QCOMPARE(p.claimWindowInvoiced(), owed);
        const pharmacy::ClaimRunResult claim = p.exportClaims();
        QCOMPARE(claim.outcome, pharmacy::ClaimRunResult::Outcome::Exported);
        QCOMPARE(Pharmacy::claimedCents(claim.detailFile, "LNE", 59, 14), fileLines);
        QCOMPARE(Pharmacy::claimedCents(claim.headerFile, "CLM", 80, 17), fileTotal);
        QCOMPARE(Pharmacy::claimedCents(claim.headerFile, "HTL", 3, 17), fileTotal);
        QCOMPARE(Pharmacy::claimedCents(claim.detailFile, "DTL", 3, 17), fileTotal);

        // The remittance window's claim of the script: what was charged.
        pharmacy::RemittanceCapture capture;
        pharmacy::RemittanceEntry entry;
        if (imported) {
            d.execute("UPDATE MEDICALAIDSOCIETIES SET EDIFILETYPE = 'CSV', SCRIPTCOLNO = 1, AWARDCOLNO = 3");
            const QString day = shop::kShopDay.toString(QStringLiteral("dd/MM/yyyy"));
            p.env->writeFile(QStringLiteral("remit.csv"),
                             QStringLiteral("CIMAS remittance\n%1,7,Amoxil 250,%2\nScript total,,,%2\n").arg(day, charged).toLatin1());
            pharmacy::ImportRemittance(d, capture, entry, p.env->file(QStringLiteral("remit.csv")), QStringLiteral("1"));
        } else {
            entry.scriptNo = QStringLiteral("7");
            QVERIFY(capture.loadScriptClaim(d, entry));
            QCOMPARE(entry.claimed, charged);
            QCOMPARE(entry.awarded, charged);  // the whole claim proposed
            QCOMPARE(capture.enterClaimLine(entry), pharmacy::RemittanceCapture::EnterResult::Entered);
        }
        QCOMPARE(capture.lines().size(), 1);
        QCOMPARE(capture.lines().first().claimed, owed);
        QCOMPARE(capture.lines().first().awarded, owed);
        const pharmacy::RemittanceSaveResult paid = p.remitLines(capture.lines());
        QVERIFY2(paid.status == pharmacy::RemittanceSaveStatus::Saved, qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));

        QCOMPARE(test::balanceWindows(d, "A100"), test::everyWindowShowing("0.00"));
        QCOMPARE(pharmacy::lookUpScriptClaim(d, 7)->claimed, Money());
        QCOMPARE(Money::fromVariant(d.scalar("SELECT UNPAIDSCRIPTS FROM PATIENTDEPENDENTS WHERE MEMBERCODE = 10 AND DEPENDENTID = 0")), Money());
        QCOMPARE(Money::fromVariant(d.scalar("SELECT SUM(MEDAIDAWARD) FROM SCRIPT WHERE SCRIPTNO = 7")), owed);
        QCOMPARE(Money::fromVariant(d.scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?",
                                             {int(shop::GlDebtors)})),
                 Money());
        QCOMPARE(p.unbalancedDocuments(), QStringList());
    }

    // A line with no part on file, not dispensed, or whose shortfall is
    // above its price: the till's list, the till's sale or the day end's
    // charge, the claim window, the claim files and the remittance read its
    // part alike, so what is charged is what is claimed and paying the claim
    // in full leaves the society owing nothing. Without its shortfall on
    // file, or not dispensed, a line has no part on either side (no one was
    // charged for it); a shortfall above the price leaves the medical aid a
    // part below 0 that comes off the script's other line, so the patient
    // and the medical aid together pay the script's price (265.00); a script
    // whose medical aid's parts come to 0 or less owes the society nothing.
    // Script 7's lines are 115.00 (the patient 23.00) and 150.00.
    void aLinesPartIsListedChargedAndClaimedAlike_data()
    {
        QTest::addColumn<bool>("atTheDayEnd");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("patientListed");  // "" when not listed
        QTest::addColumn<QString>("listed");         // the medical aid's, "" when not listed
        QTest::addColumn<QString>("charged");        // the lines on the society's account
        QTest::addColumn<QString>("fileLines");      // the claim file's line amounts in cents
        QTest::addColumn<QString>("claimed");        // the remittance's claim
        struct Case {
            const char* name;
            const char* setup;
            const char* patient;
            const char* listed;
            const char* charged;
            const char* fileLines;
            const char* claimed;
        };
        const Case cases[] = {
            {"no shortfall on file", "UPDATE SCRIPT SET SHORTFALL = NULL WHERE SCRIPTLINENO = 2", "23.00", "92.00", "92.00", "11500", "92.00"},
            {"a shortfall above the price", "UPDATE SCRIPT SET SHORTFALL = 160 WHERE SCRIPTLINENO = 2", "183.00", "82.00", "92.00 -10.00",
             "11500 15000", "82.00"},
            {"not dispensed", "UPDATE SCRIPT SET DISP_FLAG = 'ND' WHERE SCRIPTLINENO = 2", "23.00", "92.00", "92.00", "11500", "92.00"},
            {"every shortfall above its price", "UPDATE SCRIPT SET SHORTFALL = SELLINGPRICE + 10", "285.00", "", "", "", "0.00"},
        };
        for (const bool dayEnd : {true, false})
            for (const Case& c : cases)
                QTest::addRow("%s, %s", c.name, dayEnd ? "charged at the day end" : "sold at the till")
                    << dayEnd << c.setup << c.patient << c.listed << c.charged << c.fileLines << c.claimed;
    }
    void aLinesPartIsListedChargedAndClaimedAlike()
    {
        QFETCH(bool, atTheDayEnd);
        QFETCH(QString, setup);
        QFETCH(QString, patientListed);
        QFETCH(QString, listed);
        QFETCH(QString, charged);
        QFETCH(QString, fileLines);
        QFETCH(QString, claimed);
        Pharmacy p;
        p.agedAtTheMonthsStart();
        DbConnection& d = p.db();
        p.run(setup);
        QCOMPARE(p.listed(pharmacy::ScriptMoney::Shortfall), patientListed);
        QCOMPARE(p.listed(pharmacy::ScriptMoney::MedicalAid), listed);

        if (atTheDayEnd) {
            QCOMPARE(p.chargeAtTheDayEnd().documents, listed.isEmpty() ? 0 : 1);
        } else if (!listed.isEmpty()) {
            const SaveResult sold = p.sell(pharmacy::ScriptMoney::MedicalAid);
            QVERIFY2(sold.outcome == SaveOutcome::SaleSaved, qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));
        }
        QCOMPARE(p.chargedLines().join(QLatin1Char(' ')), charged);
        const QString owed = listed.isEmpty() ? QStringLiteral("0.00") : listed;
        QCOMPARE(test::balanceWindows(d, "A100"), test::everyWindowShowing(qPrintable(owed)));
        QVERIFY(pharmacy::dueScripts(d, pharmacy::ScriptMoney::MedicalAid).isEmpty());
        QCOMPARE(p.claimWindowInvoiced(), *Money::parse(owed));

        // The claim files claim the lines charged, each at its price.
        const pharmacy::ClaimRunResult claim = p.exportClaims();
        if (listed.isEmpty()) {
            QCOMPARE(claim.outcome, pharmacy::ClaimRunResult::Outcome::NothingSelected);
        } else {
            QCOMPARE(claim.outcome, pharmacy::ClaimRunResult::Outcome::Exported);
            QCOMPARE(Pharmacy::claimedCents(claim.detailFile, "LNE", 59, 14), fileLines);
        }

        // The remittance claims what was charged; awarded in full, the
        // society owes nothing.
        pharmacy::RemittanceCapture capture;
        pharmacy::RemittanceEntry entry;
        entry.scriptNo = QStringLiteral("7");
        QVERIFY(capture.loadScriptClaim(d, entry));
        QCOMPARE(entry.claimed, claimed);
        if (listed.isEmpty()) return;
        QCOMPARE(capture.enterClaimLine(entry), pharmacy::RemittanceCapture::EnterResult::Entered);
        const pharmacy::RemittanceSaveResult paid = p.remitLines(capture.lines());
        QVERIFY2(paid.status == pharmacy::RemittanceSaveStatus::Saved, qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));
        QCOMPARE(test::balanceWindows(d, "A100"), test::everyWindowShowing("0.00"));
        QCOMPARE(pharmacy::lookUpScriptClaim(d, 7)->claimed, Money());
        QCOMPARE(Money::fromVariant(d.scalar("SELECT UNPAIDSCRIPTS FROM PATIENTDEPENDENTS WHERE MEMBERCODE = 10 AND DEPENDENTID = 0")), Money());
        QCOMPARE(p.unbalancedDocuments(), QStringList());
    }

    // A line's two parts add up to its price to the cent: the patient's part
    // is the shortfall to the cent and the medical aid's the price less that,
    // so a shortfall ending in half a cent never rounds both up. The till's
    // lists, the sale of the patient's part, the day end's charge of the
    // medical aid's and the remittance's claim all read them so. Script 7
    // is one line here; a part of 0 or less is not listed, sold or charged.
    void aLinesTwoPartsAddUpToItsPrice_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("shortfall");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("medicalAid");
        QTest::newRow("a shortfall of half a cent") << "10.00" << "0.005" << "0.01" << "9.99";
        QTest::newRow("18.055 of 100.00") << "100.00" << "18.055" << "18.06" << "81.94";
        QTest::newRow("7.205 of 50.00") << "50.00" << "7.205" << "7.21" << "42.79";
        QTest::newRow("a price ending in half a cent too") << "10.005" << "0.005" << "0.01" << "10.00";
        QTest::newRow("a shortfall of less half a cent") << "10.00" << "-0.005" << "-0.01" << "10.01";
        QTest::newRow("a price and a shortfall below 0 in half cents") << "10.005" << "-0.005" << "-0.01" << "10.02";
        QTest::newRow("a shortfall half a cent above the price") << "25.00" << "25.005" << "25.01" << "-0.01";
    }
    void aLinesTwoPartsAddUpToItsPrice()
    {
        QFETCH(QString, price);
        QFETCH(QString, shortfall);
        QFETCH(QString, patient);
        QFETCH(QString, medicalAid);
        const Money patientsPart = *Money::parse(patient);
        const Money medicalAidPart = *Money::parse(medicalAid);
        QCOMPARE(pharmacy::linePart(pharmacy::ScriptMoney::Shortfall, *Money::parse(price), *Money::parse(shortfall)), patientsPart);
        QCOMPARE(pharmacy::linePart(pharmacy::ScriptMoney::MedicalAid, *Money::parse(price), *Money::parse(shortfall)), medicalAidPart);
        QCOMPARE(patientsPart + medicalAidPart, pharmacy::linePrice(*Money::parse(price)));

        Pharmacy p;
        DbConnection& d = p.db();
        d.execute("DELETE FROM SCRIPT WHERE SCRIPTLINENO = 2");
        d.execute("UPDATE SCRIPT SET SELLINGPRICE = ?, SHORTFALL = ?", {price, shortfall});
        const auto listedAs = [](Money part) { return part > Money() ? part.toString(2) : QString(); };
        QCOMPARE(p.listed(pharmacy::ScriptMoney::Shortfall), listedAs(patientsPart));
        QCOMPARE(p.listed(pharmacy::ScriptMoney::MedicalAid), listedAs(medicalAidPart));
        pharmacy::RemittanceCapture capture;
        pharmacy::RemittanceEntry entry;
        entry.scriptNo = QStringLiteral("7");
        QVERIFY(capture.loadScriptClaim(d, entry));
        QCOMPARE(entry.claimed, fmt::money(medicalAidPart > Money() ? medicalAidPart : Money()));

        if (patientsPart > Money()) {
            const SaveResult sold = p.sell(pharmacy::ScriptMoney::Shortfall);
            QVERIFY2(sold.outcome == SaveOutcome::SaleSaved, qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));
            QCOMPARE(Money::fromVariant(d.scalar("SELECT SUM(LINETOTAL) FROM TRANSACTIONS WHERE TRANSNO = ?", {sold.sale->transNo})),
                     patientsPart);
        }
        QCOMPARE(p.chargeAtTheDayEnd().documents, medicalAidPart > Money() ? 1 : 0);
        QCOMPARE(p.chargedLines(), medicalAidPart > Money() ? QStringList{medicalAidPart.toString(2)} : QStringList());
        if (patientsPart > Money() && medicalAidPart > Money())
            QCOMPARE(Money::fromVariant(d.scalar("SELECT SUM(LINETOTAL) FROM TRANSACTIONS")), pharmacy::linePrice(*Money::parse(price)));
    }

    // The medical aid's part sold at the till goes on the society's debtor
    // account whether or not that account has a balance row yet (an account
    // from an import or the dispensing side): the sale's save makes the row
    // as it charges the account and raises the balance once. Only a society
    // without a debtor account, or the automatic pick switched off, leaves
    // the part to come in with no account.
    void aSocietyAccountWithoutABalanceRowIsSoldOnIt_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("autoPick");
        QTest::addColumn<bool>("onTheAccount");
        QTest::newRow("an account with its balance row") << "" << true << true;
        QTest::newRow("an account without a balance row yet") << "DELETE FROM DEBTOR_BALS" << true << true;
        QTest::newRow("a society whose account is not on file") << "UPDATE MEDICALAIDSOCIETIES SET ACCOUNTID = 99" << true << false;
        QTest::newRow("the automatic pick off") << "" << false << false;
    }
    void aSocietyAccountWithoutABalanceRowIsSoldOnIt()
    {
        QFETCH(QString, setup);
        QFETCH(bool, autoPick);
        QFETCH(bool, onTheAccount);
        Pharmacy p;
        p.agedAtTheMonthsStart();
        DbConnection& d = p.db();
        if (!setup.isEmpty()) d.execute(setup);
        const int rowsBefore = d.scalar("SELECT COUNT(*) FROM DEBTOR_BALS").toInt();
        if (!onTheAccount) {
            pharmacy::ScriptLoadOptions o;
            o.kind = pharmacy::ScriptMoney::MedicalAid;
            o.autoPickMedAidAccount = autoPick;
            QCOMPARE(pharmacy::LoadChosenScripts(d, p.screen, {7}, o), pharmacy::LoadOutcome::Finished);
            QCOMPARE(p.screen.state().party.accountNo, QString());
            QCOMPARE(p.screen.state().party.accountId, 0);
            QCOMPARE(p.screen.lineCount(), 2);
            QCOMPARE(d.scalar("SELECT COUNT(*) FROM DEBTOR_BALS").toInt(), rowsBefore);
            return;
        }
        const SaveResult sold = p.sell(pharmacy::ScriptMoney::MedicalAid);
        QVERIFY2(sold.outcome == SaveOutcome::SaleSaved, qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));
        QCOMPARE(d.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?", {sold.sale->transNo, shop::kDebtorId}).toInt(),
                 2);
        QCOMPARE(d.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND (ACCOUNTID IS NULL OR ACCOUNTID <> ?)",
                          {sold.sale->transNo, shop::kDebtorId})
                     .toInt(),
                 0);
        QCOMPARE(d.scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {shop::kDebtorId}).toInt(), 1);
        QCOMPARE(test::balanceWindows(d, "A100"), test::everyWindowShowing("212.00"));
        QCOMPARE(Money::fromVariant(d.scalar("SELECT SUM(POS_MEDAIDPAID) FROM SCRIPT WHERE SCRIPTNO = 7")), m("212"));
        QCOMPARE(p.unbalancedDocuments(), QStringList());
    }

    // A medicine with no VAT code: its script line is charged (or sold)
    // without VAT taken off and names no code. Both accounting exports
    // still carry it, at 0 % (tax type 2, its price without VAT the price),
    // beside the 15 % line.
    void aLineWithoutAVatCodeReachesTheAccountingExports_data()
    {
        QTest::addColumn<bool>("atTheDayEnd");
        QTest::newRow("charged at the day end") << true;
        QTest::newRow("sold at the till") << false;
    }
    void aLineWithoutAVatCodeReachesTheAccountingExports()
    {
        QFETCH(bool, atTheDayEnd);
        Pharmacy p;
        DbConnection& d = p.db();
        d.execute("UPDATE PRODUCTS SET TAXCODE = NULL, ITEMLINKCODE = 'MET' WHERE PRODUCTCODE = 102");
        d.execute("UPDATE PRODUCTS SET ITEMLINKCODE = 'AMX' WHERE PRODUCTCODE = 101");
        d.execute("UPDATE DEBTORS SET LINKACCOUNTNO = 'CIM' WHERE ACCOUNTID = ?", {shop::kDebtorId});
        if (atTheDayEnd) {
            QCOMPARE(p.chargeAtTheDayEnd().documents, 1);
        } else {
            const SaveResult sold = p.sell(pharmacy::ScriptMoney::MedicalAid);
            QVERIFY2(sold.outcome == SaveOutcome::SaleSaved, qPrintable(p.env->messages().texts().join(QLatin1Char('|'))));
        }
        QCOMPARE(d.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = 102 AND TAXCODE IS NULL").toInt(), 1);
        const QString folder = p.env->folder() + QStringLiteral("/exports");
        QVERIFY(QDir().mkpath(folder));
        const auto detailOf = [&](const QString& file) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) return QStringList{QStringLiteral("no file")};
            QStringList details;
            for (const QByteArray& l : f.readAll().split('\n'))
                if (l.startsWith("Detail")) details << QString::fromLatin1(l.trimmed()).section(QLatin1Char(','), 3, 6);
            details.sort();
            return details;
        };
        const reports::DebtorExportResult lines = reports::ExportLinkedAccountTrans(d, {shop::kShopDay, shop::kShopDay, "8400", folder});
        QCOMPARE(lines.lines, 2);
        QFile linesFile(lines.file);
        QVERIFY(linesFile.open(QIODevice::ReadOnly));
        QStringList amounts;  // amount, tax type, tax
        for (const QByteArray& l : linesFile.readAll().split('\n'))
            if (!l.trimmed().isEmpty()) amounts << QString::fromLatin1(l.trimmed()).section(QLatin1Char(','), 6, 8);
        amounts.sort();
        QCOMPARE(amounts, (QStringList{"120,2,0", "92,1,12.00"}));
        // The documents' export reads documents the first one has not marked.
        d.execute("UPDATE TRANSACTIONTOTALS SET POSTED = 0");
        const auto documents = reports::ExportLinkedDocuments(d, {shop::kShopDay, shop::kShopDay, folder});
        QCOMPARE(detailOf(documents.file), (QStringList{"120,120,,2", "80,92,,1"}));
    }

    // Without a journal setup of its type the charge posts nothing to the
    // ledger (a debit on the society's account alone would leave the
    // document one-sided); the society's balance rises all the same.
    void dayEndChargeWithoutASetupRaisesTheBalanceAlone()
    {
        Pharmacy p;
        p.agedAtTheMonthsStart();
        DbConnection& d = p.db();
        d.execute("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?", {int(shop::AccountSale)});
        QCOMPARE(p.chargeAtTheDayEnd().documents, 1);
        QCOMPARE(test::balanceWindows(d, "A100"), test::everyWindowShowing("212.00"));
        QCOMPARE(p.ledger(), QStringList());
        QCOMPARE(Counters::peek(d, "NEXTJOURNALID"), qint64(1));
    }
};

}  // namespace tst_scriptsales

QM_TEST_GUILESS_MAIN(tst_scriptsales::TstScriptSales)
#include "tst_scriptsales.moc"
