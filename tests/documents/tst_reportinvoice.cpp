// The report invoices of an 80-column workstation: which template, which
// parameters in which order and how many copies for each kind of document,
// and the shipped templates filled from the database into the preview.
#include "catalogue/catalogueschema.h"
#include "core/branchsettings.h"
#include "core/lookups.h"
#include "stock/stockschema.h"
#include "core/apperror.h"
#include "core/globals.h"
#include "docfixture.h"
#include "documents/reportinvoice.h"
#include "platform/reporttemplate.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QtTest>

using namespace qm;
using namespace qm::documents;
using docfixture::m;

namespace tst_reportinvoice {

// Common inputs for the tests below, which set keptAccountNo, payment or the title on top as
// needed. The blanks around the holder's address lines matter: the expected ACC parameters have
// none, so they show that the values are trimmed. The amount 50.50 likewise has to come out as
// 50.5.
ReportInvoiceInputs inputs()
{
    ReportInvoiceInputs in;
    in.transNo = 700;
    in.operatorName = QStringLiteral("Tina Till");
    in.tillNo = 3;
    in.amountTendered = m("50.50");
    in.changeText = QStringLiteral("8.25");
    in.delivery = {QStringLiteral("Banda"), QStringLiteral("9 Reef Lane"), QStringLiteral("Bayside"), QStringLiteral("Port Elwin")};
    in.holder = {QStringLiteral("Mr"), QStringLiteral("Sam"), QStringLiteral("Moyo"), QStringLiteral(" 4 Hill Road "),
                 QStringLiteral("Northend "), QStringLiteral(" Port Elwin")};
    in.vatRegNo = QStringLiteral("VAT-4471");
    in.accInvCopies = 3;
    return in;
}

class TstReportInvoice : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;
    DbConnection& db() { return m_env->db(); }

private Q_SLOTS:
    // Each test and each data row gets a new database holding the tables of these modules, so
    // transaction 700 can be inserted for every row without meeting an earlier one.
    void init()
    {
        m_env = std::make_unique<test::TestEnv>(
            QList<SchemaModule>{reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule()});
    }
    // The handlers set by the tests capture local variables by reference. Clearing the handler
    // here keeps a later preview from writing to variables that no longer exist.
    void cleanup()
    {
        ReportTemplate::setPreviewHandler({});
        m_env.reset();
    }

