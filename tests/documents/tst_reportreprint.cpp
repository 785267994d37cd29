// The invoice preview's report copy on an 80-column workstation: the
// template and its parameters, in order, for a cash sale, an account sale, a
// debtor payment and a payment line on no account (one table); the operator
// and till of the document, the delivery record's details, the exact
// account; a number without lines runs nothing; the window's Print reaches
// the report preview.
#include "core/globals.h"
#include "core/branchsettings.h"
#include "core/workstation.h"
#include "docfixture.h"
#include "documents/invoicepreview.h"
#include "documents/reportreprint.h"
#include "platform/reporttemplate.h"
#include "reprintfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

using namespace qm;
using namespace qm::documents;
using docfixture::m;

class TstReportReprint : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;
    DbConnection& db() { return m_env->db(); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::TestEnv>(reprintfixture::modules());
        reprintfixture::seed(db());
        Workstation::setProgramFolder(m_env->folder());
        // The workstation's own values, which the copy must not take.
        test::editSession([&](Session& edited) {
            edited.tillNo = 5;
            edited.user.fullName = QStringLiteral("Someone Else");
        });
        db().execute(QStringLiteral("UPDATE CONTROLS SET VATREGNO = ?"), {QStringLiteral("VAT-4471")});
        forgetBranchSettings();
    }
    void cleanup()
    {
        ReportTemplate::setPreviewHandler({});
        invoicePreviewHooks() = InvoicePreviewHooks();
        m_env.reset();
    }

    void templateAndParameters_data()
    {
        QTest::addColumn<int>("transNo");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QStringList>("parameters");
        const QStringList head{"TRANSNO;%1;true", "OPERATORNAME;Tina Till;true", "TILLNO;3;true"};
        const QStringList paid{"TENDERED;12;true", "CHANGE;0;true"};
        const QStringList noDelivery{"STREET;;true", "AREA;;true", "CITY;;true", "SURNAME;;true"};
        const QStringList holder{"ACCOUNTNO;12;true", "ACCSTREET;4 Hill Road;true", "ACCAREA;Northend;true",
                                 "ACCCITY;Port Elwin;true", "ACCNAME;Mr Sam Moyo;true"};
        const QStringList vat{"VATNO;VAT-4471;true"};
        QTest::newRow("cash sale") << 700 << "CashInvoice.rpt" << head + paid + noDelivery + vat;
        QTest::newRow("account sale with delivery")
            << 702 << "AccInvoice.rpt"
            << head + paid + QStringList{"STREET;9 Reef Lane;true", "AREA;Bayside;true", "CITY;Port Elwin;true", "SURNAME;Banda;true"} + holder +
                   vat;
        QTest::newRow("debtor payment") << 703 << "AccReceipt.rpt" << head + noDelivery + holder + vat;
        QTest::newRow("payment line, no account") << 704 << "CashInvoice.rpt" << head + paid + noDelivery + vat;
    }
    void templateAndParameters()
    {
        QFETCH(int, transNo);
        QFETCH(QString, templateName);
        QFETCH(QStringList, parameters);
        const auto r = reportReprintFor(db(), transNo, m("12.00"), QStringLiteral("VAT-4471"));
        QVERIFY(r);
        QCOMPARE(r->templateName, templateName);
        parameters[0] = parameters.at(0).arg(transNo);
        QCOMPARE(r->engineParameters(), parameters);
        QCOMPARE(r->copies, 1);
    }

    // Through the window: a number without lines says so and runs nothing;
    // one with lines fills the shipped template into the preview.
    void printFromWindow()
    {
        invoicePreviewHooks().PrintCrystalReprint = &printReportReprintFor;
        test::editSession([&](Session& edited) { edited.printers.is80Columns = true; });
        QStringList titles;
        QString html;
        ReportTemplate::setPreviewHandler([&](const QString& title, const QString& body) {
            titles << title;
            html = body;
        });
        InvoicePreview p(db());
        p.transNoText = QStringLiteral("999");
        p.print();
        QCOMPARE(m_env->messages().texts(), QStringList{"Transaction not found"});
        QCOMPARE(m_env->messages().titles(), QStringList{"Reprint Error"});
        QVERIFY(titles.isEmpty());

        m_env->messages().clear();
        p.transNoText = QStringLiteral("abc");
        p.print();
        QCOMPARE(m_env->messages().texts(), QStringList{"Invalid Transaction Number"});
        QCOMPARE(m_env->messages().titles(), QStringList{"Invoice Preview Error"});

        m_env->messages().clear();
        p.transNoText = QStringLiteral("702");
        p.print();
        QVERIFY(m_env->messages().texts().isEmpty());
        QCOMPARE(titles.size(), 1);
        QVERIFY(html.contains(QLatin1String("Tina Till")));
        QVERIFY(html.contains(QLatin1String("Banda")));
        QVERIFY(!html.contains(QLatin1String("Someone Else")));
        test::editSession([&](Session& edited) { edited.printers.is80Columns = false; });
    }
};

QM_TEST_MAIN(TstReportReprint)
#include "tst_reportreprint.moc"
