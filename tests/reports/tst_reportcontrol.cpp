// The report control: parameter slots read into typed values and fitted to
// the parameters a template declares, the declared parameters themselves, a
// report rendered to PDF, to the printer and to the preview, the template's
// statement held to reading, and where a template is found.
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "platform/reportcontrol.h"
#include "platform/reportpreview.h"
#include "platform/reporttemplate.h"
#include "testsupport.h"
#include "testmain.h"

#include <QApplication>
#include <QLocale>
#include <QtTest>

namespace tst_reportcontrol {

using namespace qm;

// A table of our own: three rows of a listing.
void layOutRows(DbConnection& db)
{
    // DAY and BRANCH may be null, which lets a later test insert rows without a day.
    db.ddl("CREATE TABLE RPT_ROWS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), DAY {DATE}, BRANCH VARCHAR(20))");
    // The rows are chosen so that asking for North from 15/01/2026 leaves exactly one: this one is
    // too early, Cotton belongs to another branch, and Bandage meets both conditions.
    db.execute("INSERT INTO RPT_ROWS (ID, NAME, DAY, BRANCH) VALUES (1, 'Aspirin', ?, 'North')", {QDate(2026, 1, 10)});
    db.execute("INSERT INTO RPT_ROWS (ID, NAME, DAY, BRANCH) VALUES (2, 'Bandage', ?, 'North')", {QDate(2026, 1, 20)});
    db.execute("INSERT INTO RPT_ROWS (ID, NAME, DAY, BRANCH) VALUES (3, 'Cotton', ?, 'South')", {QDate(2026, 2, 5)});
}

// Each parameter serves twice: as a bound value in the statement (:From) and as a field in the
// body ({{From|date}}). The part between {{#ROWS}} and {{/ROWS}} is repeated for every row the
// statement returns.
const char* const kListing = R"(#title: Branch Listing
#param: From date
#param: BranchName text
#query:
SELECT NAME, DAY FROM RPT_ROWS WHERE DAY >= :From AND BRANCH = :BranchName ORDER BY ID
#body:
<h1>{{BranchName}} from {{From|date}}</h1>
<table>{{#ROWS}}<tr><td>{{NAME}}</td><td>{{DAY|date}}</td></tr>{{/ROWS}}</table>
)";

// Print handlers stand in for a printer and give the tests the finished HTML. They are set on
// ReportTemplate and not on a report, so they last beyond the test that set them until cleanup
// takes them off.
class TstReportControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected texts have a comma between thousands and a point before decimals, as in
    // "1,227.40". Fixing the locale keeps them from following the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Qt Test calls this after each test function and each data row. Handlers here capture local
    // variables by reference, so one left in place would refer to variables that no longer exist.
    void cleanup()
    {
        ReportTemplate::setPreviewHandler({});
        ReportTemplate::setPrintHandler({});
    }

    // What a parameter P of each type receives from the slots: the text the
    // report shows ("[...]"), or empty when the run is refused (a misfit
    // value, a slot not so written, a declared parameter without a slot).
    void slotTexts_data()
    {
        // A slot is written "name;value;flag". Several slots may be given, and their position in
        // the list becomes the slot number.
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("type");
        // The template puts brackets round the value, so an empty value that was accepted ("[]")
        // can be told from a refusal, which has no text at all.
        QTest::addColumn<QString>("shown");
        // Without a format in the template a date shows as year-month-day; the listing further
        // down asks for |date and gets 15/01/2026.
        QTest::newRow("date") << QStringList{"P; date(2026,01,31);true"} << "date" << "[2026-01-31]";
        QTest::newRow("date without the blank") << QStringList{"P;date(2026,1,5);true"} << "date" << "[2026-01-05]";
        // Written correctly, but February 2026 has no 30th: the day is checked against the
        // calendar and not rolled over into March.
        QTest::newRow("no such date") << QStringList{"P; date(2026,02,30);true"} << "date" << "";
        QTest::newRow("date written otherwise") << QStringList{"P;31/01/2026;true"} << "date" << "";
        QTest::newRow("date to a text") << QStringList{"P; date(2026,01,31);true"} << "text" << "";
        QTest::newRow("date to a number") << QStringList{"P; date(2026,01,31);true"} << "integer" << "";
        QTest::newRow("whole number") << QStringList{"P;42;true"} << "integer" << "[42]";
        // Refused, not rounded to 4 or 5.
        QTest::newRow("fraction to a whole number") << QStringList{"P;4.5;true"} << "integer" << "";
        QTest::newRow("number shows as money") << QStringList{"P;1227.4;true"} << "number" << "[1,227.40]";
        QTest::newRow("money") << QStringList{"P;-0.5;true"} << "money" << "[-0.50]";
        QTest::newRow("rate") << QStringList{"P;1;true"} << "rate" << "[1.00]";
        // Two decimals are the least a rate shows, not the most: 1 becomes 1.00 while 3650.125
        // keeps its third.
        QTest::newRow("rate with its decimals") << QStringList{"P;3650.125;true"} << "rate" << "[3,650.125]";
        // A quantity loses its trailing zeros, so 2.500000 shows as 2.5.
        QTest::newRow("quantity") << QStringList{"P;2.500000;true"} << "quantity" << "[2.5]";
        QTest::newRow("text to a quantity") << QStringList{"P;two;true"} << "quantity" << "";
        QTest::newRow("text to a number") << QStringList{"P;abc;true"} << "number" << "";
        QTest::newRow("text") << QStringList{"P;Main Street;true"} << "text" << "[Main Street]";
        // The name ends at the first semicolon and the flag starts at the last, so whatever lies
        // between them is the value, semicolons included.
        QTest::newRow("text with a semicolon") << QStringList{"P;Main; Street;true"} << "text" << "[Main; Street]";
        QTest::newRow("text is escaped") << QStringList{"P;<b>&;true"} << "text" << "[&lt;b&gt;&amp;]";
        // An empty value is still a value; a refusal needs the slot or its flag to be missing.
        QTest::newRow("empty text") << QStringList{"P;;true"} << "text" << "[]";
        QTest::newRow("yes prints nothing by itself") << QStringList{"P;True;true"} << "boolean" << "[]";
        QTest::newRow("no prints nothing by itself") << QStringList{"P;False;true"} << "boolean" << "[]";
        // The same slot text is read by the type the template declares: True is a yes/no for a
        // boolean and a plain word for a text.
        QTest::newRow("yes to a text") << QStringList{"P;True;true"} << "text" << "[True]";
        QTest::newRow("Yes is no yes/no") << QStringList{"P;Yes;true"} << "boolean" << "";
        QTest::newRow("1 is no yes/no") << QStringList{"P;1;true"} << "boolean" << "";
        QTest::newRow("name in other letters") << QStringList{"p;x;true"} << "text" << "[x]";
        QTest::newRow("unknown names ignored") << QStringList{"Other;1;true", "P;x;true", "More; date(2026,1,1);true"} << "text" << "[x]";
        // Both slots are filled, numbers 0 and 1; the higher one decides.
        QTest::newRow("later slot of the name wins") << QStringList{"P;a;true", "P;b;true"} << "text" << "[b]";
        QTest::newRow("no slot for it") << QStringList{"Other;1;true"} << "text" << "";
        // The slot is passed over when its flag is false, so P counts as having no value and the
        // run is refused.
        QTest::newRow("flag false: no value") << QStringList{"P;x;false"} << "text" << "";
        QTest::newRow("no flag") << QStringList{"P;x"} << "text" << "";
        QTest::newRow("name alone") << QStringList{"P"} << "text" << "";
        QTest::newRow("no name") << QStringList{";x;true"} << "text" << "";
    }
    void slotTexts()
    {
        QFETCH(QStringList, given);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        test::TestEnv env({}, test::DbUse::SharedReadOnly);
        // A template without a query, so the run depends on the parameter alone.
        env.writeFile("P.rpt", QStringLiteral("#title: P\n#param: P %1\n#body:\n[{{P}}]\n").arg(type).toUtf8());
        QString printed;
        // Trimmed because the body's line ends would otherwise stand round the bracketed value.
        ReportTemplate::setPrintHandler([&](const QString&, const QString& html) { printed = html.trimmed(); });
        ReportControl report(env.db());
        report.reset();
        report.setReportFileName(env.file("P.rpt"));
        report.setDestination(ReportControl::Destination::Printer);
        // The slots are filled inside the try as well, so a case passes whether the refusal comes
        // while a slot is set or when the report runs.
        try {
            for (int i = 0; i < given.size(); ++i) report.setParameterField(i, given[i]);
            report.run();
        } catch (const AppError& e) {
            // A refusal where a text was expected fails here and shows the error's own text.
            QVERIFY2(shown.isEmpty(), qPrintable(e.text()));
            // A misfit value, a badly written slot and a missing one are all reported under the
            // same number.
            QCOMPARE(e.number(), QStringLiteral("13"));
            QVERIFY(printed.isEmpty());
            return;
        }
        // This also catches a run that should have been refused: it prints at least the brackets,
        // which differ from the empty text expected.
        QCOMPARE(printed, shown);
    }

    void declaredParameters()
    {
        test::TestEnv env({}, test::DbUse::SharedReadOnly);
        env.writeFile("Declares.rpt", "#title: D\n#param: BranchName text\n#param: From date\n#param:   ACCFROM   text\n"
                                      "#param: accTo\n#body:\n<p/>\n");
        env.writeFile("Bare.rpt", "#title: Bare\n#body:\n<p>nothing asked</p>\n");
        // The names come back in the order of the file and in their own spelling, without the
        // blanks round them or the type after them. accTo declares no type and is listed all the
        // same.
        QCOMPARE(ReportControl::declaredParameters(env.file("Declares.rpt")), (QStringList{"BranchName", "From", "ACCFROM", "accTo"}));
        QCOMPARE(ReportControl::declaredParameters(env.file("Bare.rpt")), QStringList());
        try {
            ReportControl::declaredParameters(env.file("Missing.rpt"));
            QFAIL("a missing template was read");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QStringLiteral("53 File not found"));
        }
    }

