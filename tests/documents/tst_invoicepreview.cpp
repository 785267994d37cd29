// The invoice preview on a database: the list of the newest sales, returns
// and account payments and its bounds, the navigation buttons at the ends of
// the list, re-rating into a chosen tender, the drawing's messages and what
// it leaves for the window, the print dispatch (raw COPY slip to a file
// sink, the forms still missing on this workstation, the fiscal copy's
// number), and the window itself opened by the till's reprint key.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "documents/invoicepreview.h"
#include "documents/receiptprint.h"
#include "documents/reprintslips.h"
#include "documents/ui/frminvoicepreview.h"
#include "documents/ui/module.h"
#include "ledger/ledgerschema.h"
#include "sale/salesscreen.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "userpace.h"
#include "workarea.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <tuple>

Q_DECLARE_METATYPE(qm::documents::NavButtons)
Q_DECLARE_METATYPE(qm::documents::PrintRoute)

using namespace qm;
using namespace qm::documents;

namespace tst_invoicepreview {

// Tender types: 1 Cash (base currency, sale category), 5 ZWL (foreign, rate
// 13), 6 RAND (rate 18), 3 a category that is neither sale, return nor
// payment. Cash and ZWL are listed money tenders.
void seedTypes(DbConnection& db)
{
    db.execute("DELETE FROM TENDERS");
    db.execute("DELETE FROM TRANTYPE");
    db.execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, ISFOREX, ISDEFAULTTENDER) "
               "VALUES (1, 'Cash Sale', 'POS', 1, 'Cash', 1, 0, 1), (5, 'ZWL Sale', 'POS', 1, 'ZWL', 13, 1, 0), "
               "(6, 'Rand Sale', 'POS', 2, 'RAND', 18, 1, 0), (3, 'Stock Move', 'STOCK', 3, 'Move', 1, 0, 0)");
    db.execute("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME) VALUES (1, 'Cash'), (5, 'ZWL')");
    db.execute("DELETE FROM TAXCODES");
    db.execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'VT')");
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (10021, 'Paracetamol 500mg Tablets')");
    db.execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (2, 'tina', 'Tina Till')");
}

// Documents from..to, one line each, of the given tender type; set-based.
void addDocuments(DbConnection& db, int from, int to, int tenderType)
{
    db.execute("WITH RECURSIVE N(X) AS (SELECT CAST(? AS INTEGER) UNION ALL SELECT X + 1 FROM N WHERE X < ?) "
               "INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, TENDER_TYPE, PRODUCTCODE, QUANTITY, SELLINGPRICE, "
               "PACKSIZE, TAXCODE, LINETOTAL, USERID, TILLNO, TIMETRANS, TTIME, ACCOUNTID, AUTHORIZEDBY, BASECURRENCYRATE) "
               "SELECT X, 1, ?, ?, 10021, 2, 3.5, 1, 1, 7, 2, 3, ?, ?, 0, 0, 26 FROM N",
               {from, to, tenderType, tenderType, QDate(2026, 3, 14), QTime(9, 30)});
}

void addTender(DbConnection& db, int transNo, int tenderType, const char* amount, const char* rate, const char* card = "")
{
    db.execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, "
               "EFTTRANSNO, EFTACCOUNTNO, FISCALTRANSREF, USERID, TIMETRANS) VALUES (?, ?, 7, ?, 0, ?, ?, ?, 'FR-9', 2, ?)",
               {transNo, tenderType, QString::fromLatin1(amount), QString::fromLatin1(rate), QString::fromLatin1(card).isEmpty() ? "" : "57",
                QString::fromLatin1(card), QDate(2026, 3, 14)});
}

}  // namespace tst_invoicepreview

using namespace tst_invoicepreview;