    // An empty kept account gives the cash invoice, payment or not; with an account, the payment
    // flag chooses between invoice and receipt. The parameters are compared as one list of
    // "NAME;value;true" strings, so their order counts as much as their values.
    void templateParametersAndCopies_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QStringList>("parameters");
        const QStringList head{"TRANSNO;700;true", "OPERATORNAME;Tina Till;true", "TILLNO;3;true"};
        const QStringList delivery{"STREET;9 Reef Lane;true", "AREA;Bayside;true", "CITY;Port Elwin;true", "SURNAME;Banda;true"};
        // The name is joined from title, first name and surname, and the address lines are
        // expected without the blanks that inputs() puts around them.
        const QStringList account{"ACCOUNTNO;AC1001;true", "ACCSTREET;4 Hill Road;true", "ACCAREA;Northend;true",
                                  "ACCCITY;Port Elwin;true", "ACCNAME;Mr Sam Moyo;true"};
        // Cash documents come in 2 copies, although inputs() sets accInvCopies to 3; only the
        // account rows follow that setting.
        QTest::newRow("cash sale") << "" << false << "Mr" << "CashInvoice.rpt" << 2
                                   << head + QStringList{"TENDERED;50.5;true", "CHANGE;8.25;true"} + delivery
                                          + QStringList{"VATNO;VAT-4471;true"};
        QTest::newRow("lay-by payment") << "" << true << "Mr" << "CashInvoice.rpt" << 2
                                        << head + QStringList{"TENDERED;50.5;true", "CHANGE;8.25;true"} + delivery
                                               + QStringList{"VATNO;VAT-4471;true"};
        // CHANGE is 0 here although the inputs carry 8.25: a sale on account gives no change,
        // whatever the change text says.
        QTest::newRow("sale on account") << "AC1001" << false << "Mr" << "AccInvoice.rpt" << 3
                                         << head + QStringList{"TENDERED;50.5;true", "CHANGE;0;true"} + delivery + account
                                                + QStringList{"VATNO;VAT-4471;true"};
        // The receipt has neither TENDERED nor CHANGE, so the delivery values follow directly on
        // the head.
        QTest::newRow("account payment") << "AC1001" << true << "Mr" << "AccReceipt.rpt" << 3
                                         << head + delivery + account + QStringList{"VATNO;VAT-4471;true"};
        // Entry 4 of the account list is ACCNAME. With an empty title the name must begin at
        // "Sam", with no blank left over from the joining.
        QStringList untitled = account;
        untitled[4] = QStringLiteral("ACCNAME;Sam Moyo;true");
        QTest::newRow("debtor without a title") << "AC1001" << true << "" << "AccReceipt.rpt" << 3
                                                << head + delivery + untitled + QStringList{"VATNO;VAT-4471;true"};
    }
    void templateParametersAndCopies()
    {
        QFETCH(QString, kept);
        QFETCH(bool, payment);
        QFETCH(QString, title);
        QFETCH(QString, templateName);
        QFETCH(int, copies);
        QFETCH(QStringList, parameters);
        ReportInvoiceInputs in = inputs();
        in.keptAccountNo = kept;
        in.payment = payment;
        in.holder.title = title;
        const ReportInvoice r = reportInvoiceFor(in);
        QCOMPARE(r.templateName, templateName);
        QCOMPARE(r.copies, copies);
        QCOMPARE(r.engineParameters(), parameters);
    }

    // The document's own values and the sale's delivery come typed; the rest
    // from the program-wide ones.
    void inputsFromTheSavedDocument()
    {
        test::editSession([&](Session& edited) {
            edited.user.fullName = QStringLiteral("Tina Till");
            edited.tillNo = 4;
        });
        // The statement writes to the table directly, past the settings the program already holds,
        // so these are dropped to have the new number read.
        db().execute(QStringLiteral("UPDATE CONTROLS SET VATREGNO = ?"), {QStringLiteral("VAT-1")});
        forgetBranchSettings();
        test::setBranchSetting(&BranchSettings::accInvCopies, 2);
        const AccountHolder holder{QString(), QStringLiteral("Sam"), QStringLiteral("Moyo"), {}, {}, {}};
        // Only values of the document itself are passed in: number, amount, account, payment flag,
        // holder, change text and delivery. Till number, copies and VAT number are not among the
        // arguments and must come from the session and the branch settings.
        const ReportInvoiceInputs in = reportInvoiceInputs(812, m("20"), QStringLiteral("AC9"), true, holder, QStringLiteral("0.00"),
                                                           DeliveryAddress{QStringLiteral("Banda"), {}, {}, {}});
        QCOMPARE(in.transNo, 812);
        QCOMPARE(in.tillNo, 4);
        QCOMPARE(in.amountTendered, m("20"));
        QCOMPARE(in.delivery.surname, QStringLiteral("Banda"));
        QCOMPARE(in.holder.firstName, QStringLiteral("Sam"));
        QCOMPARE(in.keptAccountNo, QStringLiteral("AC9"));
        QVERIFY(in.payment);
        QCOMPARE(in.accInvCopies, 2);
        // The branch's VAT number, though no sale screen has opened in this
        // run; a save of the system setup is read at the next invoice.
        QCOMPARE(in.vatRegNo, QStringLiteral("VAT-1"));
        // A direct update again, this time followed by noteSettingsSaved(), the notice that goes
        // with a save. The next call has to pick up VAT-2 without any other reset.
        db().execute(QStringLiteral("UPDATE CONTROLS SET VATREGNO = ?"), {QStringLiteral("VAT-2")});
        noteSettingsSaved();
        QCOMPARE(reportInvoiceInputs(813, m("0"), {}, false, holder, {}, {}).vatRegNo, QStringLiteral("VAT-2"));
    }

    // Each shipped template reads its document by the transaction number and
    // shows the parameters handed over.
    void shippedTemplatesFillThePreview_data()
    {
        // The texts looked for include values that come from the database and not from the
        // parameters. For the cash invoice, 12.00 is the total of both lines, 2 x 3.50 + 1 x 5.00;
        // for the receipt, 40.00 is the amount paid.
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("cash invoice") << "" << false
                                      << QStringList{"Paracetamol 500mg Tablets", "Plasters Assorted", "12.00", "50.5", "8.25",
                                                     "9 Reef Lane", "VAT-4471"};
        QTest::newRow("account invoice") << "AC1001" << false
                                         << QStringList{"Paracetamol 500mg Tablets", "12.00", "AC1001", "Mr Sam Moyo", "4 Hill Road"};
        QTest::newRow("account receipt") << "AC1001" << true << QStringList{"Account Payment Receipt", "40.00", "Mr Sam Moyo"};
    }
    void shippedTemplatesFillThePreview()
    {
        QFETCH(QString, kept);
        QFETCH(bool, payment);
        QFETCH(QStringList, shown);
        // The fixed number 700 is the transNo of inputs(), by which the templates find their rows.
        // The eight open values are, in order, line number, product, quantity, price, line total,
        // account payment, date and time.
        const QString insert = QStringLiteral(
            "INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, PRODUCTCODE, QUANTITY, SELLINGPRICE, PACKSIZE, TAXCODE, "
            "LINETOTAL, ACC_PAYMENT, USERID, TILLNO, TIMETRANS, TTIME) VALUES (700, ?, 10, ?, ?, ?, 1, 1, ?, ?, 2, 3, ?, ?)");
        db().execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (10021, 'Paracetamol 500mg Tablets'), "
                                    "(20455, 'Plasters Assorted')"));
        if (payment) {
            // A payment is a single line without a product: its amount stands in ACC_PAYMENT,
            // while quantity, price and line total are zero.
            db().execute(insert, {1, 0, m("0").toVariant(), m("0").toVariant(), m("0").toVariant(), m("40").toVariant(),
                                  QDate(2026, 3, 14), QTime(9, 0)});
        } else {
            db().execute(insert, {1, 10021, m("2").toVariant(), m("3.50").toVariant(), m("7.00").toVariant(), m("0").toVariant(),
                                  QDate(2026, 3, 14), QTime(9, 0)});
            db().execute(insert, {2, 20455, m("1").toVariant(), m("5.00").toVariant(), m("5.00").toVariant(), m("0").toVariant(),
                                  QDate(2026, 3, 14), QTime(9, 0)});
        }
        QString html;
        // Takes the filled page in place of a preview window. The page is examined as soon as
        // PrintCrystalInvoice returns, so the handler has to run within that call; were it not
        // called, html would stay empty and the first text would be missed.
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& h) { html = h; });
        ReportInvoiceInputs in = inputs();
        in.keptAccountNo = kept;
        in.payment = payment;
        PrintCrystalInvoice(db(), reportInvoiceFor(in));
        for (const QString& s : shown)
            if (!html.contains(s)) QFAIL(qPrintable("\"" + s + "\" not shown in:\n" + html));
    }

    // A template in the program folder's KvorReps is used in place of the
    // shipped one; one that does not fill is an error for the caller.
    void siteTemplateFirst()
    {
        // The folder is made first, since the template is written into it. Only CashInvoice.rpt is
        // placed there: the choice is made for each template name, so AccInvoice.rpt still comes
        // from the built-in resources, whose paths begin with ":/".
        QDir().mkpath(m_env->file(QStringLiteral("KvorReps")));
        m_env->writeFile(QStringLiteral("KvorReps/CashInvoice.rpt"),
                         "#title: Site Invoice\n#param: TRANSNO integer\n#body:\n<p>Site layout {{TRANSNO}}</p>\n");
        QCOMPARE(reportInvoiceTemplatePath(QStringLiteral("CashInvoice.rpt")), m_env->file(QStringLiteral("KvorReps/CashInvoice.rpt")));
        QVERIFY(reportInvoiceTemplatePath(QStringLiteral("AccInvoice.rpt")).startsWith(QLatin1String(":/")));
        QString title, html;
        ReportTemplate::setPreviewHandler([&](const QString& t, const QString& h) {
            title = t;
            html = h;
        });
        // These inputs have no kept account and therefore ask for CashInvoice.rpt, the replaced
        // template. It declares TRANSNO alone, so the other parameters handed over must not stop
        // it from filling.
        PrintCrystalInvoice(db(), reportInvoiceFor(inputs()));
        QCOMPARE(title, QStringLiteral("Site Invoice"));
        QVERIFY(html.contains(QLatin1String("Site layout 700")));

        // Overwrites the template just used, so the next call must read the file afresh. NOSUCH is
        // declared but is not among the parameters handed over, which is why the template cannot
        // be filled.
        m_env->writeFile(QStringLiteral("KvorReps/CashInvoice.rpt"), "#title: Broken\n#param: NOSUCH integer\n#body:\n<p></p>\n");
        try {
            PrintCrystalInvoice(db(), reportInvoiceFor(inputs()));
            // Reached only if no error was thrown. QFAIL records the failure and leaves the test;
            // an exception other than AppError is not caught here either.
            QFAIL("a template that cannot be filled was shown");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), QStringLiteral("13"));
        }
    }
};

}  // namespace tst_reportinvoice

QM_TEST_MAIN(tst_reportinvoice::TstReportInvoice)
#include "tst_reportinvoice.moc"
