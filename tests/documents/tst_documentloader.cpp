// A saved document read back for its slip: lines with their names and tax,
// the header, the tenders and card row of TRANSACTIONTOTALS, the debtor; the
// slip settings of the workstation; and the slip written and saved from it.
#include "catalogue/catalogueschema.h"
#include "core/branchsettings.h"
#include "stock/stockschema.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "docfixture.h"
#include "documents/documentloader.h"
#include "documents/documentsschema.h"
#include "documents/receiptprint.h"
#include "documents/slipwriters.h"
#include "documents/transactiontotals.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QtTest>

namespace tst_documentloader {

using namespace qm;
using namespace qm::documents;
using docfixture::m;

class TstDocumentLoader : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;
    DbConnection& db() { return m_env->db(); }

    void addLine(qint64 transNo, int lineNo, const QVariant& product, const char* qty, const char* price, int tax,
                 const char* total, int account = 0, const char* paid = "0")
    {
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, PRODUCTCODE, QUANTITY, SELLINGPRICE, "
                                    "PACKSIZE, TAXCODE, LINETOTAL, ACC_PAYMENT, USERID, TILLNO, TIMETRANS, TTIME, ACCOUNTID, "
                                    "SCRIPTNO, CORPORATEMEMBER) VALUES (?, ?, 10, ?, ?, ?, 1, ?, ?, ?, 2, 3, ?, ?, ?, ?, '')"),
                     {transNo, lineNo, product, QString::fromLatin1(qty), QString::fromLatin1(price), tax,
                      QString::fromLatin1(total), QString::fromLatin1(paid), QDate(2026, 3, 14), QTime(9, 26, 53), account,
                      lineNo == 2 ? 5501 : 0});
    }