class TstInvoicePreview : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;
    DbConnection& db() { return m_env->db(); }
    QString sinkPath() const { return m_env->file("receipt.prn"); }
    QByteArray sink() const
    {
        QFile f(sinkPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::TestEnv>(QList<SchemaModule>{
            reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
            ledger::schemaModule(), debtors::schemaModule(), documents::schemaModule()});
        seedTypes(db());
        g().IsRevMax = false;
        test::setBranchSetting(&BranchSettings::isFiscalPrinter, false);
        test::editSession([&](Session& edited) {
            edited.user.id = 2;
            edited.tillNo = 5;
            edited.printers.is32Columns = edited.printers.is80Columns = edited.printers.graphicTill = false;
            edited.printers.pos = QStringLiteral("file:") + sinkPath();
        });
        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
        test::setBranchSetting(&BranchSettings::getUserForEachPosTrans, false);
        invoicePreviewHooks() = InvoicePreviewHooks();
    }
    void cleanup()
    {
        invoicePreviewHooks() = InvoicePreviewHooks();
        m_env.reset();
    }

    // The list: from NEXTTRANSACTIONNO - 101 on, at most the 100 newest
    // qualifying numbers, newest first; other categories are skipped.
    void listBounds_data()
    {
        QTest::addColumn<int>("next");     // 0: no CONTROLS row
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("oddsElsewhere");  // odd numbers of another category
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("newest");
        QTest::addColumn<qint64>("oldest");
        QTest::newRow("101 in range, 100 kept") << 500 << 399 << 499 << false << qint64(399) << 100 << qint64(499) << qint64(400);
        QTest::newRow("bound below 0") << 60 << 1 << 59 << false << qint64(-41) << 59 << qint64(59) << qint64(1);
        QTest::newRow("no settings row") << 0 << 1 << 5 << false << qint64(0) << 5 << qint64(5) << qint64(1);
        QTest::newRow("other categories skipped") << 500 << 450 << 499 << true << qint64(399) << 25 << qint64(498) << qint64(450);
        QTest::newRow("nothing in range") << 900 << 1 << 5 << false << qint64(799) << 0 << qint64(0) << qint64(0);
    }
    void listBounds()
    {
        QFETCH(int, next);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, oddsElsewhere);
        QFETCH(qint64, bound);
        QFETCH(int, size);
        QFETCH(qint64, newest);
        QFETCH(qint64, oldest);
        if (next == 0) db().execute("DELETE FROM CONTROLS");
        else db().execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = ?", {next});
        addDocuments(db(), from, to, 1);
        if (oddsElsewhere) db().execute("UPDATE TRANSACTIONS SET TENDER_TYPE = 3 WHERE TRANSNO - (TRANSNO / 2) * 2 = 1");
        InvoicePreview p(db());
        p.load();
        QCOMPARE(p.lowerBound(), bound);
        QCOMPARE(p.noInvoices(), size);
        QCOMPARE(p.transNoText, size ? QString::number(newest) : QString());
        if (size) {
            QCOMPARE(p.list().first(), newest);
            QCOMPARE(p.list().last(), oldest);
        }
        QCOMPARE(p.arrayIndex(), 1);
    }

    // What the load reads besides the list: the till's tender names in the
    // order TENDERTYPE sorts on this engine (mixed letter case), whether one
    // allows a discount, the SETUP switches (kept as they were without a
    // SETUP row) and the bound from a counter that holds Null.
    void loadSettings_data()
    {
        QTest::addColumn<bool>("setupRow");
        QTest::addColumn<bool>("discount");
        QTest::addColumn<bool>("nullCounter");
        QTest::newRow("switches on, a discount") << true << true << false;
        QTest::newRow("no discount, counter Null") << true << false << true;
        QTest::newRow("no SETUP row") << false << true << false;
    }
    void loadSettings()
    {
        QFETCH(bool, setupRow);
        QFETCH(bool, discount);
        QFETCH(bool, nullCounter);
        db().execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, MAXDISCOUNT) "
                     "VALUES (11, 'Cheque Sale', 'pos', 1, 'cheque', 1, ?), (12, 'Bond Sale', 'POS', 1, 'bond', 1, 0)",
                     {discount ? 5 : 0});
        db().execute("UPDATE TRANTYPE SET MAXDISCOUNT = 0 WHERE TRANTYPE <> 11");
        db().execute("UPDATE SETUP SET TILLSLIPCOMPRESSED = 1, PRINTTENDEREDAMOUNT = 1, PRINTBRANCHNAME = 1, "
                     "PRICEBASEDONTENDEREXCHANGERATE = 1, PRICEBASEDONFIRSTTENDEREXCHANGERATE = 1");
        if (!setupRow) db().execute("DELETE FROM SETUP");
        db().execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = ?", {nullCounter ? QVariant(QMetaType::fromType<int>()) : QVariant(500)});
        addDocuments(db(), 450, 452, 1);
        QStringList names;
        QSqlQuery q = db().exec("SELECT TENDERTYPE FROM TRANTYPE WHERE MODULE IN ('POS', 'pos') ORDER BY TENDERTYPE");
        while (q.next()) names << q.value(0).toString();
        QCOMPARE(names.size(), 5);

        InvoicePreview p(db());
        p.tillSlipCompressed = p.printTenderedAmount = p.useTenderRate = p.useFirstTenderRate = !setupRow;
        test::setBranchSetting(&BranchSettings::printBranchName, !setupRow);
        p.load();
        QCOMPARE(p.tenderNames(), names);
        QCOMPARE(p.tenderText, names.first());
        QCOMPARE(p.slipSettings().tenderDiscount, discount);
        for (bool on : {p.tillSlipCompressed, p.printTenderedAmount, p.useTenderRate, p.useFirstTenderRate, p.printBranchName,
                        p.slipSettings().printBranchName})
            QVERIFY(on);
        QCOMPARE(p.lowerBound(), nullCounter ? qint64(-101) : qint64(399));
        QCOMPARE(p.list(), (QVector<qint64>{452, 451, 450}));
    }

    // The window's opening reads the first page's document with the list; the
    // drawing that follows uses it while the boxes still name it, and reads
    // afresh once they name another. The plan setting it reads under ends
    // with it, also inside a transaction of the caller's.
    void openingReadsTheFirstPage()
    {
        db().execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 500");
        addDocuments(db(), 450, 452, 1);
        addTender(db(), 452, 1, "7", "1");
        db().execute("UPDATE TRANSACTIONS SET QUANTITY = 3 WHERE TRANSNO = 451");
        const auto pageOf = [&](const QString& number) {
            InvoicePreview p(db());
            p.load();
            p.transNoText = number;
            return p.reRateAndDraw();
        };
        const auto newest = pageOf("452"), older = pageOf("451");
        QVERIFY(newest && older && *newest != *older);
        const QString planMode = test::onPostgres() ? db().scalar("SHOW plan_cache_mode").toString() : QString();
        const auto onePlanRuns = [&] {
            return test::onPostgres() ? db().scalar("SELECT COALESCE(SUM(generic_plans), 0) FROM pg_prepared_statements").toLongLong() : 0;
        };
        for (bool inTransaction : {false, true}) {
            std::optional<Transaction> tx;
            if (inTransaction) tx.emplace(db());
            InvoicePreview p(db());
            const qint64 before = onePlanRuns();
            p.open();
            if (test::onPostgres()) {
                QCOMPARE(db().scalar("SHOW plan_cache_mode").toString(), planMode);
                // (the load and the document's two reads, each on its one plan)
                QCOMPARE(onePlanRuns() - before, inTransaction ? 0 : 3);
            }
            QCOMPARE(p.transNoText, QStringLiteral("452"));
            QCOMPARE(p.reRateAndDraw(), newest);
            p.transNoText = "451";
            QCOMPARE(p.reRateAndDraw(), older);
            if (tx) tx->commit();
        }
        QCOMPARE(db().transactionDepth(), 0);
    }

    // The opening reads the newest numbers only; the older ones are read at
    // the first step back, from the bound and below the newest the load
    // found, so a document written since, or a moved counter, changes
    // nothing.
    void olderNumbersLater()
    {
        db().execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 500");
        addDocuments(db(), 398, 401, 1);
        InvoicePreview p(db());
        p.load();
        QCOMPARE(p.transNoText, QStringLiteral("401"));
        QCOMPARE(p.buttons(), (NavButtons{true, true, false, false}));
        db().execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 400");
        addDocuments(db(), 402, 402, 1);
        QVERIFY(p.prev());
        QCOMPARE(p.transNoText, QStringLiteral("400"));
        QCOMPARE(p.list(), (QVector<qint64>{401, 400, 399}));
        QVERIFY(p.first());
        QCOMPARE(p.transNoText, QStringLiteral("399"));
        QCOMPARE(p.buttons(), (NavButtons{false, false, true, true}));
    }

    // A preview not loaded (or whose load failed) has no list to step
    // through: the steps do nothing.
    void stepsWithoutALoad()
    {
        addDocuments(db(), 398, 401, 1);
        InvoicePreview p(db());
        QVERIFY(!p.first());
        QVERIFY(!p.prev());
        QVERIFY(p.list().isEmpty());
        QVERIFY(!p.anyInvoices());
    }

    // Prev and First off at the oldest slot, Next and Last at the newest.
    void navButtons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<NavButtons>("buttons");
        QTest::newRow("empty list") << 1 << 0 << NavButtons{false, false, false, false};
        QTest::newRow("one document") << 1 << 1 << NavButtons{false, false, false, false};
        QTest::newRow("newest of three") << 1 << 3 << NavButtons{true, true, false, false};
        QTest::newRow("middle of three") << 2 << 3 << NavButtons{true, true, true, true};
        QTest::newRow("oldest of three") << 3 << 3 << NavButtons{false, false, true, true};
    }
    void navButtons()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(NavButtons, buttons);
        QCOMPARE(documents::navButtons(index, count), buttons);
    }

    // Walking the list never reads past its ends; Prev adopts the tender of
    // the older document and re-rates.
    void walkTheList()
    {
        db().execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 104");
        db().execute("UPDATE SETUP SET PRICEBASEDONFIRSTTENDEREXCHANGERATE = 1");
        addDocuments(db(), 101, 101, 5);
        addTender(db(), 101, 5, "100", "12.5");
        addDocuments(db(), 102, 103, 1);
        InvoicePreview p(db());
        p.load();
        QCOMPARE(p.list(), (QVector<qint64>{103, 102, 101}));
        QVERIFY(!p.next());
        QVERIFY(p.prev());
        QCOMPARE(p.transNoText, QStringLiteral("102"));
        QCOMPARE(p.tenderText, QStringLiteral("Cash"));
        QVERIFY(p.prev());
        QCOMPARE(p.transNoText, QStringLiteral("101"));
        QCOMPARE(p.tenderText, QStringLiteral("ZWL"));
        QCOMPARE(p.tenderRate(), Rate(25) / 2);
        QVERIFY(!p.prev());
        QCOMPARE(p.arrayIndex(), 3);
        QVERIFY(p.last());
        QCOMPARE(p.transNoText, QStringLiteral("103"));
        QVERIFY(p.first());
        QCOMPARE(p.transNoText, QStringLiteral("101"));
    }

    // The rate a chosen tender gives for a document paid in ZWL at 12.5
    // (ZWL's rate now 13; the first line's base-currency rate 26, a later
    // line's 30, written before it), by the re-rating alone and by the one
    // that comes with the drawing's read. Number 800 has a tender row at 11
    // but no lines.
    void reRating_data()
    {
        QTest::addColumn<bool>("useFirst");
        QTest::addColumn<bool>("useTender");
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("rate");
        QTest::newRow("neither setting") << false << false << "ZWL" << "700" << "1";
        QTest::newRow("first rate, paid in it, any case") << true << false << "zwl" << "700" << "12.5";
        QTest::newRow("first rate, not paid in it") << true << false << "RAND" << "700" << "18";
        QTest::newRow("tender rate, paid in it: the first line's") << false << true << "ZWL" << "700" << "26";
        QTest::newRow("tender rate, not paid in it") << false << true << "RAND" << "700" << "1";
        QTest::newRow("both: first wins") << true << true << "ZWL" << "700" << "12.5";
        QTest::newRow("a pattern is no name") << true << false << "Z%" << "700" << "1";
        QTest::newRow("a quote is no trouble") << true << false << "Z'WL" << "700" << "1";
        QTest::newRow("empty: rate unchanged") << true << false << "" << "700" << "7";
        QTest::newRow("no lines, paid in it") << true << false << "ZWL" << "800" << "11";
        QTest::newRow("no lines, tender rate: no line's rate") << false << true << "ZWL" << "800" << "1";
    }
    void reRating()
    {
        QFETCH(bool, useFirst);
        QFETCH(bool, useTender);
        QFETCH(QString, tender);
        QFETCH(QString, number);
        QFETCH(QString, rate);
        addDocuments(db(), 700, 700, 5);
        db().execute("UPDATE TRANSACTIONS SET TRANSLINENO = 2, BASECURRENCYRATE = 30 WHERE TRANSNO = 700");
        addDocuments(db(), 700, 700, 5);
        addTender(db(), 700, 5, "100", "12.5");
        addTender(db(), 800, 5, "100", "11");
        db().execute("UPDATE SETUP SET PRICEBASEDONFIRSTTENDEREXCHANGERATE = ?, PRICEBASEDONTENDEREXCHANGERATE = ?",
                     {int(useFirst), int(useTender)});
        for (bool withDrawing : {false, true}) {
            InvoicePreview p(db());
            p.load();
            p.setTenderRate(Rate(7));
            p.transNoText = number;
            p.tenderText = tender;
            if (withDrawing) {
                QCOMPARE(p.reRateAndDraw().has_value(), number == "700");
            } else {
                p.reRate();
                const bool forex = tender.compare("ZWL", Qt::CaseInsensitive) == 0 || tender == "RAND";
                QCOMPARE(p.IsForexTender(), forex);
            }
            QCOMPARE(p.tenderRate(), *Rate::parse(rate));
        }
    }

    // Every number a document may carry is read, the highest ones too, and
    // rounded half to even; re-rating and drawing on one throw nothing.
    void numbersUpToTheLimit_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<qint64>("read");
        QTest::newRow("one") << "1" << qint64(1);
        QTest::newRow("a half, to even") << "2.5" << qint64(2);
        QTest::newRow("nine hundred and fifty million") << "950000000" << qint64(950000000);
        QTest::newRow("the limit") << "999999999" << qint64(999999999);
        QTest::newRow("a half below the limit, to even") << "999999998.5" << qint64(999999998);
    }
    void numbersUpToTheLimit()
    {
        QFETCH(QString, number);
        QFETCH(qint64, read);
        QCOMPARE(parseTransNo(number), std::optional<qint64>(read));
        InvoicePreview p(db());
        p.load();
        p.transNoText = number;
        p.tenderText = QStringLiteral("ZWL");
        p.reRate();
        (void)p.reRateAndDraw();
    }

    // A number that is no number, or one beyond a document's number (a
    // scan), leaves the rate at 1 without a box, whatever the tender; the
    // drawing says what is wrong with it once, in words, and throws
    // nothing.
    void reRatingABadNumber_data()
    {
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("said");
        const QString invalid = "Invalid Transaction Number", beyond = "Trans No must not be above 999,999,999";
        QTest::newRow("known tender, no number") << "ZWL" << "abc" << invalid;
        QTest::newRow("known tender, too big") << "ZWL" << "99999999999" << beyond;
        QTest::newRow("known tender, a scan") << "ZWL" << "2000000000268" << beyond;
        QTest::newRow("known tender, over-long") << "ZWL" << "99999999999999999999999" << beyond;
        QTest::newRow("unknown tender, no number") << "EURO" << "abc" << invalid;
        QTest::newRow("unknown tender, too big") << "EURO" << "99999999999" << beyond;
    }
    void reRatingABadNumber()
    {
        QFETCH(QString, tender);
        QFETCH(QString, number);
        QFETCH(QString, said);
        db().execute("UPDATE SETUP SET PRICEBASEDONFIRSTTENDEREXCHANGERATE = 1");
        InvoicePreview p(db());
        p.load();
        p.setTenderRate(Rate(7));
        p.transNoText = number;
        p.tenderText = tender;
        p.reRate();
        QCOMPARE(p.tenderRate(), Rate(1));
        QVERIFY(m_env->messages().boxes.isEmpty());
        QCOMPARE(parseTransNo(number), std::optional<qint64>());
        QCOMPARE(transNoRefusal(number), said);

        // Re-rated for a drawing: the drawing's one box, in words.
        p.setTenderRate(Rate(7));
        QVERIFY(!p.reRateAndDraw());
        QCOMPARE(m_env->messages().texts(), QStringList{said});
        QCOMPARE(p.tenderRate(), Rate(1));
    }

    // The head of a stored document read back in one statement: its type and
    // its tender's type, whether each is a money tender, the people named
    // and the debtor, whichever of them has no row.
    void documentHead_data()
    {
        QTest::addColumn<int>("tranType");
        QTest::addColumn<int>("tenderType");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("authorizedBy");
        QTest::addColumn<int>("accountId");
        // found|description|type's tender|tender name|type money|tender money|operator|authoriser|debtor's account
        QTest::addColumn<QString>("head");
        QTest::newRow("authoriser and debtor") << 5 << 5 << 2 << 3 << 41 << "1|ZWL Sale|ZWL|ZWL|1|1|Tina Till|Sam Super|AC1001";
        QTest::newRow("authoriser 0 names nobody, though a user 0 exists") << 5 << 5 << 2 << 0 << 0 << "1|ZWL Sale|ZWL|ZWL|1|1|Tina Till||-";
        QTest::newRow("debtor gone, people gone") << 5 << 5 << 9 << 8 << 42 << "1|ZWL Sale|ZWL|ZWL|1|1|||-";
        QTest::newRow("type and tender apart") << 6 << 1 << 2 << 0 << 0 << "1|Rand Sale|RAND|Cash|0|1|Tina Till||-";
        QTest::newRow("tender's type gone, still listed") << 1 << 7 << 2 << 0 << 0 << "1|Cash Sale|Cash||1|1|Tina Till||-";
        QTest::newRow("tender's type gone, not listed") << 1 << 8 << 2 << 0 << 0 << "1|Cash Sale|Cash||1|0|Tina Till||-";
        QTest::newRow("neither type has a row") << 99 << 98 << 2 << 3 << 41 << "0||||0|0|Tina Till|Sam Super|AC1001";
    }
    void documentHead()
    {
        QFETCH(int, tranType);
        QFETCH(int, tenderType);
        QFETCH(int, userId);
        QFETCH(int, authorizedBy);
        QFETCH(int, accountId);
        QFETCH(QString, head);
        db().execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (3, 'sam', 'Sam Super'), (0, 'none', 'Nobody')");
        db().execute("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME) VALUES (7, 'Old card')");
        db().execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, TITLE, SURNAME, STREET, AREA, CITY) "
                     "VALUES (41, 'AC1001', 'Mr', 'Moyo', '1 Main', 'Avondale', 'Harare')");
        addDocuments(db(), 700, 700, 5);
        db().execute("UPDATE TRANSACTIONS SET TRANTYPE = ?, TENDER_TYPE = ?, USERID = ?, AUTHORIZEDBY = ?, ACCOUNTID = ?",
                     {tranType, tenderType, userId, authorizedBy, accountId});
        const auto d = loadReprintDocument(db(), 700);
        QVERIFY(d);
        const QString got = QStringList{QString::number(d->typeFound), d->description, d->typeTenderName, d->tenderName,
                                        QString::number(d->tranTypeIsMoney), QString::number(d->tenderTypeIsMoney), d->operatorName,
                                        d->authoriserName, d->debtor ? d->debtor->accountNo : QStringLiteral("-")}
                                .join(QLatin1Char('|'));
        QCOMPARE(got, head);
        if (d->debtor) QCOMPARE(d->debtor->city, QStringLiteral("Harare"));
    }

    // A copy shows the discount the sale stored (its percent, and the amount
    // that percent gave on the total), not one worked out again from the
    // lines' rounded discounts: 10 % of 8.41 is 0.84, while the lines'
    // discounts 0.425 and 0.416 round to 0.43 and 0.42. Without a tender
    // record only the lines' discounts are left to show.
    void copyShowsStoredDiscount_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("tenderRow");
        QTest::addColumn<QStringList>("expected");
        const QStringList stored{"Discount @ 10.00 %", "Discount:" + QString(27, ' ') + "0.84", "Net Total:" + QString(26, ' ') + "7.57"};
        const QStringList stored32{"Discount @ 10.00 %", "Discount:" + QString(19, ' ') + "0.84", "Net Total:" + QString(18, ' ') + "7.57"};
        QTest::newRow("page 40") << 0 << true << stored;
        QTest::newRow("page 32") << 1 << true << stored32;
        QTest::newRow("slip 40") << 2 << true << stored;
        QTest::newRow("slip 32") << 3 << true << stored32;
        QTest::newRow("slip 40, no tender record")
            << 2 << false << QStringList{"Discount @ 10.11 %", "Discount:" + QString(27, ' ') + "0.85", "Net Total:" + QString(26, ' ') + "7.56"};
    }
    void copyShowsStoredDiscount()
    {
        QFETCH(int, form);
        QFETCH(bool, tenderRow);
        QFETCH(QStringList, expected);
        for (const auto& [line, price, discount] : {std::tuple{1, "4.25", "0.425"}, std::tuple{2, "4.16", "0.416"}})
            db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, TENDER_TYPE, PRODUCTCODE, QUANTITY, SELLINGPRICE, "
                         "PACKSIZE, TAXCODE, LINETOTAL, DISCOUNTAMOUNT, USERID, TILLNO, TIMETRANS, TTIME, ACCOUNTID, AUTHORIZEDBY, "
                         "BASECURRENCYRATE) VALUES (710, ?, 1, 1, 10021, 1, ?, 1, 1, ?, ?, 2, 3, ?, ?, 0, 0, 1)",
                         {line, price, price, discount, QDate(2026, 3, 14), QTime(9, 30)});
        if (tenderRow)
            db().execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL, DISCOUNTFACTOR, DISCOUNT, AMOUNTTENDERED, "
                         "CHANGEAMOUNT, TENDEREXCHANGE, USERID, TIMETRANS) VALUES (710, 1, 8.41, 10, 0.84, 10, 2.43, 1, 2, ?)",
                         {QDate(2026, 3, 14)});
        const auto d = loadReprintDocument(db(), 710);
        QVERIFY(d);
        using Writer = ReprintResult (*)(const ReprintDocument&, const SlipSettings&, const ReprintOptions&, Rate);
        const Writer writers[] = {&PreviewInvoice, &PreviewInvoice_32Cols, &WriteReprintINV, &WriteReprintINV_32Cols};
        const ReprintResult r = writers[form](*d, SlipSettings(), ReprintOptions(), Rate(1));
        QVERIFY(!r.error);
        const QStringList discountLines = r.lines.filter(QRegularExpression(QStringLiteral("^(Discount|Net Total)")));
        QCOMPARE(discountLines, expected);
        QCOMPARE(r.sums.total, *Money::parse(QStringLiteral("8.41")));
    }

    // A click into the page draws the document in hand again; Prev reads the
    // older document once for its tender and its drawing. Any other drawing
    // reads it again, and so does a click once the number box names another.
    void documentInHand()
    {
        addDocuments(db(), 700, 701, 5);
        db().execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 702");
        InvoicePreview p(db());
        p.load();
        p.transNoText = QStringLiteral("701");
        const auto page = p.drawPage();
        QVERIFY(page);
        db().execute("DELETE FROM TRANSACTIONS WHERE TRANSNO = 701");
        QCOMPARE(p.redrawPage(), page);
        QVERIFY(m_env->messages().boxes.isEmpty());
        QVERIFY(!p.drawPage());
        QCOMPARE(m_env->messages().boxes.value(0).text, QStringLiteral("Transaction not found"));

        QVERIFY(p.prev());
        QCOMPARE(p.transNoText, QStringLiteral("700"));
        db().execute("DELETE FROM TRANSACTIONS WHERE TRANSNO = 700");
        const auto older = p.drawPage();
        QVERIFY(older && older->contains(QStringLiteral("Trans No : 700")));
        p.transNoText = QStringLiteral("701");
        QVERIFY(!p.redrawPage());
        QCOMPARE(m_env->messages().boxes.size(), 2);
    }

    // The drawing's messages, and what a drawing leaves for the window.
    void drawing_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("box");
        QTest::newRow("not a number") << "abc" << "Invalid Transaction Number/Invoice Preview Error";
        QTest::newRow("not found") << "699" << "Transaction not found/Reprint Error";
        QTest::newRow("type gone") << "701" << "Tender Type Not Found/Invoice Preview Error";
        QTest::newRow("a half goes to the even number") << "700.5" << "";
    }
    void drawing()
    {
        QFETCH(QString, number);
        QFETCH(QString, box);
        addDocuments(db(), 700, 700, 5);
        addTender(db(), 700, 5, "100", "12.5");
        addDocuments(db(), 701, 701, 5);
        db().execute("UPDATE TRANSACTIONS SET TRANTYPE = 99 WHERE TRANSNO = 701");
        InvoicePreview p(db());
        p.load();
        p.tenderText = QStringLiteral("Cash");
        p.transNoText = number;
        p.tranType = 42;
        const auto page = p.drawPage();
        const QList<Message> boxes = m_env->messages().boxes;
        QCOMPARE(boxes.isEmpty() ? QString() : boxes.first().text + '/' + boxes.first().title, box);
        QCOMPARE(page.has_value(), box.isEmpty());
        if (page) {
            QVERIFY(page->contains(QStringLiteral("Trans No : 700")));
            QCOMPARE(p.tenderText, QStringLiteral("ZWL"));
            QCOMPARE(p.qrCode, QStringLiteral("FR-9"));
            QCOMPARE(p.tranType, 5);
            QCOMPARE(p.sums.total, Money(7));
        } else if (number == "701") {
            QCOMPARE(p.tranType, 0);
        }
    }

    void printPlans_data()
    {
        QTest::addColumn<int>("switches");  // 80 col, fiscal, 32 col, fiscal device
        QTest::addColumn<QString>("qr");
        QTest::addColumn<PrintRoute>("route");
        QTest::addColumn<bool>("reRate");
        QTest::addColumn<bool>("requestQr");
        QTest::newRow("report wins over fiscal") << 0b1100 << "" << PrintRoute::Report << false << false;
        QTest::newRow("fiscal") << 0b0101 << "FR" << PrintRoute::Fiscal << true << false;
        QTest::newRow("32 columns") << 0b0011 << "FR" << PrintRoute::Slip32 << true << false;
        QTest::newRow("40 columns with QR") << 0b0001 << "FR" << PrintRoute::Slip40 << true << true;
        QTest::newRow("40 columns, blank reference") << 0b0001 << "  " << PrintRoute::Slip40 << true << false;
    }
    void printPlans()
    {
        QFETCH(int, switches);
        QFETCH(QString, qr);
        QFETCH(PrintRoute, route);
        QFETCH(bool, reRate);
        QFETCH(bool, requestQr);
        const PrintPlan plan = planPrint(switches & 8, switches & 4, switches & 2, switches & 1, qr);
        QCOMPARE(plan.route, route);
        QCOMPARE(plan.reRate, reRate);
        QCOMPARE(plan.requestQr, requestQr);
    }

    // The 40-column COPY slip goes to the receipt printer as one raw job:
    // a line end, the slip file's lines each with CR LF, the paper cut.
    void printRawCopy()
    {
        addDocuments(db(), 700, 700, 1);
        addTender(db(), 700, 1, "7", "1", "4242424242424242");
        InvoicePreview p(db());
        p.load();
        p.print();
        QCOMPARE(m_env->messages().texts(), QStringList());
        QFile f(receiptFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        QVERIFY(file.contains("CARD NUMBER: ************4242\r\n"));
        QCOMPARE(sink(), QByteArray("\r\n") + file + QByteArray("\x1d\x56\x31"));
        QCOMPARE(p.operatorName, QStringLiteral("Tina Till"));
        QCOMPARE(p.tranType, 1);
    }

    // Forms whose routines are not set (no documents module in the program):
    // Print says they are not there and prints nothing of them; the fiscal
    // copy is handed the reprinted number.
    void missingFormsAndFiscalNumber()
    {
        db().execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 800");
        addDocuments(db(), 700, 702, 1);
        InvoicePreview p(db());
        p.load();
        QCOMPARE(p.lowerBound(), qint64(699));

        test::editSession([&](Session& edited) { edited.printers.is80Columns = true; });
        p.print();
        QCOMPARE(m_env->messages().texts(), QStringList{"The report invoice copy is not available on this workstation."});
        test::editSession([&](Session& edited) { edited.printers.is80Columns = false; });

        m_env->messages().clear();
        test::editSession([&](Session& edited) { edited.printers.graphicTill = true; });
        p.print();
        QCOMPARE(m_env->messages().texts(), QStringList{"The graphic slip copy is not available on this workstation."});
        QVERIFY(QFile::exists(receiptFilePath()));
        QVERIFY(sink().isEmpty());

        test::setBranchSetting(&BranchSettings::isFiscalPrinter, true);
        qint64 printed = 0;
        invoicePreviewHooks().PrintFiscalTransactionSlip = [&](qint64 no, Rate) { printed = no; };
        QVERIFY(p.prev());
        p.print();
        QCOMPARE(printed, qint64(701));
    }

    // Print on a fiscal-device workstation asks for the QR picture of a
    // document with a fiscal reference, then prints the copy; the window
    // shows what the wait reported.
    void qrWaitOutcomeInTheWindow()
    {
        db().execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 701");
        addDocuments(db(), 700, 700, 1);
        addTender(db(), 700, 1, "7", "1");
        g().IsRevMax = true;
        QString askedFor;
        invoicePreviewHooks().RequestRevMaxQRCode = [&](InvoicePreview& p) {
            askedFor = p.qrCode;
            p.revmaxText = QStringLiteral("!!! Revmax QRCode Error !!!");
            p.revmaxShown = true;
            return true;
        };
        frmInvoicePreview w;
        auto* box = w.findChild<QLineEdit*>("txtRevmax");
        QVERIFY(box->isHidden());
        QTest::mouseClick(w.findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
        QCOMPARE(askedFor, QStringLiteral("FR-9"));
        QCOMPARE(box->text(), QStringLiteral("!!! Revmax QRCode Error !!!"));
        QVERIFY(!box->isHidden());
        QVERIFY(sink().contains("********COPY********"));
        g().IsRevMax = false;
    }

    // F9 at the till opens the window modally on the newest document;
    // Prev steps back, Print sends the COPY slip to the file sink, Close
    // returns to the till.
    void windowFromTheReprintKey()
    {
        addDocuments(db(), 700, 702, 1);
        db().execute("UPDATE SETUP SET PRINTBRANCHNAME = 1");
        frmInvoicePreview::setRefreshInterval(5);
        auto& reg = WindowRegistry::instance();
        documents::module().windows();
        // The module gives Print every copy form: none is left unset.
        const InvoicePreviewHooks& hooks = invoicePreviewHooks();
        QVERIFY(hooks.PrintCrystalReprint && hooks.PrintGraphicReprint && hooks.RequestRevMaxQRCode && hooks.PrintFiscalTransactionSlip);
        reg.installAsOpener();
        m_env->messages().answer(MsgAnswer::No);  // not the last invoice: browse
        QStringList seen;
        bool nextWasOff = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY2(w, "no modal window");
            QCOMPARE(w->objectName(), QStringLiteral("frmInvoicePreview"));
            auto* number = w->findChild<QLineEdit*>("txtTransNo");
            auto* page = w->findChild<QPlainTextEdit*>("picInvoice");
            seen << number->text();
            QVERIFY(page->toPlainText().contains("Trans No : 702"));
            nextWasOff = !w->findChild<QPushButton*>("cmdNext")->isEnabled();
            QTest::mouseClick(w->findChild<QPushButton*>("cmdPrev"), Qt::LeftButton);
            seen << number->text();
            QVERIFY(page->toPlainText().contains("Trans No : 701"));
            QTest::qWait(20);  // the one-shot refresh redraws the same number
            QVERIFY(page->toPlainText().contains("Trans No : 701"));
            QTest::mouseClick(w->findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
            QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        });
        pos::SalesScreen screen;
        QVERIFY(screen.reprintKey());
        QCOMPARE(seen, (QStringList{"702", "701"}));
        QVERIFY(nextWasOff);
        QCOMPARE(m_env->messages().texts(), QStringList{"Print Last Invoice"});
        QVERIFY(sink().contains("Trans No : 701\r\n"));
        QVERIFY(sink().endsWith("\x1d\x56\x31"));
        QVERIFY(test::unloadAllAndWait());
    }

    // A number that draws no page, left by Enter, keeps the keys in the
    // number box with what was typed selected: the number typed next
    // replaces it and draws its page, and the keys move on to the tender.
    void aNumberWithNoPageKeepsTheKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("none such") << "950000000" << "Transaction not found";
        QTest::newRow("not a number") << "70x" << "Invalid Transaction Number";
    }
    void aNumberWithNoPageKeepsTheKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        addDocuments(db(), 700, 702, 1);
        frmInvoicePreview::setRefreshInterval(5);
        frmInvoicePreview w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* number = w.findChild<QLineEdit*>("txtTransNo");
        auto* page = w.findChild<QPlainTextEdit*>("picInvoice");
        // The page of the newest number, drawn again by the window's refresh.
        QTRY_VERIFY(!w.findChild<QTimer*>("TimerRefresh")->isActive());
        QVERIFY(page->toPlainText().contains("Trans No : 702"));
        QVERIFY(m_env->messages().boxes.isEmpty());
        number->setFocus();
        number->selectAll();
        m_env->messages().clear();
        test::userpace::type(typed);
        test::userpace::press(Qt::Key_Return);
        QCOMPARE(m_env->messages().texts(), QStringList{said});
        QCOMPARE(QApplication::focusWidget(), number);
        QCOMPARE(number->selectedText(), typed);
        test::userpace::type(QStringLiteral("701"));
        test::userpace::press(Qt::Key_Return);
        QCOMPARE(m_env->messages().texts(), QStringList{said});
        QVERIFY(page->toPlainText().contains("Trans No : 701"));
        QVERIFY(w.findChild<QWidget*>("cmbTType")->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == w.findChild<QWidget*>("cmbTType"));
    }

    // Yes to "Print Last Invoice" on a till without a fiscal printer sends
    // the last slip again under its copy banner; with invoices off, nothing.
    void lastInvoiceOnTheReceiptPrinter_data()
    {
        QTest::addColumn<bool>("printTaxInvoice");
        QTest::newRow("invoices printed") << true;
        QTest::newRow("invoices off") << false;
    }
    void lastInvoiceOnTheReceiptPrinter()
    {
        QFETCH(bool, printTaxInvoice);
        test::setBranchSetting(&BranchSettings::printTaxInvoice, printTaxInvoice);
        m_env->writeFile(QStringLiteral("Receipt.txt"), "THE LAST SLIP\r\n");
        m_env->messages().answer(MsgAnswer::Yes);
        pos::SalesScreen screen;
        QVERIFY(screen.reprintKey());
        QCOMPARE(m_env->messages().texts(), QStringList{"Print Last Invoice"});
        if (printTaxInvoice) QCOMPARE(sink(), QByteArray("          ********COPY********\r\nTHE LAST SLIP"));
        else QVERIFY(sink().isEmpty());
    }
};

QM_TEST_MAIN(TstInvoicePreview)
#include "tst_invoicepreview.moc"
