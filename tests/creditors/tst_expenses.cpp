// Business expenses, headless: the line checks in order, the capture grid's
// rows and total through edits, the save as one journal (its number, its
// lines, its authoriser; a refusal or a failure leaving nothing and taking no
// number), the listing by either date, and the two reports read back.
#include "core/apperror.h"
#include "expensefixture.h"
#include "answering.h"
#include "platform/reportcontrol.h"
#include "platform/reporttemplate.h"
#include "testmain.h"

#include <QDir>
#include <QtTest>

namespace tst_expenses {

using namespace qm;
using namespace qm::creditors;
using test::ExpenseEnv;
using test::kToday;

ExpenseEntry goodEntry()
{
    ExpenseEntry e;
    e.date = kToday;
    e.supplierName = QStringLiteral("Acme Cleaning");
    e.supplierCode = QStringLiteral("4");
    e.typeName = QStringLiteral("Cleaning");
    e.typeId = QStringLiteral("3");
    e.description = QStringLiteral("Windows");
    e.amount = QStringLiteral("12.50");
    return e;
}

// Saved lines as the listing shows them: journal/line supplier type description operator amount.
QStringList listed(const ExpenseListing& l)
{
    QStringList out;
    for (const ExpenseListed& x : l.lines)
        out << QStringLiteral("%1/%2 %3|%4|%5|%6|%7").arg(x.journalId).arg(x.lineNo).arg(x.supplierName, x.typeName, x.description,
                                                                                         x.operatorName, x.amount.toString(2));
    return out;
}

// Drops a trigger that refuses the line with this description.
void refuseDescription(DbConnection& db, const QString& description)
{
    if (test::onPostgres()) {
        db.execute(QStringLiteral("CREATE FUNCTION refuse_expense() RETURNS trigger AS $$ BEGIN IF NEW.DESCRIPTION = '%1' THEN "
                                  "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                       .arg(description));
        db.execute(QStringLiteral("CREATE TRIGGER refuse_expense BEFORE INSERT ON EXPENSEJOURNALS FOR EACH ROW EXECUTE FUNCTION refuse_expense()"));
    } else {
        db.execute(QStringLiteral("CREATE TRIGGER refuse_expense BEFORE INSERT ON EXPENSEJOURNALS WHEN NEW.DESCRIPTION = '%1' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(description));
    }
}

void dropRefusal(DbConnection& db)
{
    db.execute(QStringLiteral("DROP TRIGGER refuse_expense") + (test::onPostgres() ? QStringLiteral(" ON EXPENSEJOURNALS") : QString()));
    if (test::onPostgres()) db.execute(QStringLiteral("DROP FUNCTION refuse_expense()"));
}

class TstExpenses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The checks in their order: the first failing one speaks, whatever else
    // is missing; zero and negative amounts pass; a reason is stored as typed.
    void lineChecks_data()
    {
        QTest::addColumn<QString>("supplierCode");
        QTest::addColumn<QString>("typeId");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("stored");   // the amount accepted
        const int none = int(FormField::None), reason = int(FormField::Description), amount = int(FormField::Amount);
        QTest::newRow("nothing chosen: the supplier first") << "" << "" << "" << "" << "Select the supplier of the service" << none << "";
        QTest::newRow("supplier code 0") << "0" << "3" << "x" << "1" << "Select the supplier of the service" << none << "";
        QTest::newRow("no type") << "4" << "" << "" << "" << "Select the expense type" << none << "";
        QTest::newRow("type id 0 (a name not found)") << "4" << "0" << "x" << "1" << "Select the expense type" << none << "";
        QTest::newRow("blank reason") << "4" << "3" << "   " << "abc" << "Specify the reason for payment" << reason << "";
        QTest::newRow("amount not a number") << "4" << "3" << "x" << "12,5x" << "capture amount paid" << amount << "";
        QTest::newRow("amount empty") << "4" << "3" << "x" << "" << "capture amount paid" << amount << "";
        QTest::newRow("zero accepted") << "4" << "3" << "x" << "0" << "" << none << "0.00";
        QTest::newRow("negative accepted") << "4" << "3" << "x" << "-12.5" << "" << none << "-12.50";
        QTest::newRow("grouped amount") << "4" << "3" << "x" << "1,234.5" << "" << none << "1234.50";
        QTest::newRow("third decimal rounded as shown") << "4" << "3" << "x" << "2.345" << "" << none << "2.35";
    }
    void lineChecks()
    {
        QFETCH(QString, supplierCode);
        QFETCH(QString, typeId);
        QFETCH(QString, description);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(int, field);
        QFETCH(QString, stored);
        ExpenseEntry e = goodEntry();
        e.supplierCode = supplierCode;
        e.typeId = typeId;
        e.description = description;
        e.amount = amount;
        const auto r = ExpenseJournal::parseLine(e);
        if (message.isEmpty()) {
            QVERIFY(std::holds_alternative<ExpenseLine>(r));
            const ExpenseLine& l = std::get<ExpenseLine>(r);
            QCOMPARE(l.amount.toString(2), stored);
            QCOMPARE(l.description, description);
            QCOMPARE(l.supplierCode, supplierCode.toInt());
            QCOMPARE(l.typeId, typeId.toInt());
            return;
        }
        QVERIFY(std::holds_alternative<Refusal>(r));
        const Refusal& f = std::get<Refusal>(r);
        QCOMPARE(f.text, message);
        QCOMPARE(f.title, message.startsWith(QLatin1String("Select the supplier")) ? QStringLiteral("Supplier Error") : QStringLiteral("Expense Error"));
        QCOMPARE(f.icon, MsgIcon::Warning);
        QCOMPARE(int(f.field), field);
    }

    // The grid's rows and the total through accepting, editing in place and
    // clearing; the total is always the sum of the rows not under edit.
    void captureAndTotal()
    {
        const auto line = [](const char* d, int amount) {
            ExpenseLine l;
            l.description = QString::fromLatin1(d);
            l.amount = Money(amount);
            return l;
        };
        const auto descriptions = [](const ExpenseCapture& c) {
            QStringList out;
            for (const ExpenseLine& l : c.lines()) out << l.description;
            return out;
        };
        ExpenseCapture c;
        QCOMPARE(c.total(), Money());
        QCOMPARE(c.accept(line("a", 10)), 0);
        QCOMPARE(c.accept(line("b", 20)), 1);
        QCOMPARE(c.accept(line("c", 30)), 2);
        QCOMPARE(c.total(), Money(60));
        // Edit in place: the amount leaves the total at the double-click and
        // the new one comes in at the acceptance.
        QCOMPARE(c.edit(1).description, QStringLiteral("b"));
        QCOMPARE(c.rowUnderEdit(), 1);
        QCOMPARE(c.total(), Money(40));
        QCOMPARE(c.accept(line("B", 25)), 1);
        QCOMPARE(descriptions(c), (QStringList{"a", "B", "c"}));
        QCOMPARE(c.total(), Money(65));
        QCOMPARE(c.rowUnderEdit(), -1);
        // A second row double-clicked while the first is under edit: the first
        // row's amount counts again, only the second is out.
        c.edit(0);
        QCOMPARE(c.total(), Money(55));
        c.edit(2);
        QCOMPARE(c.total(), Money(35));
        QCOMPARE(c.accept(line("C", 5)), 2);
        QCOMPARE(c.total(), Money(40));
        // The same row double-clicked twice leaves it out once.
        c.edit(1);
        c.edit(1);
        QCOMPARE(c.total(), Money(15));
        // Clearing ends the edit: the next line is appended.
        c.clear();
        QVERIFY(c.isEmpty());
        QCOMPARE(c.accept(line("d", 7)), 0);
        QCOMPARE(c.total(), Money(7));
        QVERIFY_THROWS_EXCEPTION(AppError, c.edit(3));
    }

    // The look-ups: the types by name, a type by its exact name (letter case
    // as the database compares it), a supplier's name.
    void lookUps()
    {
        ExpenseEnv e;
        const QStringList types = ExpenseJournal::LoadExpenseTypes(e.db());
        QVERIFY(types.size() >= 3);
        QStringList sorted = types;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(types, sorted);
        QVERIFY(ExpenseJournal::ResolveExpenseType(e.db(), QStringLiteral("Rent")) > 0);
        QCOMPARE(ExpenseJournal::ResolveExpenseType(e.db(), QStringLiteral("Rent%")), 0);
        QCOMPARE(ExpenseJournal::ResolveExpenseType(e.db(), QStringLiteral("No such type")), 0);
        QCOMPARE(ExpenseJournal::GetSupplierName(e.db(), 5), QStringLiteral("O'Neill Power"));
        QCOMPARE(ExpenseJournal::GetSupplierName(e.db(), 0), QString());
        QCOMPARE(ExpenseJournal::GetSupplierName(e.db(), 99), QString());
    }

    // Three lines saved together: one journal number, lines 1..3 in grid
    // order, the operator, no authoriser without a dialog (even when one was
    // named before), texts with apostrophes as typed; the next save takes the
    // next number.
    void saveOneJournal()
    {
        ExpenseEnv e;
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTEXPENSEJOURNALID = 41"));
        // An earlier authorisation in this session named user 8.
        nameAuthoriser(8, 2);
        const QList<ExpenseLine> lines{e.line(4, "Cleaning", "  Windows, front  ", "120.00"),
                                       e.line(5, "Electricity", "O'Neill's meter", "-15.25", kToday.addDays(-3)),
                                       e.line(4, "Rent", "Zero", "0")};
        const auto saved = ExpenseJournal::SaveExpenses(e.db(), lines, 7);
        QVERIFY(saved);
        QCOMPARE(saved->journalId, 41);
        QCOMPARE(saved->lines, 3);
        QCOMPARE(e.messages().texts(), QStringList{"Expenses saved successfully"});
        QCOMPARE(e.messages().titles(), QStringList{"Expense Error"});
        QCOMPARE(e.messages().boxes.at(0).icon, MsgIcon::Information);
        const QString cleaning = QString::number(e.type("Cleaning")), power = QString::number(e.type("Electricity")),
                      rent = QString::number(e.type("Rent"));
        QCOMPARE(e.stored(), (QStringList{"41/1/4/" + cleaning + "/  Windows, front  /120.00/2026-06-15/7/0",
                                          "41/2/5/" + power + "/O'Neill's meter/-15.25/2026-06-12/7/0",
                                          "41/3/4/" + rent + "/Zero/0.00/2026-06-15/7/0"}));
        QCOMPARE(e.counter(), 42);
        // Captured now, by the server's clock (one moment for the journal).
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT TIMETRANS) FROM EXPENSEJOURNALS")), 1);
        QVERIFY(!dayOf(e.db().scalar(QStringLiteral("SELECT MIN(TIMETRANS) FROM EXPENSEJOURNALS"))).isNull());

        const auto next = ExpenseJournal::SaveExpenses(e.db(), {e.line(4, "Rent", "June", "1500")}, 7);
        QVERIFY(next);
        QCOMPARE(next->journalId, 42);
        QCOMPARE(e.counter(), 43);
    }

    // With the branch seeking authorisation the dialog's authoriser is
    // stamped on every line; a cancelled dialog saves nothing and takes no
    // number.
    void saveAuthorisedBy_data()
    {
        QTest::addColumn<int>("authoriser");  // 0: the dialog is cancelled
        QTest::addColumn<int>("stamped");     // -1: nothing saved
        QTest::newRow("authorised by 8") << 8 << 8;
        QTest::newRow("the operator himself, allowed here") << 7 << 7;
        QTest::newRow("cancelled") << 0 << -1;
    }
    void saveAuthorisedBy()
    {
        QFETCH(int, authoriser);
        QFETCH(int, stamped);
        ExpenseEnv e;
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        QStringList opened;
        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            opened << name;
            if (name == QLatin1String("frmAuthorise")) test::answerAuthorisation(authoriser, authoriser != 0);
        });
        const qint64 before = e.counter();
        const auto saved = ExpenseJournal::SaveExpenses(e.db(), {e.line(4, "Rent", "June", "1500"), e.line(5, "Water", "June", "80")}, 7);
        QCOMPARE(opened, QStringList{"frmAuthorise"});
        if (stamped < 0) {
            QVERIFY(!saved);
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM EXPENSEJOURNALS")), 0);
            QCOMPARE(e.counter(), before);
            QVERIFY(!e.messages().texts().contains(QStringLiteral("Expenses saved successfully")));
            return;
        }
        QVERIFY(saved);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM EXPENSEJOURNALS WHERE AUTHORIZEDBY = ?"), {stamped}), 2);
    }

    // Refusals before anything is written: an empty grid after the
    // authorisation (no number taken), a database without its counters' row.
    void saveRefusals()
    {
        ExpenseEnv e;
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        int asked = 0;
        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            if (name == QLatin1String("frmAuthorise")) {
                ++asked;
                test::answerAuthorisation(8, true);
            }
        });
        const qint64 before = e.counter();
        QVERIFY(!ExpenseJournal::SaveExpenses(e.db(), {}, 7));
        QCOMPARE(asked, 1);
        QCOMPARE(e.messages().texts(), QStringList{"There is nothing to save"});
        QCOMPARE(e.messages().titles(), QStringList{"Expense Error"});
        QCOMPARE(e.counter(), before);