private Q_SLOTS:
    // Builds a fresh database for each data row. TAXCODES is emptied so that codes 1 and 2 mean 15
    // % and exempt whatever the schema set-up put there. The debtor has id 41 but account number
    // AC1001, which keeps the two apart in the checks.
    void init()
    {
        m_env = std::make_unique<test::TestEnv>(QList<SchemaModule>{
            reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
            ledger::schemaModule(), debtors::schemaModule(), documents::schemaModule()});
        db().execute(QStringLiteral("DELETE FROM TAXCODES"));
        db().execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'VT'), (2, 0, 'EX')"));
        db().execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (10021, 'Paracetamol 500mg Tablets'), "
                                    "(20455, 'Plasters Assorted')"));
        db().execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (2, 'tina', 'Tina Till')"));
        db().execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, TITLE, FIRSTNAME, SURNAME, STREET, AREA, CITY) "
                                    "VALUES (41, 'AC1001', 'Mr', 'Sam', 'Moyo', '4 Hill Road', 'Northend', 'Port Elwin')"));
        test::editSession([&](Session& edited) { edited.user.id = 2; });
    }
    void cleanup() { m_env.reset(); }

    // A cash sale in two tenders, one paid by card.
    void cashSaleSplitWithCard()
    {
        addLine(500, 1, 10021, "2", "3.50", 1, "7.00");
        addLine(500, 2, 20455, "1", "5.00", 2, "5.00");
        // The sale of 12.00 is split: 2.00 in cash, from 5.00 handed over with 3.00 change, and
        // 10.00 by card. Tendered must therefore load as 5.00 + 10.00 = 15.00.
        TenderTotal cash;
        cash.transNo = 500;
        cash.tenderType = 8;
        cash.transTotal = m("2.00");
        cash.amountTendered = m("5.00");
        cash.changeAmount = m("3.00");
        WriteTransactionTotal(db(), cash);
        TenderTotal cardRow;
        cardRow.transNo = 500;
        cardRow.tenderType = 2;
        cardRow.transTotal = m("10.00");
        cardRow.amountTendered = m("10.00");
        cardRow.card = docfixture::card();
        // Given in full here and expected masked after loading, so the number must be shortened
        // somewhere between the write and the read.
        cardRow.card.cardNumber = QStringLiteral("4242424242424242");
        WriteTransactionTotal(db(), cardRow);

        const auto doc = loadTillDocument(db(), 500);
        QVERIFY(doc);
        // Two tender rows must not double the two lines, as a careless join of both tables would.
        QCOMPARE(doc->lines.size(), 2);
        QCOMPARE(doc->lines[0].name, QStringLiteral("Paracetamol 500mg Tablets"));
        QCOMPARE(doc->lines[0].quantityText, QStringLiteral("2"));
        QCOMPARE(doc->lines[0].taxStatus, QStringLiteral("VT"));
        QCOMPARE(doc->lines[1].taxRate, Money());
        QCOMPARE(doc->userFullName, QStringLiteral("Tina Till"));
        QCOMPARE(doc->tillNo, 3);
        QCOMPARE(doc->scriptNo, 5501);
        QCOMPARE(doc->printedAt, QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));
        QCOMPARE(doc->kind(), SaleKind::Cash);
        QCOMPARE(doc->sum, m("12.00"));
        QCOMPARE(doc->tendered, m("15.00"));
        QCOMPARE(doc->tenders.size(), 2);
        // The card, type 2, comes back before the cash, type 8, although the cash row was written
        // first. The order of the tenders is not the order of writing.
        QCOMPARE(doc->tenders[0].name, QStringLiteral("Credit Card"));
        QCOMPARE(doc->tenders[1].change, m("3.00"));
        QVERIFY(doc->card);
        QCOMPARE(doc->card->cardNumber, QStringLiteral("************4242"));
        // The amount follows the card's own tender row, not the 12.00 of the whole sale.
        QCOMPARE(doc->card->approvedAmount, QStringLiteral("10.00"));
        QCOMPARE(doc->highestTaxRate, m("15"));

        // The slip of the loaded document, written and saved as Receipt.txt.
        SlipSettings s = docfixture::branchSettings();
        // The total is worked out again from the lines, 7.00 + 5.00. The bytes returned and the
        // bytes saved must agree before they are compared with the stored expected slip.
        const SlipResult r = writeSalesSlip(*doc, s);
        QCOMPARE(r.invoiceTotal, m("12.00"));
        QCOMPARE(m_env->readFile(QStringLiteral("Receipt.txt")), r.bytes);
        QVERIFY(docfixture::matchesGolden(r.bytes, QStringLiteral("loaded_sale40_split_card.txt")));
    }

    // Each document's slip holds its own lines only.
    void slipLinesPerDocument()
    {
        // Document 600 adds up to 7.00 + 5.00 + 5.00 = 17.00 and 601 to 4 x 5.00 = 20.00. Product
        // 20455 is in both, so lines carried over from the first slip would show as a second 20455
        // or as a larger total.
        addLine(600, 1, 10021, "2", "3.50", 1, "7.00");
        addLine(600, 2, 20455, "1", "5.00", 2, "5.00");
        addLine(600, 3, 20455, "1", "5.00", 2, "5.00");
        addLine(601, 1, 20455, "4", "5.00", 2, "20.00");
        const SlipSettings s = loadSlipSettings(db());
        QCOMPARE(writeSalesSlip(*loadTillDocument(db(), 600), s).invoiceTotal, m("17.00"));
        const SlipResult second = writeSalesSlip(*loadTillDocument(db(), 601), s);
        QCOMPARE(second.invoiceTotal, m("20.00"));
        QVERIFY(!second.bytes.contains("10021"));
        QCOMPARE(second.bytes.count("20455"), 1);
        // A number without rows gives an empty result, not a document without lines.
        QVERIFY(!loadTillDocument(db(), 602));
    }

    // An account payment: no lines, the debtor, the amount paid. Its money
    // row carries no product or the payment's system code (2).
    void accountPayment_data()
    {
        QTest::addColumn<QVariant>("product");
        QTest::newRow("no product") << QVariant();
        QTest::newRow("payment code") << QVariant(2);
    }
    void accountPayment()
    {
        QFETCH(QVariant, product);
        // Quantity, price and total are 0 and the 100 is in the account payment column; tax code 0
        // has no row in TAXCODES. The loader must still find the document.
        addLine(700, 1, product, "0", "0", 0, "0", 41, "100");
        TenderTotal t;
        t.transNo = 700;
        t.tenderType = 8;
        t.transTotal = m("100");
        t.amountTendered = m("150");
        t.changeAmount = m("50");
        WriteTransactionTotal(db(), t);
        auto doc = loadTillDocument(db(), 700);
        QVERIFY(doc);
        // The money row gives the document its header and amount but must not appear as a sale
        // line, with or without product code 2.
        QVERIFY(doc->lines.isEmpty());
        // The kind follows the account on the row, even though the money came in as cash.
        QCOMPARE(doc->kind(), SaleKind::Account);
        QCOMPARE(doc->accountNo, QStringLiteral("AC1001"));
        QCOMPARE(doc->holder.surname, QStringLiteral("Moyo"));
        QCOMPARE(doc->accAmountPaid, m("100"));
        QCOMPARE(doc->tenderName, QStringLiteral("Cash"));
        // The balance before the payment is set by hand: 400 less the 100 paid closes at 300.00.
        // Label, 21 blanks and amount fill 40 columns (13 + 21 + 6).
        doc->currentBalance = m("400");
        const QStringList ls = docfixture::textLines(WriteSalesReceipt(*doc, loadSlipSettings(db())).bytes);
        QVERIFY(ls.contains(QStringLiteral("Closing Bal: ") + QString(21, ' ') + "300.00"));
    }

    // The slip's device serial never fails the slip: what the file holds
    // before a fault is kept, a loop-once value that is no Boolean is passed
    // over, no file is no serial.
    void slipSerialOfAFaultyTillno_data()
    {
        QTest::addColumn<QByteArray>("ini");  // empty: no file
        QTest::addColumn<QString>("serial");
        QTest::newRow("no file") << QByteArray() << "";
        // Reading stops at the line without a setting, so rmx-2 is never reached. Had it gone on,
        // the later value would have won, as in the last row. The serial comes back in capitals.
        QTest::newRow("bad line after it") << QByteArray("REVMAXSERIALNO=rmx-1\r\nno setting\r\nREVMAXSERIALNO=rmx-2\r\n") << "RMX-1";
        QTest::newRow("loop-once no Boolean") << QByteArray("REVMAXLOOPONCE=maybe\r\nREVMAXSERIALNO=rmx-3\r\n") << "RMX-3";
        QTest::newRow("later line wins") << QByteArray("REVMAXSERIALNO=a\r\nREVMAXSERIALNO=b\r\n") << "B";
    }
    void slipSerialOfAFaultyTillno()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, serial);
        // Any file already there is removed first, so that the row with an empty ini really runs
        // without one.
        QFile::remove(m_env->file(QStringLiteral("Tillno.ini")));
        if (!ini.isEmpty()) m_env->writeFile(QStringLiteral("Tillno.ini"), ini);
        QCOMPARE(workstationSlipSettings(db()).revMaxSerialNo, serial);
    }

    void slipSettings()
    {
        // The settings come from several places: branch settings, session, CONTROLS, SETUP,
        // TRANTYPE and Tillno.ini. Each is given a value of its own so that a field read from the
        // wrong place shows.
        test::setBranchSetting(&BranchSettings::printBranchName, true);
        test::editSession([&](Session& edited) { edited.branch.name = QStringLiteral("Harbour"); });
        db().execute(QStringLiteral("UPDATE CONTROLS SET TILLSLIPMESSEGE = ?"), {QStringLiteral("Thanks")});
        // The message was changed by SQL, so remembered branch settings are dropped before the
        // load.
        forgetBranchSettings();
        m_env->writeFile(QStringLiteral("Tillno.ini"), "TILLNO=3\r\nREVMAXSERIALNO=rmx-9\r\n");
        db().execute(QStringLiteral("UPDATE SETUP SET TILLSLIPCOMPRESSED = 1, PRINTTENDEREDAMOUNT = 0"));
        SlipSettings s = loadSlipSettings(db());
        QVERIFY(s.printBranchName);
        QCOMPARE(s.localBranchName, QStringLiteral("Harbour"));
        QCOMPARE(s.tillSlipMessage, QStringLiteral("Thanks"));
        QCOMPARE(s.revMaxSerialNo, QStringLiteral("RMX-9"));
        QVERIFY(s.compressedSlip);
        QVERIFY(!s.printTenderedAmount);
        QVERIFY(!s.tenderDiscount);
        // A maximum discount on tender type 8 is enough to switch the flag on, and the second load
        // has to see the change.
        db().execute(QStringLiteral("UPDATE TRANTYPE SET MAXDISCOUNT = 5 WHERE TRANTYPE = 8"));
        QVERIFY(loadSlipSettings(db()).tenderDiscount);
    }

    // A slip that stops on a line it cannot price is saved as far as it got,
    // and its failure shown in the box of its writer.
    void failedSlipIsSavedAndShown()
    {
        TillDocument d = docfixture::cashSale();
        // A pack size of zero makes the price of the first line a division by zero, after the
        // header has been written.
        d.lines[0].packSize = Quantity();
        test::editSession([&](Session& edited) { edited.printers.is32Columns = false; });
        writeSalesSlip(d, docfixture::branchSettings());
        QCOMPARE(m_env->messages().texts(), QStringList{"11 Division by zero"});
        QCOMPARE(m_env->messages().boxes.at(0).icon, MsgIcon::None);
        // The saved part begins with the title, which proves that the header survived. The escape
        // \x1b ends before G because G is no hexadecimal digit.
        QVERIFY(m_env->readFile(QStringLiteral("Receipt.txt")).startsWith("\x1bG           Fiscal Tax Invoice"));
        test::editSession([&](Session& edited) { edited.printers.is32Columns = true; });
        // The same fault through the 32-column writer. Its box is the second one, index 1, since
        // the first is still in the list, and it differs in icon and title.
        writeSalesSlip(d, docfixture::branchSettings());
        QCOMPARE(m_env->messages().boxes.at(1).icon, MsgIcon::Stop);
        QCOMPARE(m_env->messages().titles().at(1), QStringLiteral("Application Error"));
    }
};

}  // namespace tst_documentloader

// No GUI application is needed, as the slips here are bytes and text.
QM_TEST_GUILESS_MAIN(tst_documentloader::TstDocumentLoader)
#include "tst_documentloader.moc"
