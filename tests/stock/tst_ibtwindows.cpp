// The despatch and set-off windows on the offscreen platform: the branch
// look-up, a line looked up, accepted and shown, the save with F2 and its
// print two seconds later (none while exits wait), the refusals keeping the
// lines, Cancel and the closing question, the reprint by number, the exit
// confirmation printing a confirmed despatch; the set-off saved from the
// window and a negative one authorised.
#include "answering.h"
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "despatchfixture.h"
#include "platform/reporttemplate.h"
#include "pos/productlists.h"
#include "stock/ui/frmibtreturn.h"
#include "stock/ui/frmibtsetoff.h"
#include "stock/ui/frmstockmoveconfirmation.h"
#include "core/ui/frmprogress.h"
#include "core/ui/windowregistry.h"
#include "statuslines.h"
#include "testmain.h"
#include "drugfinder.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace tst_ibtwindows {

using namespace qm;
using namespace qm::stock;
using namespace despatchfixture;
using test::control;

// The number prompt as the reprint opens it: the look-up of the number the
// test names, then it closes with what it found.
QString g_typedNumber;
class FakeTransNo : public ui::FormWindow, public ui::InputOf<pos::ReprintSearch>, public ui::ResultOf<pos::ReprintDocument> {
public:
    FakeTransNo() : FormWindow(QStringLiteral("frmTransNO"), QStringLiteral("  Trans No")) {}
    void takeInput(const pos::ReprintSearch& s) override { m_search = s; }

protected:
    void showEvent(QShowEvent* e) override
    {
        FormWindow::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            if (const auto d = pos::lookUpReprint(db(), m_search.categoryId, g_typedNumber)) setResult(*d);
            close();
        });
    }