        e.messages().clear();
        e.db().execute(QStringLiteral("DELETE FROM CONTROLS"));
        QVERIFY(!ExpenseJournal::SaveExpenses(e.db(), {e.line(4, "Rent", "June", "1")}, 7));
        QCOMPARE(e.messages().texts(), QStringList{"Invalid Journal ID. Call Helpdesk for assistance"});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM EXPENSEJOURNALS")), 0);
    }

    // A line the database refuses, the last of three: nothing of the journal
    // stays and its number is not spent; the same lines save afterwards.
    void failedLineLeavesNothing()
    {
        ExpenseEnv e;
        const qint64 before = e.counter();
        const QList<ExpenseLine> lines{e.line(4, "Rent", "one", "1"), e.line(4, "Rent", "two", "2"), e.line(5, "Water", "boom", "3")};
        refuseDescription(e.db(), QStringLiteral("boom"));
        QVERIFY_THROWS_EXCEPTION(AppError, ExpenseJournal::SaveExpenses(e.db(), lines, 7));
        dropRefusal(e.db());
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM EXPENSEJOURNALS")), 0);
        QCOMPARE(e.counter(), before);
        QVERIFY(!e.messages().texts().contains(QStringLiteral("Expenses saved successfully")));
        const auto saved = ExpenseJournal::SaveExpenses(e.db(), lines, 7);
        QVERIFY(saved);
        QCOMPARE(saved->journalId, before);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM EXPENSEJOURNALS")), 3);
    }

    // The listing by either date: whole days at both ends (the time of day
    // plays no part), journals in number order with their lines in order,
    // lines of a missing type or user left out, a missing supplier empty.
    void listing_data()
    {
        QTest::addColumn<bool>("byCapture");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("total");
        const QDate d1(2026, 6, 1), d2(2026, 6, 2), d3(2026, 6, 3);
        QTest::newRow("effective, one day") << false << d2 << d2 << QStringList{"10/1 Acme Cleaning|Rent|ten-one|Thandi Clerk|100.00",
                                                                               "12/2 |Rent|gone supplier|Sipho Manager|7.25"}
                                            << "107.25";
        QTest::newRow("effective, three days") << false << d1 << d3
                                               << QStringList{"10/1 Acme Cleaning|Rent|ten-one|Thandi Clerk|100.00",
                                                              "10/2 O'Neill Power|Water|ten-two|Thandi Clerk|-20.00",
                                                              "11/1 Acme Cleaning|Rent|eleven|Thandi Clerk|50.00",
                                                              "12/2 |Rent|gone supplier|Sipho Manager|7.25"}
                                               << "137.25";
        QTest::newRow("captured, last moment of the day") << true << d3 << d3
                                                          << QStringList{"10/1 Acme Cleaning|Rent|ten-one|Thandi Clerk|100.00",
                                                                         "10/2 O'Neill Power|Water|ten-two|Thandi Clerk|-20.00"}
                                                          << "80.00";
        QTest::newRow("captured, first moment of the day") << true << d1 << d1
                                                           << QStringList{"11/1 Acme Cleaning|Rent|eleven|Thandi Clerk|50.00",
                                                                          "12/2 |Rent|gone supplier|Sipho Manager|7.25"}
                                                           << "57.25";
        QTest::newRow("from after to") << false << d3 << d1 << QStringList{} << "0.00";
    }
    void listing()
    {
        QFETCH(bool, byCapture);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, lines);
        QFETCH(QString, total);
        ExpenseEnv e;
        e.supplier(6, QStringLiteral("Gone Ltd"));
        const int rent = e.type("Rent"), water = e.type("Water");
        const QDate d1(2026, 6, 1), d2(2026, 6, 2), d3(2026, 6, 3);
        // Saved out of order; journal 10 captured at the last second of
        // the 3rd, 11 and 12 at midnight of the 1st.
        e.saved(11, 1, 4, rent, QStringLiteral("eleven"), "50", d1, QDateTime(d1, QTime(0, 0, 0)));
        e.saved(10, 2, 5, water, QStringLiteral("ten-two"), "-20", d3, QDateTime(d3, QTime(23, 59, 59)));
        e.saved(10, 1, 4, rent, QStringLiteral("ten-one"), "100", d2, QDateTime(d3, QTime(23, 59, 59)));
        e.saved(12, 2, 6, rent, QStringLiteral("gone supplier"), "7.25", d2, QDateTime(d1, QTime(0, 0, 0)), 8);
        e.saved(12, 1, 4, 999, QStringLiteral("type gone"), "1000", d2, QDateTime(d1, QTime(9, 0, 0)));
        e.saved(12, 3, 4, rent, QStringLiteral("user gone"), "1000", d2, QDateTime(d1, QTime(9, 0, 0)), 99);
        // Days outside every range.
        e.saved(13, 1, 4, rent, QStringLiteral("before"), "1", d1.addDays(-1), QDateTime(d1.addDays(-1), QTime(23, 59, 59)));
        e.saved(14, 1, 4, rent, QStringLiteral("after"), "1", d3.addDays(1), QDateTime(d3.addDays(1), QTime(0, 0, 0)));
        e.db().execute(QStringLiteral("DELETE FROM SUPPLIERS WHERE SUPPLIERCODE = 6"));
        const ExpenseListing l = ExpenseJournal::LoadExpenses(e.db(), ExpenseRange{from, to, byCapture});
        QCOMPARE(listed(l), lines);
        QCOMPARE(l.total.toString(2), total);
        if (!l.lines.isEmpty() && l.lines.first().journalId == 10) {
            QCOMPARE(l.lines.first().effectiveDate, d2);
            QCOMPARE(l.lines.first().capturedDay, d3);
            QCOMPARE(l.lines.first().capturedTime, QTime(23, 59, 59));
        }
    }

    // The report parameters as the report control reads them, and each
    // report read back from its PDF: the range, the branch name, each
    // journal's lines and total, the grand total. The template follows the
    // kind of date; a program-folder copy wins.
    void reports_data()
    {
        QTest::addColumn<bool>("byCapture");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("by effective date") << false << "Expenses By Effective Date"
                                           << QStringList{"ten-one", "ten-two", "eleven", "120.00", "170.00"} << QStringList{"outside"};
        QTest::newRow("by capturing date") << true << "Expenses By Capturing Date"
                                           << QStringList{"ten-one", "ten-two", "120.00", "120.00"} << QStringList{"eleven", "outside"};
    }
    void reports()
    {
        QFETCH(bool, byCapture);
        QFETCH(QString, title);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        ExpenseEnv e;
        const int rent = e.type("Rent"), water = e.type("Water");
        const QDate d1(2026, 6, 1), d3(2026, 6, 3);
        e.saved(10, 1, 4, rent, QStringLiteral("ten-one"), "100", d1, QDateTime(d3, QTime(23, 59, 59)));
        e.saved(10, 2, 5, water, QStringLiteral("ten-two"), "20", d3, QDateTime(d3, QTime(23, 59, 59)));
        e.saved(11, 1, 4, rent, QStringLiteral("eleven"), "50", d3, QDateTime(d1.addDays(-1), QTime(12, 0, 0)));
        e.saved(12, 1, 4, rent, QStringLiteral("outside"), "9", d3.addDays(1), QDateTime(d3.addDays(1), QTime(0, 0, 0)));
        const ExpenseRange range{d1, d3, byCapture};

        const QStringList slotTexts = ExpenseJournal::reportParameters(range, QStringLiteral("Main Street"));
        QCOMPARE(slotTexts, (QStringList{"From; date(2026,06,01);true", "TO; date(2026,06,03);true", "BRANCHNAME;Main Street;true"}));
        const QString file = ExpenseJournal::reportFile(range);
        QVERIFY(file.startsWith(QLatin1String(":/qm/reports/KvorReps/")));
        ReportControl control(e.db());
        control.setReportFileName(file);
        for (int i = 0; i < slotTexts.size(); ++i) control.setParameterField(i, slotTexts.at(i));
        const ReportTemplate report = ReportTemplate::fromFile(file);
        QCOMPARE(report.title(), title);
        QCOMPARE(report.parameterNames(), (QStringList{"From", "TO", "BRANCHNAME"}));
        const QString pdf = e.env->file(QStringLiteral("expenses.pdf"));
        report.printToPdf(e.db(), control.parameterValues(report), pdf);
        const QString text = test::pdfTextLines(pdf).join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QStringLiteral("Branch: Main Street")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("01/06/2026")) && text.contains(QStringLiteral("03/06/2026")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Total Expenses: ") + present.last()), qPrintable(text));
        for (const QString& p : present) QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral(" missing from\n") + text));
        for (const QString& a : absent) QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral(" in\n") + text));

        // The preview goes through the same template and values.
        QString previewed;
        ReportTemplate::setPreviewHandler([&](const QString& t, const QString& html) { previewed = t + QLatin1Char('\n') + html; });
        ExpenseJournal::PreviewExpenses(e.db(), range, QStringLiteral("Main Street"));
        ReportTemplate::setPreviewHandler({});
        QVERIFY(previewed.startsWith(title));
        QVERIFY(previewed.contains(QStringLiteral("ten-one")));

        // A copy in the program folder wins.
        const QString name = byCapture ? QStringLiteral("ExpensesByCapturingDate.rpt") : QStringLiteral("ExpensesByEffectiveDate.rpt");
        QDir().mkpath(e.env->file(QStringLiteral("KvorReps")));
        e.env->writeFile(QStringLiteral("KvorReps/") + name,
                         "#title: Own\n#param: From date\n#param: TO date\n#param: BRANCHNAME text\n#body:\n<p>{{BRANCHNAME}}</p>\n");
        QCOMPARE(ExpenseJournal::reportFile(range), e.env->file(QStringLiteral("KvorReps/") + name));
    }

    // A range's last day bound as the day after it (":TO+1") only for a date
    // parameter; on a number the "+1" stays part of the statement.
    void templateDayAfter()
    {
        ExpenseEnv e;
        const ReportTemplate t = ReportTemplate::fromText(
            "#param: TO date\n#param: N integer\n#query:\nSELECT :TO+1 AS D, :N+1 AS M, :N+10 AS K FROM CONTROLS\n#body:\n{{#ROWS}}[{{D|date}}|{{M}}|{{K}}]{{/ROWS}}\n");
        const QString html = t.renderHtml(e.db(), {{QStringLiteral("TO"), QDate(2026, 6, 30)}, {QStringLiteral("N"), 4}});
        QVERIFY2(html.contains(QStringLiteral("[01/07/2026|5|14]")), qPrintable(html));
    }
};

}  // namespace tst_expenses

QM_TEST_MAIN(tst_expenses::TstExpenses)
#include "tst_expenses.moc"