    // What a field shows without a format of its own: a number column
    // plainly (never the six decimals it is kept with), a whole number as it
    // is, a number parameter as money; a yes/no says nothing by itself, its
    // sections say what it means, inside the rows too.
    void fieldsWithoutAFormat_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void fieldsWithoutAFormat()
    {
        // The flag changes the sections but must leave every amount as it is, so the same figures
        // are checked for both values.
        QFETCH(bool, flag);
        test::TestEnv env;
        env.db().ddl("CREATE TABLE RPT_AMOUNTS (CODE INTEGER NOT NULL PRIMARY KEY, AMOUNT NUMERIC(19,6), NAME VARCHAR(40))");
        // The code is long enough to show a thousands mark if a whole number were given one. The
        // name contains "1.000000" to prove that zeros are dropped from number columns and not
        // from text that looks like a number.
        env.db().execute("INSERT INTO RPT_AMOUNTS (CODE, AMOUNT, NAME) VALUES (1234567, 1227.4, 'Rate 1.000000 as typed')");
        env.db().execute("INSERT INTO RPT_AMOUNTS (CODE, AMOUNT, NAME) VALUES (1234568, 3, 'Three')");
        const ReportTemplate t = ReportTemplate::fromText(R"(#title: Fields
#param: FLAG boolean
#param: TOTAL number
#query:
SELECT CODE, AMOUNT, NAME FROM RPT_AMOUNTS ORDER BY CODE
#body:
<p>{{#FLAG}}Said yes{{/FLAG}}{{^FLAG}}Said no{{/FLAG}} [{{FLAG}}]</p><p>First {{AMOUNT}}</p>
<table>{{#ROWS}}<tr><td>{{CODE}}</td><td>{{AMOUNT}}</td><td>{{AMOUNT|money}}</td><td>{{NAME}}</td>{{#FLAG}}<td>yes</td>{{/FLAG}}</tr>{{/ROWS}}</table>
<p>Total {{TOTAL}}</p>
)");
        // The values are handed over directly by name, without slots. TOTAL comes as text and is
        // still shown as the number it is declared to be: 1230.4 becomes 1,230.40.
        const QString html = t.renderHtml(env.db(), {{"FLAG", flag}, {"TOTAL", "1230.4"}});
        QVERIFY2(html.contains(flag ? "Said yes []<" : "Said no []<") && !html.contains(flag ? "Said no" : "Said yes"), qPrintable(html));
        // A column used outside the rows section takes its value from the first row, here 1227.4
        // for the lowest code.
        QVERIFY2(html.contains("<p>First 1227.4</p>"), qPrintable(html));
        QVERIFY2(html.contains("<td>1234567</td><td>1227.4</td><td>1,227.40</td><td>Rate 1.000000 as typed</td>"), qPrintable(html));
        QVERIFY2(html.contains("<td>1234568</td><td>3</td><td>3.00</td><td>Three</td>"), qPrintable(html));
        // The flag's section stands inside the rows section, so it is worked out once for each of
        // the two rows.
        QCOMPARE(html.count("<td>yes</td>"), flag ? 2 : 0);
        QVERIFY2(html.contains("<p>Total 1,230.40</p>"), qPrintable(html));
        QVERIFY(!html.contains("True") && !html.contains("False"));
    }

    // The same run to the printer and to a PDF file: the parameters' values
    // and the rows they select.
    void listingToPrinterAndPdf()
    {
        test::TestEnv env;
        layOutRows(env.db());
        env.writeFile("Listing.rpt", kListing);
        ReportControl report(env.db());
        report.reset();
        report.setDiscardSavedData(true);
        report.setReportFileName(env.file("Listing.rpt"));
        // The date falls between Aspirin's 10/01 and Bandage's 20/01, so the condition on the day
        // has something to drop.
        report.setParameterField(0, "From; date(2026,01,15);true");
        // Written in capitals on purpose: the template declares BranchName, and the case of the
        // name does not count.
        report.setParameterField(1, "BRANCHNAME;North;true");
        report.setDestination(ReportControl::Destination::Printer);
        QString printed;
        QString title;
        ReportTemplate::setPrintHandler([&](const QString& t, const QString& html) {
            title = t;
            printed = html;
        });
        report.run();
        QCOMPARE(title, QStringLiteral("Branch Listing"));
        QVERIFY2(printed.contains("<h1>North from 15/01/2026</h1>"), qPrintable(printed));
        QVERIFY(printed.contains("<tr><td>Bandage</td><td>20/01/2026</td></tr>"));
        QVERIFY(!printed.contains("Aspirin"));  // before the date
        QVERIFY(!printed.contains("Cotton"));   // another branch

        const ReportTemplate t = ReportTemplate::fromFile(env.file("Listing.rpt"));
        // The slots already set are fitted to the template once more, so the PDF is made from the
        // same values as the print above, without another run of the report.
        t.printToPdf(env.db(), report.parameterValues(t), env.file("Listing.pdf"));
        // The text of the PDF is read back as lines. The cells of one table row come out on one
        // line with a blank between them.
        const QString text = test::pdfTextLines(env.file("Listing.pdf")).join('\n');
        QVERIFY2(text.contains("North from 15/01/2026"), qPrintable(text));
        QVERIFY2(text.contains("Bandage 20/01/2026"), qPrintable(text));
        QVERIFY(!text.contains("Aspirin"));
    }

    // Destination 0: a preview that stays open on its own, placed or
    // maximised as asked; the run returns at once.
    void previewStaysOpenWherePlaced()
    {
        test::TestEnv env;
        layOutRows(env.db());
        env.writeFile("Listing.rpt", kListing);
        // The plain window comes first, then the maximised one. Each round has to end with its
        // window gone, or the search below could find the wrong one.
        for (const bool max : {false, true}) {
            ReportControl report(env.db());
            report.reset();
            report.setPreviewWindow(max ? ReportControl::maximised() : ReportControl::placed());
            report.setReportFileName(env.file("Listing.rpt"));
            report.setParameterField(0, "From; date(2026,01,01);true");
            report.setParameterField(1, "BranchName;South;true");
            report.setDestination(ReportControl::Destination::Preview);
            report.run();
            // run() does not hand the window back, so the visible preview is looked for among the
            // application's top-level windows.
            ReportPreview* shown = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<ReportPreview*>(w); d && d->isVisible()) shown = d;
            QVERIFY(shown);
            QCOMPARE(shown->windowTitle(), QStringLiteral("Branch Listing"));
            // In front, with the keys.
            QCOMPARE(QApplication::activeWindow(), shown);
            if (max) {
                QVERIFY(shown->isMaximized());
            } else {
                QVERIFY(!shown->isMaximized());
                // geometry() leaves out the frame the window system draws, so these are the
                // position and size of the inner area.
                QCOMPARE(shown->geometry(), QRect(1, 40, 800, 520));
            }
            // Becomes null when the window is deleted, which a plain pointer could not show.
            QPointer<ReportPreview> gone(shown);
            shown->close();
            // Closing must delete the preview, not just hide it. The deletion may come after
            // close() has returned, so the check is repeated while events run.
            QTRY_VERIFY(gone.isNull());
        }
    }

    // A template's statement only reads: one that would change rows fails,
    // on its own and inside a transaction the caller holds open (which then
    // carries on), and the connection writes as before afterwards.
    void templateCannotChangeData()
    {
        test::TestEnv env;
        DbConnection& db = env.db();
        layOutRows(db);
        // RETURNING makes this UPDATE hand back rows as a SELECT does, so a template cannot be
        // judged harmless because its statement yields a result.
        env.writeFile("Writes.rpt", "#title: W\n#query:\nUPDATE RPT_ROWS SET NAME = 'gone' RETURNING NAME\n"
                                    "#body:\n<table>{{#ROWS}}<tr><td>{{NAME}}</td></tr>{{/ROWS}}</table>\n");
        const auto names = [&db] { return db.scalar("SELECT COUNT(*) FROM RPT_ROWS WHERE NAME = 'gone'").toInt(); };
        // Does nothing, so that a run which wrongly succeeded would not reach a printer.
        ReportTemplate::setPrintHandler([](const QString&, const QString&) {});
        ReportControl report(db);
        report.setReportFileName(env.file("Writes.rpt"));
        report.setDestination(ReportControl::Destination::Printer);
        QVERIFY_THROWS_EXCEPTION(AppError, report.run());
        // The exception alone is not enough: the rows must also be unchanged, as the change could
        // have been made before the error was raised.
        QCOMPARE(names(), 0);

        {
            // One insert goes before the failed run and one after it. Both must survive the
            // commit, so the failure may neither roll back the caller's work nor leave the
            // transaction unusable.
            Transaction tx(db);
            db.execute("INSERT INTO RPT_ROWS (ID, NAME, BRANCH) VALUES (4, 'Dressing', 'North')");
            QVERIFY_THROWS_EXCEPTION(AppError, report.run());
            db.execute("INSERT INTO RPT_ROWS (ID, NAME, BRANCH) VALUES (5, 'Gauze', 'North')");
            tx.commit();
        }
        QCOMPARE(names(), 0);
        // The three rows of the listing and the two inserted round the failed run: 3 + 2 = 5.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM RPT_ROWS").toInt(), 5);
        // execute returns the number of rows changed. The 1 shows that the hold on writing ended
        // with the failed runs.
        QCOMPARE(db.execute("UPDATE RPT_ROWS SET NAME = 'Lint' WHERE ID = 5"), 1);
    }

    // The program folder's copy first, else the shipped one, else the
    // program folder's path (which then is not found).
    void templateLookUp()
    {
        test::TestEnv env({}, test::DbUse::SharedReadOnly);
        // A path that starts with ":/" is a Qt resource built into the program, so the shipped
        // template is found without a file in the program folder.
        QCOMPARE(ReportTemplate::locate("Reports/Shipped.rpt"), QStringLiteral(":/qm/reports/Reports/Shipped.rpt"));
        // locate does not fail for a name found nowhere; the path it returns is what the later run
        // reports as missing.
        QCOMPARE(ReportTemplate::locate("Reports/Nowhere.rpt"), env.file("Reports/Nowhere.rpt"));
        QVERIFY(QDir(env.folder()).mkpath("Reports"));
        env.writeFile("Reports/Shipped.rpt", "#title: Own\n#body:\n<p>own</p>\n");
        QCOMPARE(ReportTemplate::locate("Reports/Shipped.rpt"), env.file("Reports/Shipped.rpt"));

        // The shipped copy runs as any other.
        QString printed;
        ReportTemplate::setPrintHandler([&](const QString&, const QString& html) { printed = html; });
        // With the folder's own copy gone the same name leads to the shipped one again, so the
        // choice is made at each call and not remembered.
        QFile::remove(env.file("Reports/Shipped.rpt"));
        ReportControl report(env.db());
        report.setReportFileName(ReportTemplate::locate("Reports/Shipped.rpt"));
        report.setParameterField(0, "Caption;ok;true");
        report.setDestination(ReportControl::Destination::Printer);
        report.run();
        QVERIFY(printed.contains("shipped ok"));

        report.setReportFileName(ReportTemplate::locate("Reports/Nowhere.rpt"));
        try {
            report.run();
            QFAIL("a missing template ran");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QStringLiteral("53 File not found"));
        }
    }

    // Reset takes every setting back: a run after it has no template.
    void resetForgetsEverything()
    {
        test::TestEnv env({}, test::DbUse::SharedReadOnly);
        ReportControl report(env.db());
        // Every setting is moved away from the value expected after the reset, so a setting that
        // reset forgot would show up below.
        report.setDiscardSavedData(true);
        report.setPreviewWindow(ReportControl::maximised());
        report.setReportFileName(env.file("X.rpt"));
        report.setParameterField(0, "P;x;true");
        report.setDestination(ReportControl::Destination::Printer);
        report.reset();
        QVERIFY(!report.discardSavedData());
        QVERIFY(!report.previewWindow().maximised);
        QVERIFY(report.reportFileName().isEmpty());
        QCOMPARE(report.destination(), ReportControl::Destination::Preview);
        env.writeFile("P.rpt", "#title: P\n#param: P text\n#body:\n[{{P}}]\n");
        report.setReportFileName(env.file("P.rpt"));
        // The template declares P, and its slot was filled before the reset. The refusal shows
        // that the slot is empty again.
        QVERIFY_THROWS_EXCEPTION(AppError, report.parameterValues(ReportTemplate::fromFile(env.file("P.rpt"))));
        report.bindKey("P", 3);
        // Bound keys are kept apart from the slots, so they need their own check: a key that
        // survived the reset would still supply P.
        report.reset();
        QVERIFY_THROWS_EXCEPTION(AppError, report.parameterValues(ReportTemplate::fromFile(env.file("P.rpt"))));
    }

    // A key the program binds reaches the parameter of its name (case
    // ignored) without a slot, and no slot of that name can change it.
    void boundKeyOutsideTheSlots()
    {
        test::TestEnv env({}, test::DbUse::SharedReadOnly);
        env.writeFile("K.rpt", "#title: K\n#param: From date\n#param: TillNo integer\n#body:\n[{{TillNo}}]\n");
        const ReportTemplate t = ReportTemplate::fromFile(env.file("K.rpt"));
        ReportControl report(env.db());
        // From is filled just so that the values can be read at all, since a declared parameter
        // without a value refuses the whole set.
        report.setParameterField(0, "From; date(2013,03,01);true");
        report.bindKey("TILLNO", 6);
        QCOMPARE(report.parameterValues(t).value("TillNo").toInt(), 6);
        // The slot comes after the binding and names the same parameter, yet 6 stays: the order of
        // the calls does not decide, the bound key goes first.
        report.setParameterField(1, "TILLNO;9;true");
        QCOMPARE(report.parameterValues(t).value("TillNo").toInt(), 6);
        // Binding the name again replaces the 6, and a text does not fit an integer parameter.
        report.bindKey("TILLNO", "x");  // still checked against the parameter's type
        QVERIFY_THROWS_EXCEPTION(AppError, report.parameterValues(t));
    }
};

}  // namespace tst_reportcontrol

// The class is named in full here because the macro stands after the end of the namespace.
QM_TEST_MAIN(tst_reportcontrol::TstReportControl)
#include "tst_reportcontrol.moc"