private:
    pos::ReprintSearch m_search;
};

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    QStringList opened;
    QStringList printed;  // title, then the page, for each print
    int authoriser = 0;   // who the authorisation dialog names (0: refused)
    bool admin = true;
    Env()
    {
        test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
        Session s;
        s.user.id = kOperator;
        s.tillNo = 2;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
        Clock::setFixed(QDateTime(kToday, QTime(10, 30)));
        seed(db());
        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
        test::setAnsweringOpener([this](const QString& name, WindowMode) {
            opened << name;
            if (name == "frmAuthorise") test::answerAuthorisation(authoriser, admin && authoriser != 0);
        });
        WindowRegistry::instance().registerWindow(pos::kTransNo, [] { return new FakeTransNo; });
        ReportTemplate::setPrintHandler([this](const QString& title, const QString& html) { printed << title << html; });
    }
    ~Env()
    {
        ReportTemplate::setPrintHandler({});
        setWindowOpener(nullptr);
        Clock::setFixed(QDateTime());
        endSession();
    }
    Quantity stock() { return Quantity::fromVariant(db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ?", {kProduct})); }
};

QLineEdit* box(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The destination typed and left.
void destination(frmIBTReturn& w, const char* number)
{
    box(w, "txtFromBranch")->setFocus();
    box(w, "txtFromBranch")->setText(QString::fromLatin1(number));
    box(w, "txtProduct")->setFocus();
}

// A stock line as a pick from the drug list leaves it.
void pick(frmIBTReturn& w, int code, int pack, int warehouse = 1)
{
    box(w, "txtPCode")->setText(QString::number(code));
    box(w, "txtPackSize")->setText(QString::number(pack));
    box(w, "txtBinLocationId")->setText(QString::number(warehouse));
    w.productLookUp();
}

void acceptLine(frmIBTReturn& w, int code, int pack, const char* full, const char* loose = "0")
{
    pick(w, code, pack);
    box(w, "txtQtyFull")->setText(QString::fromLatin1(full));
    box(w, "txtQtyLoose")->setText(QString::fromLatin1(loose));
    QTest::keyClick(box(w, "txtQtyLoose"), Qt::Key_F3);
}

// Opened as the supervisor authorised it, a despatch to branch 2 of two
// packs of 12 of the product.
void openWithALine(frmIBTReturn& w)
{
    Authorisation opening;
    opening.by = kSupervisor;
    w.takeInput(opening);
    activate(w);
    destination(w, "2");
    acceptLine(w, kProduct, 12, "2");
}

QStringList row(frmIBTReturn& w, int r)
{
    const auto* model = control<QTableView>(w, "dgCode")->model();
    QStringList out;
    for (int c = 0; c < 5; ++c) out << model->data(model->index(r, c)).toString();
    return out;
}

class TstIbtWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A figure no despatch reaches, typed by the keys as a scanner types
    // the next codes after a save: refused in its box's words before any
    // line is taken (it ended the program: "6 Overflow" thrown while the
    // grid painted the line), and F2 then saves nothing. The line's units
    // and cost are worked out and refused before the line is taken.
    void figuresBeyondTheLimitAreRefusedByTheKeys_data()
    {
        QTest::addColumn<QStringList>("keys");  // box=text, each typed and left by Enter; "<F3>" accepts
        QTest::addColumn<QString>("refusal");
        QTest::newRow("scans in both quantities")
            << QStringList{"txtQtyFull=2000000001234"} << "Qty -Full must not be above 9,999,999";
        QTest::newRow("a scan as the loose units, accepted at once")
            << QStringList{"txtQtyFull=1", "txtQtyLoose=2000000001784", "<F3>"} << "Qty -Loose must not be above 9,999,999";
        QTest::newRow("a scan as the cost")
            << QStringList{"txtQtyFull=1", "txtQtyLoose=0", "TxtCost=2000000001784"} << "Cost Price must not be above 9,999,999.9999";
        QTest::newRow("full packs making more units than the limit")
            << QStringList{"txtQtyFull=9999999", "txtQtyLoose=0", "<F3>"} << "Quantity must not be above 9,999,999";
        QTest::newRow("a line cost beyond the amounts' limit")
            << QStringList{"txtQtyFull=6000", "txtQtyLoose=0", "TxtCost=9999999", "<F3>"} << "Line Cost must not be above 999,999,999.99";
        // The full packs' cost shown as the cost is left: the largest full
        // packs at the largest cost (once "6 Overflow" as Line Cost showed).
        QTest::newRow("the full packs' cost shown beyond the amounts' limit")
            << QStringList{"txtQtyFull=9999999", "txtQtyLoose=0", "TxtCost=9999999"} << "Line Cost must not be above 999,999,999.99";
    }
    void figuresBeyondTheLimitAreRefusedByTheKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, refusal);
        Env e;
        frmIBTReturn w;
        Authorisation opening;
        opening.by = kSupervisor;
        w.takeInput(opening);
        activate(w);
        destination(w, "2");
        pick(w, kProduct, 12);
        e.env.messages().clear();
        QCOMPARE(test::typeIntoBoxesByKeys(w, keys), QString());
        QCOMPARE(e.env.messages().texts(), QStringList{refusal});
        QCOMPARE(e.env.messages().titles(), QStringList{"IBT Despatch Error"});
        QCOMPARE(w.lines().count(), 0);
        // Refused as its box is left, the keys stay in the box, its figure
        // selected for the next.
        if (keys.last() != QLatin1String("<F3>")) {
            auto* held = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(held);
            QCOMPARE(held, box(w, qPrintable(keys.last().section('=', 0, 0))));
            QTRY_COMPARE(held->selectedText(), held->text());
        }
        // F2 as the next key: the box still holds what it refused, and no
        // despatch is saved (none was taken).
        e.env.messages().clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY2(!e.env.messages().texts().join('|').contains("Successfully"), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        QCOMPARE(e.stock(), Quantity(100));
    }

    // A code typed into the product box is looked up as the box is left with
    // Tab, as with Enter; the box left empty searches nothing.
    void aCodeIsLookedUpOnLeavingTheBox()
    {
        Env e;
        const auto finder = test::DrugFinderStandIn::install(test::DrugFinderStandIn::stockLine(kProduct, 12));
        frmIBTReturn w;
        activate(w);
        test::typeInto(box(w, "txtProduct"), QString::number(kProduct));
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Tab);
        activate(w);  // back from the finder
        QCOMPARE(test::DrugFinderStandIn::asked, QStringList{QString::number(kProduct)});
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Product 12"));
        QCOMPARE(box(w, "txtPCode")->text(), QString::number(kProduct));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtQtyFull"));
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_Tab);
        QTest::keyClick(box(w, "txtQtyLoose"), Qt::Key_F3);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 1);
        box(w, "txtProduct")->setFocus();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Tab);
        QCOMPARE(test::DrugFinderStandIn::asked.size(), 1);
    }

    // The destination branch: another branch shows its name; this branch or
    // a number not on file is refused and the box emptied.
    void destinationBranch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");  // empty: refused
        QTest::newRow("another branch") << "2" << "Riverside";
        QTest::newRow("this branch") << "1" << "";
        QTest::newRow("not on file") << "9" << "";
    }
    void destinationBranch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        Env e;
        frmIBTReturn w;
        activate(w);
        e.env.messages().clear();
        destination(w, qPrintable(typed));
        QCOMPARE(control<QLabel>(w, "lblBranchName")->text(), name);
        if (name.isEmpty()) {
            QCOMPARE(e.env.messages().texts(), QStringList{"       Branch not found\nLocal Branch is not accepted"});
            QCOMPARE(e.env.messages().titles(), QStringList{"IBT Despatch Error"});
            QCOMPARE(box(w, "txtFromBranch")->text(), QString());
        } else {
            QVERIFY(e.env.messages().boxes.isEmpty());
        }
    }

    // A line looked up and accepted: the entry shows the stock line's cost
    // and price, the grid its units, cost per pack and line cost; the entry
    // is reset for the next line. Cost 10.00 a pack of 30, 1 full and 15
    // loose: 45 units costing 15.00.
    void lookUpAndAccept()
    {
        Env e;
        e.db().execute("UPDATE STOCKMAST SET PACKSIZE = 30, COSTPRICE = 10 WHERE PRODUCTCODE = 11");
        frmIBTReturn w;
        activate(w);
        pick(w, kProduct, 12);
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Product 12"));
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("10.50"));
        QCOMPARE(box(w, "txtSelling")->text(), QStringLiteral("100.00"));
        QCOMPARE(box(w, "txtVATCode")->text(), QStringLiteral("1"));
        acceptLine(w, 11, 30, "1", "15");
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(row(w, 0), (QStringList{"11", "Product 11", "45", "10.0000", "15.00"}));
        QCOMPARE(box(w, "txtQtyFull")->text(), QStringLiteral("1"));
        QCOMPARE(box(w, "txtQtyLoose")->text(), QStringLiteral("0"));
        QCOMPARE(box(w, "txtPCode")->text(), QString());
        // A code that is no stock line: "Product not found", the entry reset.
        e.env.messages().clear();
        pick(w, 99, 1);
        QCOMPARE(e.env.messages().texts(), QStringList{"Product not found"});
        QCOMPARE(e.env.messages().titles(), QStringList{"IBT Despatch"});
        QCOMPARE(box(w, "txtProduct")->text(), QString());
    }

    // F2: the despatch saved, the grid emptied, the print armed; two
    // seconds later the document it was armed for prints once, with its
    // destination, whatever the header shows by then.
    void saveThenPrint()
    {
        Env e;
        frmIBTReturn w;
        openWithALine(w);
        QCOMPARE(row(w, 0), (QStringList{"12", "Product 12", "24", "10.5000", "21.00"}));
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(e.stock(), Quantity(76));
        QCOMPARE(e.db().scalar("SELECT AUTHORIZEDBY FROM TRANSACTIONS").toInt(), kSupervisor);
        // The progress window was up while the despatch was written, and is
        // put away again.
        auto* progress = qobject_cast<frmProgress*>(WindowRegistry::instance().loaded(QStringLiteral("frmProgress")));
        QVERIFY(progress);
        QVERIFY(!progress->isVisible());
        QCOMPARE(box(w, "txtFromBranch")->text(), QStringLiteral("2"));
        QVERIFY(w.printArmed());
        QVERIFY(e.printed.isEmpty());
        // The header changed before the tick: the despatch prints as saved.
        destination(w, "3");
        QCOMPARE(control<QLabel>(w, "lblBranchName")->text(), QStringLiteral("Hilltop"));
        QTRY_VERIFY_WITH_TIMEOUT(!e.printed.isEmpty(), 4000);
        QCOMPARE(e.printed.size(), 2);
        QVERIFY(e.printed[1].contains(QStringLiteral("Transaction No: %1").arg(e.db().scalar("SELECT TRANSNO FROM TRANSACTIONS").toLongLong())));
        QCOMPARE(e.printed[0], QStringLiteral("IBT Despatch"));
        QVERIFY(e.printed[1].contains("Riverside (2)"));
        QVERIFY(e.printed[1].contains("Product 12"));
        QVERIFY(!w.printArmed());
    }

    // Printed to a file, the despatch is named on the status line by the
    // file's name alone, its full path in the line's tool tip; the line is
    // whole inside the window at its size.
    void statusLineNamesItsFileWhole()
    {
        Env e;
        test::PrintingToFiles files;
        frmIBTReturn w;
        openWithALine(w);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(!w.printArmed(), 5000);
        const QString wrong = files.namedWholeOn(control<QLabel>(w, "lblStatus"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Refusals keep the lines: letters for the destination (the box
    // emptied), a closed trading day. A line whose stock line went away is
    // saved all the same, with "Item not found".
    void refusedSaveKeepsLines()
    {
        Env e;
        frmIBTReturn w;
        activate(w);
        acceptLine(w, kProduct, 12, "2");
        box(w, "txtFromBranch")->setText("two");
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Enter a valid Branch No"});
        QCOMPARE(box(w, "txtFromBranch")->text(), QString());
        QCOMPARE(w.lines().count(), 1);
        destination(w, "2");
        e.db().execute("UPDATE WORKPLANLOGS SET ZREADID = 1");
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid Transaction Date. Your Date is outside the trading day(s) range"});
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        e.db().execute("UPDATE WORKPLANLOGS SET ZREADID = 0");
        e.db().execute("UPDATE STOCKMAST SET WAREHOUSEID = 3 WHERE PRODUCTCODE = ?", {kProduct});
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Item not found"});
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE ORIGINALQTY = 0").toInt(), 1);
    }

    // While exits wait: Reprint disabled, the save leaves the stock, says so
    // and prints nothing.
    void waitingDespatchPrintsNothing()
    {
        Env e;
        e.db().execute("UPDATE SETUP SET REAUTHORIZESTOCKADJUSTMENTS = 1");
        frmIBTReturn w;
        activate(w);
        QVERIFY(!control<QPushButton>(w, "cmdReprint")->isEnabled());
        destination(w, "2");
        acceptLine(w, kProduct, 12, "2");
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"IBT Despatched Successfully"});
        QCOMPARE(e.stock(), Quantity(100));
        QVERIFY(!w.printArmed());
        QTest::qWait(2300);
        QVERIFY(e.printed.isEmpty());
    }

    // Cancel: No keeps the lines, Yes clears them. Closing with lines asks;
    // No keeps the window open.
    void cancelAndClose()
    {
        Env e;
        frmIBTReturn w;
        activate(w);
        acceptLine(w, kProduct, 12, "1");
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F6);
        QCOMPARE(w.lines().count(), 1);
        e.env.messages().answer(MsgAnswer::No);
        w.close();
        QVERIFY(w.isVisible());
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F6);
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Do you want to delete all items already returned",
                                                        "The you have unprocessed items. Do still want to exit",
                                                        "Do you want to delete all items already returned"}));
        w.close();
        QVERIFY(!w.isVisible());
    }

    // Reprint by number: another kind's number finds nothing; a despatch's
    // fills the header with its destination and prints it.
    void reprintByNumber()
    {
        Env e;
        const SavedDespatch s = std::get<SavedDespatch>(postDespatch(e.db(), despatch(e.db(), {despatchLine(kProduct, 12, "24", "10.50")}, "3")));
        frmIBTReturn w;
        activate(w);
        e.env.messages().clear();
        g_typedNumber = QString::number(s.transNo + 40);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F9);
        QCOMPARE(e.env.messages().texts(), QStringList{"Transaction NOT FOUND"});
        QVERIFY(!w.printArmed());
        g_typedNumber = QString::number(s.transNo);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F9);
        QCOMPARE(box(w, "txtFromBranch")->text(), QStringLiteral("3"));
        QCOMPARE(control<QLabel>(w, "lblBranchName")->text(), QStringLiteral("Hilltop"));
        QTRY_VERIFY_WITH_TIMEOUT(!e.printed.isEmpty(), 4000);
        QVERIFY(e.printed[1].contains("Hilltop (3)"));
    }

    // A waiting despatch confirmed in the exit confirmation window: the
    // stock leaves and its document prints (no error box).
    void confirmedDespatchPrints()
    {
        Env e;
        DespatchDocument d = despatch(e.db(), {despatchLine(kProduct, 12, "24", "10.50")});
        d.reauthorize = true;
        const qint64 trans = std::get<SavedDespatch>(postDespatch(e.db(), d)).transNo;
        frmStockMoveConfirmation c;
        activate(c);
        QCOMPARE(c.selectedTransNo(), trans);
        e.authoriser = kSupervisor;
        e.env.messages().clear();
        QTest::keyClick(control<QTableView>(c, "dgStockMoveList"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Stock Movement Confirmed Successfully"});
        QCOMPARE(e.stock(), Quantity(76));
        QCOMPARE(e.printed.value(0), QStringLiteral("IBT Despatch"));
        QVERIFY(e.printed.value(1).contains("Riverside (2)"));
    }

    // The set-off window: the branch's address shown, the amount shown
    // grouped, the row saved under the chosen type, the boxes emptied but
    // the type and date kept.
    void setOffWindow()
    {
        Env e;
        frmIbtSetOff w;
        activate(w);
        auto* types = control<QComboBox>(w, "cboTransType");
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->currentText(), QStringLiteral("IBT SETOFF"));
        box(w, "txtFromBranch")->setFocus();
        box(w, "txtFromBranch")->setText("2");
        box(w, "txtAmount")->setFocus();
        QCOMPARE(box(w, "txtBranchName")->text(), QStringLiteral("Riverside"));
        QCOMPARE(box(w, "txtStreet")->text(), QStringLiteral("14 River Road"));
        QCOMPARE(box(w, "txtArea")->text(), QStringLiteral("Riverside"));
        QCOMPARE(box(w, "txtCity")->text(), QStringLiteral("Harbour"));
        box(w, "txtAmount")->setText("12500");
        box(w, "txtFromBranch")->setFocus();
        QCOMPARE(box(w, "txtAmount")->text(), QStringLiteral("12,500.00"));
        types->setCurrentIndex(1);
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtFromBranch"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"IBT Setoff Successfully"});
        QCOMPARE(e.db().scalar("SELECT PRODUCTCODE FROM TRANSACTIONS").toInt(), 9);
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT LINETOTAL FROM TRANSACTIONS")), Money(12500));
        for (const char* name : {"txtFromBranch", "txtBranchName", "txtStreet", "txtArea", "txtCity", "txtAmount"})
            QCOMPARE(box(w, name)->text(), QString());
        QCOMPARE(types->currentText(), QStringLiteral("IBT Setoff Received"));

        // A negative amount: the warning, the dialog; the operator himself
        // is refused, another administrator lets it through.
        box(w, "txtFromBranch")->setText("3");
        box(w, "txtFromBranch")->setFocus();
        box(w, "txtAmount")->setFocus();
        box(w, "txtAmount")->setText("-40");
        e.authoriser = kOperator;
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtAmount"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Your are effecting a negative amount\nAuthorise the setoff",
                                                        "Authorization cannot be done by the logged in operator"}));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 1);
        e.authoriser = kSupervisor;
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtAmount"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Your are effecting a negative amount\nAuthorise the setoff", "IBT Setoff Successfully"}));
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT LINETOTAL FROM TRANSACTIONS WHERE IBT_BRANCH = 3")), Money(-40));
    }
};

}  // namespace tst_ibtwindows

QM_TEST_MAIN(tst_ibtwindows::TstIbtWindows)
#include "tst_ibtwindows.moc"
