// The report catalogue as the report menus and windows read it from the
// program folder: the lists each section fills, the template each title
// leads to under Reports/, a missing catalogue; and the catalogue the
// program is delivered with.
#include "core/reportcatalogue.h"
#include "core/windowcontrols.h"
#include "reports/deliveredcatalogue.h"
#include "testsupport.h"
#include "testmain.h"

#include <QFile>
#include <QtTest>

namespace tst_reportcatalogue {

using namespace qm;

// The lists the loaders fill, by "window.control".
class Lists : public WindowControls {
public:
    // Keeps a control's "items" and drops every other property. A new value replaces the list held
    // before it, so filling the same control twice does not add up.
    void set(const QString& window, const QString& control, const QString& property, const QVariant& value) override
    {
        if (property == QLatin1String("items")) items[window + QLatin1Char('.') + control] = value.toStringList();
    }
    // Answers with an invalid QVariant whatever is asked; what set has kept is read from the items
    // map instead.
    QVariant get(const QString&, const QString&, const QString&) override { return {}; }
    // Open to the test, which stores the titles it has read here under the case's list name.
    QMap<QString, QStringList> items;
};

// Each oddity serves a case below: an entry ahead of the first section, blanks after a file name,
// blanks around a title, an end mark in small letters, a second section whose head differs only in
// case, "Shared" in two sections with different files, and a sub-folder with a backslash. Changing
// one entry can therefore upset several cases, and reordering the sections changes which "Shared"
// is found first.
const QByteArray kCatalogue = "Loose,Loose.rpt\r\n"
                              "[STOCK]\r\nStock Value,StockValue.rpt   \r\n Padded ,Padded.rpt\r\nShared,First.rpt\r\n[end]\r\n"
                              "[stock]\r\nSmall,Small.rpt\r\n[END]\r\n"
                              "[POS]\r\nShared,Second.rpt\r\nSub,GL\\Sub.rpt\r\n[END]\r\n"
                              "[GLDEBTORS]\r\nDebtors,Debtors.rpt\r\n[END]\r\n"
                              "[GLCREDITORS]\r\nCreditors,Creditors.rpt\r\n[END]\r\n"
                              "[CASHBOOK]\r\nCash One,C1.rpt\r\nCash Two,C2.rpt\r\n[END]\r\n";

// The table-driven test reads kCatalogue from a program folder, where a failure shows a box. The
// second test mostly reads the delivered text directly and uses the folder just to check when it
// is written.
class TstReportCatalogue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // step: "list SECTION" (the titles a report menu hands its window), "ledger SECTION" (the
    // cash book's), "file TITLE" (the template's path under the program
    // folder). What the named list then holds (or the path), and the boxes
    // shown ("title: text").
    void catalogue_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("boxes");
        const QString all = "frmReportsAll.cboRepName";
        // Titles keep their blanks and the order of the file, unsorted. The section is closed by
        // "[end]", so the end mark is matched without regard to case, unlike the section heads.
        QTest::newRow("section in file order") << true << QStringList{"list [STOCK]"} << all
                                               << QStringList{"Stock Value", " Padded ", "Shared"} << QStringList{};
        // The head is compared exactly: a match that ignored case would give the three titles of
        // [STOCK] here.
        QTest::newRow("[stock] is no head of [STOCK]") << true << QStringList{"list [stock]"} << all << QStringList{"Small"} << QStringList{};
        QTest::newRow("debtors list") << true << QStringList{"list [GLDEBTORS]"} << "frmAccDebtorCreditorReports.cboDebtorRepName"
                                      << QStringList{"Debtors"} << QStringList{};
        QTest::newRow("creditors list") << true << QStringList{"list [GLCREDITORS]"} << "frmAccDebtorCreditorReports.cboCreditorRepName"
                                        << QStringList{"Creditors"} << QStringList{};
        QTest::newRow("a menu chosen again lists afresh") << true << QStringList{"list [POS]", "list [POS]"} << all
                                                          << QStringList{"Shared", "Sub"} << QStringList{};
        QTest::newRow("[CASHBOOK] filled twice: each title once") << true << QStringList{"ledger [CASHBOOK]", "ledger [CASHBOOK]"}
                                                                  << "frmAccReports.cboRepName" << QStringList{"Cash One", "Cash Two"}
                                                                  << QStringList{};
        // A section that is not there is an empty list without a box; a box is kept for a
        // catalogue that cannot be read.
        QTest::newRow("missing section: empty") << true << QStringList{"list [STOCKTAKE]"} << all << QStringList{} << QStringList{};
        QTest::newRow("file under Reports/, trailing blanks gone") << true << QStringList{"file Stock Value"} << ""
                                                                   << QStringList{"Reports/StockValue.rpt"} << QStringList{};
        // The two blanks after "file" matter: the first ends the word, the second belongs to the
        // title.
        QTest::newRow("title with its blanks") << true << QStringList{"file  Padded "} << "" << QStringList{"Reports/Padded.rpt"}
                                               << QStringList{};
        // An unknown title gives no file name, so the path stops at the folder. No box is shown
        // here either.
        QTest::newRow("title without its blanks: nothing") << true << QStringList{"file Padded"} << "" << QStringList{"Reports/"}
                                                           << QStringList{};
        QTest::newRow("first of two sections wins") << true << QStringList{"file Shared"} << "" << QStringList{"Reports/First.rpt"}
                                                    << QStringList{};
        // Finding a file searches the whole catalogue by title, while listing stays inside one
        // section.
        QTest::newRow("entry outside every section is found") << true << QStringList{"file Loose"} << ""
                                                              << QStringList{"Reports/Loose.rpt"} << QStringList{};
        QTest::newRow("entry outside every section is never listed") << true << QStringList{"list [POS]"} << all
                                                                     << QStringList{"Shared", "Sub"} << QStringList{};
        QTest::newRow("a sub-folder written with a backslash") << true << QStringList{"file Sub"} << "" << QStringList{"Reports/GL/Sub.rpt"}
                                                               << QStringList{};
        // The box's title is the one the caller passes in, which is why this case and the cash
        // book's differ in the title alone.
        QTest::newRow("missing catalogue: the menu's list") << false << QStringList{"list [POS]"} << all << QStringList{}
                                                            << QStringList{"Reports Error: Failed to load Report Names"};
        QTest::newRow("missing catalogue: the cash book's list")
            << false << QStringList{"ledger [CASHBOOK]"} << "frmAccReports.cboRepName" << QStringList{}
            << QStringList{"General Ledger Reports Error: Failed to load Report Names"};
        // The path is still returned, without a file name, after the box has been shown.
        QTest::newRow("missing catalogue: a title's file") << false << QStringList{"file Stock Value"} << "" << QStringList{"Reports/"}
                                                           << QStringList{"Application Error: 53 File not found"};
    }
    void catalogue()
    {
        QFETCH(bool, present);
        QFETCH(QStringList, steps);
        QFETCH(QString, list);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, boxes);
        test::TestEnv env({}, test::DbUse::SharedReadOnly);  // files alone
        if (present) env.writeFile("QuillomartReports.ini", kCatalogue);
        auto lists = std::make_shared<Lists>();
        setWindowControls(lists);
        QStringList path;
        for (const QString& step : steps) {
            // Takes everything after the first blank, later blanks included: "list [POS]" gives
            // "[POS]" and "file Stock Value" gives "Stock Value".
            const QString arg = step.section(' ', 1);
            // Assigned and not appended, so repeating a step checks that a second reading gives
            // the same titles again, each once.
            if (step.startsWith("list ")) lists->items[list] = reportTitles(arg, "Reports Error");
            else if (step.startsWith("ledger ")) lists->items[list] = reportTitles(arg, "General Ledger Reports Error");
            else path << catalogueTemplatePath(GetReportSetting(arg));
        }
        // Removed before the checks, because a failing QCOMPARE returns from the function at once
        // and would leave the controls installed for the next case.
        setWindowControls(nullptr);
        // A case that names no list is about paths and compares those collected by its "file"
        // steps.
        QCOMPARE(list.isEmpty() ? path : lists->items.value(list), expected);
        QStringList shown;
        for (const Message& m : env.messages().boxes) shown << m.title + ": " + m.text;
        QCOMPARE(shown, boxes);
    }

    // The delivered catalogue lists its reports by section, and is written
    // only into a program folder that has none.
    void deliveredCatalogue()
    {
        // The qualifier is needed: inside this class the bare name means the test function itself.
        const QByteArray text = reports::deliveredCatalogue();
        QCOMPARE(catalogueTitles(text, "[STOCK]"), (QStringList{"Stock Value", "Trading Report"}));
        for (const char* section : {"[GLDEBTORS]", "[GLCREDITORS]", "[CASHBOOK]"}) QCOMPARE(catalogueTitles(text, section).size(), 1);
        // No shipped template fits the launcher's general-ledger section: the
        // profit and loss and account listings read work tables it does not
        // build, so the section lists nothing.
        QVERIFY(catalogueTitles(text, "[GL]").isEmpty());
        // The bare file name as the catalogue has it; the Reports/ folder is put in front by
        // catalogueTemplatePath, as the cases above show.
        QCOMPARE(catalogueFile(text, "Stock Value"), QStringLiteral("StockValue.rpt"));

        test::TestEnv env({}, test::DbUse::SharedReadOnly);
        // The first call finds no catalogue in the new folder and writes one, byte for byte the
        // delivered text.
        reports::writeDeliveredCatalogue();
        QCOMPARE(env.readFile("QuillomartReports.ini"), text);
        env.writeFile("QuillomartReports.ini", "[STOCK]\r\nOwn,Own.rpt\r\n[END]\r\n");
        // The second call meets the shop's own catalogue and must leave it as it is, neither
        // replacing it nor merging into it.
        reports::writeDeliveredCatalogue();
        QCOMPARE(env.readFile("QuillomartReports.ini"), QByteArray("[STOCK]\r\nOwn,Own.rpt\r\n[END]\r\n"));
    }
};

}  // namespace tst_reportcatalogue

// The macro is used outside the namespace, so the class is named in full.
QM_TEST_MAIN(tst_reportcatalogue::TstReportCatalogue)
#include "tst_reportcatalogue.moc"
