// The purchase return window on the offscreen platform: what it reads as it
// opens (the first authoriser, Reprint while exits wait, the missing type),
// a product looked up with its stock on hand and accepted, the stock check
// rewriting the quantities, a supplier chosen after lines were accepted
// carried by every row, the grid's keys, Cancel and Close, and the save with
// F2: printed two seconds later when the stock left, nothing printed while
// the return waits for confirmation.
#include "answering.h"
#include "catalogue/chosensupplier.h"
#include "closedcreditorsperiod.h"
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "platform/reporttemplate.h"
#include "pos/productlists.h"
#include "progresswatch.h"
#include "returnfixture.h"
#include "sale/quantityrule.h"
#include "stock/ui/frmpurchasereturn.h"
#include "stock/ui/frmstockmoveconfirmation.h"
#include "statuslines.h"
#include "testmain.h"
#include "drugfinder.h"
#include "windowtest.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace tst_purchasereturnwindow {

using namespace qm;
using namespace qm::stock;
using namespace returnfixture;
using test::control;

// A prompt another folder owns, answering at once with what the test says.
template <class Out, class In>
class ReturnFakePrompt : public QDialog, public ui::InputOf<In>, public ui::ResultOf<Out> {
public:
    explicit ReturnFakePrompt(std::function<std::optional<Out>(const In&)> answer) : m_answer(std::move(answer)) {}
    void takeInput(const In& input) override
    {
        m_given = input;
        this->clearResult();
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            if (const auto a = m_answer(m_given)) ui::ResultOf<Out>::setResult(*a);
            accept();
        });
    }

private:
    std::function<std::optional<Out>(const In&)> m_answer;
    In m_given{};
};

struct ReturnWindowEnv {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    QStringList opened;
    QStringList printed;  // title, then the number printed, for each print
    QString lastHtml;
    std::optional<catalogue::ChosenSupplier> supplierPick;
    std::optional<Quantity> newQuantity;
    ReturnWindowEnv()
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
        test::setAnsweringOpener([this](const QString& name, WindowMode) { opened << name; });
        auto& r = WindowRegistry::instance();
        r.unload(catalogue::kSupplierNames.name());
        r.registerWindow(catalogue::kSupplierNames, [this] {
            return new ReturnFakePrompt<catalogue::ChosenSupplier, catalogue::SupplierSearch>([this](const catalogue::SupplierSearch& s) {
                opened << QStringLiteral("frmSupplierNames:") + s.namePrefix;
                return supplierPick;
            });
        });
        r.unload(pos::kReQty.name());
        r.registerWindow(pos::kReQty, [this] {
            return new ReturnFakePrompt<Quantity, Quantity>([this](const Quantity&) { return newQuantity; });
        });
        ReportTemplate::setPrintHandler([this](const QString& title, const QString& html) {
            printed << title;
            const qsizetype at = html.indexOf(QLatin1String("Transaction No: "));
            printed << (at < 0 ? QString() : html.mid(at + 16).section(QLatin1Char('<'), 0, 0));
            lastHtml = html;
        });
    }
    ~ReturnWindowEnv()
    {
        ReportTemplate::setPrintHandler({});
        setWindowOpener(nullptr);
        Clock::setFixed(QDateTime());
        endSession();
    }
    Quantity stock() { return Quantity::fromVariant(db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND WAREHOUSEID = 1", {kProduct})); }
};

QLineEdit* edit(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

void showReturnWindow(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A stock line as a pick from the drug list leaves it.
void pickLine(frmPurchaseReturn& w, int code, int pack, int warehouse = 1)
{
    edit(w, "txtPCode")->setText(QString::number(code));
    edit(w, "txtPackSize")->setText(QString::number(pack));
    edit(w, "txtBinLocationId")->setText(QString::number(warehouse));
    w.LookUpProduct();
}

void acceptReturnLine(frmPurchaseReturn& w, int code, int pack, const char* full, const char* loose)
{
    pickLine(w, code, pack);
    edit(w, "txtQtyFull")->setText(QString::fromLatin1(full));
    edit(w, "txtQtyLoose")->setText(QString::fromLatin1(loose));
    QTest::keyClick(edit(w, "txtQtyLoose"), Qt::Key_F3);
}

QString gridCell(frmPurchaseReturn& w, int r, int c)
{
    const auto* model = control<QTableView>(w, "dgCode")->model();
    return model->data(model->index(r, c)).toString();
}

class TstPurchaseReturnWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A figure no return reaches, typed by the keys as a scanner types the
    // next codes: refused in its box's words before a line is taken or
    // changed, and F2 then saves no return (a scan taken as the cost, or a
    // new quantity of 6000 on a line costing 9,999,999 a pack, ended the
    // program with "6 Overflow" as the grid painted the line).
    void figuresBeyondTheLimitAreRefusedByTheKeys_data()
    {
        QTest::addColumn<QStringList>("keys");  // box=text, each typed and left by Enter; "<F3>" accepts
        QTest::addColumn<QString>("newQuantity");  // then given to the first line by Enter in the grid; empty: none
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("lines");
        QTest::newRow("a scan as the loose units, accepted at once")
            << QStringList{"txtQtyFull=1", "txtQtyLoose=2000000001784", "<F3>"} << "" << "Qty -Loose must not be above 9,999,999" << 0;
        QTest::newRow("a scan taken as the cost")
            << QStringList{"txtQtyFull=1", "txtQtyLoose=0", "TxtCost=2000000001784"} << "" << "Cost Price must not be above 9,999,999.9999" << 0;
        QTest::newRow("a new quantity taking the line beyond the amounts' limit")
            << QStringList{"txtQtyFull=1", "txtQtyLoose=0", "TxtCost=9999999", "<F3>"} << "6000" << "Line Cost must not be above 999,999,999.99"
            << 1;
    }
    void figuresBeyondTheLimitAreRefusedByTheKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, newQuantity);
        QFETCH(QString, refusal);
        QFETCH(int, lines);
        ReturnWindowEnv e;
        frmPurchaseReturn w;
        showReturnWindow(w);
        pickLine(w, kProduct, 12);
        edit(w, "txtQtyFull")->setFocus();
        e.env.messages().clear();
        QCOMPARE(test::typeIntoBoxesByKeys(w, keys), QString());
        if (!newQuantity.isEmpty()) {
            auto* grid = control<QTableView>(w, "dgCode");
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, 0));
            e.newQuantity = *Quantity::parse(newQuantity);
            QTest::keyClick(grid, Qt::Key_Return);
        }
        QCOMPARE(e.env.messages().texts(), QStringList{refusal});
        QCOMPARE(e.env.messages().titles(), QStringList{"Purchase Return Error"});
        QCOMPARE(w.lines().count(), lines);
        // A line changed by the keys keeps its units: 12, one pack.
        if (lines) QCOMPARE(w.lines().at(0).units, Quantity(12));
        // F2 as the next key saves no return carrying the figure.
        e.env.messages().clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE QUANTITY > 12").toInt(), 0);
        if (!lines) QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
    }

    // A code typed into the description box is looked up as the box is left
    // with Tab, as with Enter; the loose quantity starts at 0, so the first
    // line is accepted with full packs alone; the box left empty searches
    // nothing.
    void aCodeIsLookedUpOnLeavingTheBox()
    {
        ReturnWindowEnv e;
        const auto finder = test::DrugFinderStandIn::install(test::DrugFinderStandIn::stockLine(kProduct, 12));
        frmPurchaseReturn w;
        showReturnWindow(w);
        QCOMPARE(edit(w, "txtQtyLoose")->text(), QStringLiteral("0"));
        test::typeInto(edit(w, "txtProduct"), QString::number(kProduct));
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_Tab);
        showReturnWindow(w);  // back from the finder
        QCOMPARE(test::DrugFinderStandIn::asked, QStringList{QString::number(kProduct)});
        QCOMPARE(edit(w, "txtProduct")->text(), QStringLiteral("Product 12"));
        QCOMPARE(edit(w, "txtPCode")->text(), QString::number(kProduct));
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtVATCode"));
        QTest::keyClick(edit(w, "txtVATCode"), Qt::Key_F3);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(w.lines().at(0).units, Quantity(12));
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtProduct"));
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_Tab);
        QCOMPARE(test::DrugFinderStandIn::asked.size(), 1);
    }

    // The first authoriser: the opening check's, only with two authorisers
    // and only when its dialog named one; Reprint off while exits wait.
    void opening_data()
    {
        QTest::addColumn<bool>("byTwo");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<QString>("first");
        QTest::newRow("two authorisers, asked") << true << true << false << "5";
        QTest::newRow("two authorisers, nobody asked") << true << false << false << "0";
        QTest::newRow("one authoriser") << false << true << true << "0";
    }
    void opening()
    {
        QFETCH(bool, byTwo);
        QFETCH(bool, asked);
        QFETCH(bool, waits);
        QFETCH(QString, first);
        ReturnWindowEnv e;
        e.db().execute("UPDATE SETUP SET AUTHORIZEDBYTWO = ?, REAUTHORIZESTOCKADJUSTMENTS = ?", {byTwo ? 1 : 0, waits ? 1 : 0});
        frmPurchaseReturn w;
        Authorisation a;
        a.by = kSupervisor;
        a.asked = asked;
        w.takeInput(a);
        showReturnWindow(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Purchase Return"));
        QCOMPARE(edit(w, "txtAuthorizedBy")->text(), first);
        QCOMPARE(control<QPushButton>(w, "cmdReprint")->isEnabled(), !waits);
        QCOMPARE(edit(w, "txtInvNo")->text(), QStringLiteral("1"));
        QCOMPARE(edit(w, "txtGrnNo")->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtProduct"));
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    // Without a 'Returns' type the window says so once as it opens, and the
    // save refuses with the two-part message, writing nothing.
    void noReturnsType()
    {
        ReturnWindowEnv e;
        e.db().execute("DELETE FROM TRANTYPE WHERE MODULE = 'Returns'");
        frmPurchaseReturn w;
        showReturnWindow(w);
        QCOMPARE(e.env.messages().texts(), QStringList{"Transaction Type Not Found\rCall Helpdesk For Assistance "});
        QCOMPARE(e.env.messages().titles(), QStringList{"Receiving Error"});
        acceptReturnLine(w, kProduct, 12, "1", "0");
        e.env.messages().clear();
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid Transaction Type\rCall Helpdesk For Assistance"});
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
    }

    // A product found: its name, pack size, VAT code and percent, the cost
    // to two decimals, the line cost, the stock on hand and the product's
    // supplier; 6 loose units accepted into the grid; the entry reset, the
    // header kept. A code not found empties the code and the stock on hand.
    void lookUpAndAccept()
    {
        ReturnWindowEnv e;
        e.db().execute("UPDATE STOCKMAST SET COSTPRICE = 10.004 WHERE PRODUCTCODE = ?", {kProduct});
        frmPurchaseReturn w;
        showReturnWindow(w);
        edit(w, "txtInvNo")->setText("INV-5");
        pickLine(w, kProduct, 12);
        QCOMPARE(edit(w, "txtProduct")->text(), QStringLiteral("Product 12"));
        QCOMPARE(edit(w, "txtPackSize")->text(), QStringLiteral("12"));
        QCOMPARE(edit(w, "txtVATCode")->text(), QStringLiteral("1"));
        QCOMPARE(edit(w, "txtTaxPecent")->text(), QStringLiteral("15"));
        QCOMPARE(control<QLabel>(w, "lblVATCode")->text(), QStringLiteral("%"));
        QCOMPARE(edit(w, "TxtCost")->text(), QStringLiteral("10.00"));
        QCOMPARE(edit(w, "txtTotal")->text(), QStringLiteral("10.00"));
        QCOMPARE(edit(w, "txtSelling")->text(), QStringLiteral("100.00"));
        QCOMPARE(edit(w, "txtSupplier")->text(), QStringLiteral("Best Pharma"));
        QCOMPARE(edit(w, "txtSuppCode")->text(), QStringLiteral("31"));
        QCOMPARE(w.stockOnHand(), Quantity(20));
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtVATCode"));
        edit(w, "txtQtyFull")->setText("0");
        edit(w, "txtQtyLoose")->setText("6");
        QTest::keyClick(edit(w, "txtQtyLoose"), Qt::Key_F3);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE((QStringList{gridCell(w, 0, 0), gridCell(w, 0, 1), gridCell(w, 0, 2), gridCell(w, 0, 3), gridCell(w, 0, 4)}),
                 (QStringList{"12", "Product 12", "6", "10.0000", "5.00"}));
        QCOMPARE((QStringList{edit(w, "txtPCode")->text(), edit(w, "txtVATCode")->text(), edit(w, "txtQtyFull")->text(),
                              edit(w, "txtQtyLoose")->text(), edit(w, "TxtCost")->text(), edit(w, "txtProduct")->text()}),
                 (QStringList{"", "1", "1", "0", "0.0000", ""}));
        QCOMPARE(w.stockOnHand(), Quantity());
        QCOMPARE(edit(w, "txtInvNo")->text(), QStringLiteral("INV-5"));
        QCOMPARE(edit(w, "txtSupplier")->text(), QStringLiteral("Best Pharma"));
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtProduct"));
        pickLine(w, 999, 1);
        QCOMPARE(e.env.messages().texts(), QStringList{"Product not found"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Supplier Returns"});
        QCOMPARE(edit(w, "txtPCode")->text(), QString());
        QCOMPARE(w.stockOnHand(), Quantity());
    }

    // F3 pressed in the cost box leaves it first, as a click on Accept does:
    // the cost is checked on the line being keyed, and a cost that is no
    // number keeps the focus in its box with no line taken.
    void acceptFromTheCostBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("cost");  // of the line taken; empty: none taken
        QTest::newRow("a cost") << "9.5" << QStringList{} << "9.5";
        QTest::newRow("a cost that is no number") << "ten" << QStringList{"Enter Numeric Value for Cost"} << "";
    }
    void acceptFromTheCostBox()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, cost);
        ReturnWindowEnv e;
        frmPurchaseReturn w;
        showReturnWindow(w);
        edit(w, "txtInvNo")->setText("INV-5");
        pickLine(w, kProduct, 12);
        edit(w, "txtQtyFull")->setText("0");
        edit(w, "txtQtyLoose")->setText("6");
        test::typeInto(edit(w, "TxtCost"), typed);
        e.env.messages().clear();
        QTest::keyClick(edit(w, "TxtCost"), Qt::Key_F3);
        QTest::qWait(0);
        QCOMPARE(e.env.messages().texts(), messages);
        if (cost.isEmpty()) {
            QCOMPARE(w.lines().count(), 0);
            QCOMPARE(QApplication::focusWidget(), edit(w, "TxtCost"));
            return;
        }
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(w.lines().at(0).cost, *Money::parse(cost));
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtProduct"));
    }

    // With the negative-stock rule, a line beyond the stock on hand is
    // refused and the quantities become 0 and what is on hand (both 0 with
    // nothing on hand); exactly the stock on hand is accepted.
    void stockCheckRewritesQuantities_data()
    {
        QTest::addColumn<QString>("onHand");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("loose");
        QTest::addColumn<QStringList>("after");  // empty: accepted
        QTest::newRow("2 packs of 12 from 20") << "20" << "2" << "0" << QStringList{"0", "20"};
        QTest::newRow("1 unit from nothing") << "0" << "0" << "1" << QStringList{"0", "0"};
        QTest::newRow("1 unit from -4") << "-4" << "0" << "1" << QStringList{"0", "0"};
        QTest::newRow("exactly 20") << "20" << "1" << "8" << QStringList{};
    }
    void stockCheckRewritesQuantities()
    {
        QFETCH(QString, onHand);
        QFETCH(QString, full);
        QFETCH(QString, loose);
        QFETCH(QStringList, after);
        ReturnWindowEnv e;
        e.db().execute("UPDATE SETUP SET DISABLESALEINTONEGATIVE = 1");
        e.db().execute("UPDATE STOCKMAST SET QUANTITY = ? WHERE PRODUCTCODE = ?", {onHand, kProduct});
        frmPurchaseReturn w;
        showReturnWindow(w);
        acceptReturnLine(w, kProduct, 12, qPrintable(full), qPrintable(loose));
        if (after.isEmpty()) {
            QCOMPARE(w.lines().count(), 1);
            QVERIFY(e.env.messages().boxes.isEmpty());
            return;
        }
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(e.env.messages().texts(), QStringList{"There is less stock than the one on your Purchase Return"});
        QCOMPARE((QStringList{edit(w, "txtQtyFull")->text(), edit(w, "txtQtyLoose")->text()}), after);
        QCOMPARE(edit(w, "txtProduct")->text(), QStringLiteral("Product 12"));
    }

    // A supplier chosen by name after a line was accepted is looked up and
    // shown, and every row of the return carries it.
    void supplierChosenAfterTheFirstLine()
    {
        ReturnWindowEnv e;
        frmPurchaseReturn w;
        showReturnWindow(w);
        acceptReturnLine(w, kProduct, 12, "0", "6");
        acceptReturnLine(w, 10, 24, "1", "0");
        QCOMPARE(edit(w, "txtSupplier")->text(), QStringLiteral("Best Pharma"));
        e.supplierPick = catalogue::ChosenSupplier{receivefixture::kSupplier, QStringLiteral("Acme Wholesale")};
        edit(w, "txtSupplier")->setFocus();
        edit(w, "txtSupplier")->setText("acme");
        edit(w, "txtInvNo")->setFocus();
        QVERIFY(e.opened.contains("frmSupplierNames:acme"));
        QCOMPARE(edit(w, "txtSupplier")->text(), QStringLiteral("Acme Wholesale"));
        QCOMPARE(edit(w, "txtSuppCode")->text(), QString::number(receivefixture::kSupplier));
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE SUPPLIERCODE = ?", {receivefixture::kSupplier}).toInt(), 2);
        // A supplier chosen and then left with Esc leaves no supplier: the save refuses.
        showReturnWindow(w);
        acceptReturnLine(w, kProduct, 12, "0", "1");
        e.supplierPick.reset();
        edit(w, "txtSupplier")->setFocus();
        edit(w, "txtSupplier")->setText("nobody");
        edit(w, "txtInvNo")->setFocus();
        QCOMPARE(edit(w, "txtSuppCode")->text(), QString());
        e.env.messages().clear();
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid supplier code"});
        QCOMPARE(w.lines().count(), 1);
    }

    // The header changed by the keys after a line was accepted (the invoice
    // number "1" made "BF-1", the invoice date a day back, a GRV number
    // typed): every row of the return is saved with what the header shows
    // at the save, the line accepted before the change as the one after. An
    // invoice box emptied after the lines is refused at the save ("Enter
    // Invoice No"), the keys back in the box, nothing written.
    void savedWithTheHeaderShownAtTheSave()
    {
        ReturnWindowEnv e;
        frmPurchaseReturn w;
        showReturnWindow(w);
        QCOMPARE(edit(w, "txtInvNo")->text(), QStringLiteral("1"));
        acceptReturnLine(w, kProduct, 12, "0", "6");
        test::typeInto(edit(w, "txtInvNo"), "BF-1");
        QTest::keyClick(edit(w, "txtInvNo"), Qt::Key_Return);
        auto* date = control<QDateEdit>(w, "dtpInvDate");
        QCOMPARE(QApplication::focusWidget(), date);
        QTest::keyClick(date, Qt::Key_Down);
        const QDate shown = date->date();
        QCOMPARE(shown, kToday.addDays(-1));
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtGrnNo"));
        test::typeInto(edit(w, "txtGrnNo"), "77");
        acceptReturnLine(w, 10, 24, "1", "0");
        QCOMPARE(w.lines().count(), 2);

        edit(w, "txtInvNo")->setFocus();
        edit(w, "txtInvNo")->selectAll();
        QTest::keyClick(edit(w, "txtInvNo"), Qt::Key_Delete);
        e.env.messages().clear();
        QTest::keyClick(edit(w, "txtInvNo"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Enter Invoice No"});
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtInvNo"));
        QCOMPARE(w.lines().count(), 2);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);

        QTest::keyClicks(edit(w, "txtInvNo"), "BF-1");
        e.env.messages().clear();
        QTest::keyClick(edit(w, "txtInvNo"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 0);
        const QString day = shown.toString(Qt::ISODate);
        QCOMPARE(receivefixture::invoiceRows(e.db()), (QStringList{"12 BF-1 " + day + " 77", "10 BF-1 " + day + " 77"}));
    }

    // The grid: Enter asks for a new quantity (15 units: value 12.50),
    // Delete takes the current line; Cancel answered No keeps the lines, Yes
    // voids them; closing with lines held asks, and No keeps the window.
    void gridKeysCancelAndClose()
    {
        ReturnWindowEnv e;
        frmPurchaseReturn w;
        showReturnWindow(w);
        acceptReturnLine(w, kProduct, 12, "0", "6");
        acceptReturnLine(w, 10, 24, "1", "0");
        acceptReturnLine(w, 11, 3, "0", "1");
        auto* grid = control<QTableView>(w, "dgCode");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        e.newQuantity = Quantity(15);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(gridCell(w, 0, 2), QStringLiteral("15"));
        QCOMPARE(gridCell(w, 0, 4), QStringLiteral("12.50"));
        QCOMPARE(w.lines().at(0).units, Quantity(15));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(w.lines().count(), 2);
        QCOMPARE(gridCell(w, 1, 0), QStringLiteral("11"));
        e.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F6);
        QCOMPARE(w.lines().count(), 2);
        e.env.messages().answer(MsgAnswer::No);
        w.close();
        QVERIFY(w.isVisible());
        QCOMPARE(e.env.messages().texts(),
                 (QStringList{"Do you want to void the return", "The you have unprocessed items. Do still want to exit"}));
        QCOMPARE(e.env.messages().titles(), (QStringList{"Purchase Return", "Stoking Operations"}));
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F6);
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(edit(w, "txtSupplier")->text(), QString());
    }

    // Lines worth fractions of a cent: the grid's "Total " shows each line as
    // the save writes it (0.83, 0.84, 0.83 for three twelfths of 10.00), as
    // the lines come, after one is taken off, and in the rows saved.
    void gridShowsTheValuesSaved()
    {
        ReturnWindowEnv e;
        frmPurchaseReturn w;
        showReturnWindow(w);
        const auto totals = [&] {
            QStringList out;
            for (int r = 0; r < w.lines().count(); ++r) out << gridCell(w, r, 4);
            return out;
        };
        for (int i = 0; i < 3; ++i) acceptReturnLine(w, kProduct, 12, "0", "1");
        QCOMPARE(totals(), (QStringList{"0.83", "0.84", "0.83"}));
        auto* grid = control<QTableView>(w, "dgCode");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(totals(), (QStringList{"0.83", "0.84"}));
        acceptReturnLine(w, kProduct, 12, "0", "1");
        const QStringList shown = totals();
        QCOMPARE(shown, (QStringList{"0.83", "0.84", "0.83"}));
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QStringList saved;
        QSqlQuery q = e.db().exec("SELECT ACC_PAYMENT FROM TRANSACTIONS ORDER BY TRANSLINENO");
        while (q.next()) saved << Money::fromVariant(q.value(0)).toString(2);
        QCOMPARE(saved, shown);
    }

    // F2: the return saved, the window emptied; with the stock leaving at
    // once it prints the voucher two seconds later, while exits wait the
    // stock stays and nothing prints.
    void saveAndPrint_data()
    {
        QTest::addColumn<bool>("waits");
        QTest::newRow("stock leaves at once") << false;
        QTest::newRow("exits wait for confirmation") << true;
    }
    void saveAndPrint()
    {
        QFETCH(bool, waits);
        ReturnWindowEnv e;
        e.db().execute("UPDATE SETUP SET REAUTHORIZESTOCKADJUSTMENTS = ?", {waits ? 1 : 0});
        frmPurchaseReturn w;
        showReturnWindow(w);
        acceptReturnLine(w, kProduct, 12, "0", "6");
        test::ProgressWatch progress;
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        // "Writing Returns" at 30, 80 through the lines, 100 once written;
        // left up for the tick when it prints, put away at once when not.
        QCOMPARE(progress.messages, QStringList{"Writing Returns"});
        QCOMPARE(progress.percents, waits ? (QList<int>{30, 80, 100, 0}) : (QList<int>{30, 80, 100}));
        QCOMPARE(progress.shown(), !waits);
        // Each step is on the screen, drawn, before the save goes on.
        QVERIFY2(progress.unseenStep().isEmpty(), qPrintable(progress.unseenStep()));
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(edit(w, "txtSupplier")->text(), QString());
        const qint64 trans = e.db().scalar("SELECT TRANSNO FROM TRANSACTIONS").toLongLong();
        QCOMPARE(e.stock(), Quantity(waits ? 20 : 14));
        QCOMPARE(e.db().scalar("SELECT CONFIRMEDBY FROM TRANSACTIONS").toInt(), waits ? 0 : int(kOperator));
        QCOMPARE(w.printArmed(), !waits);
        QVERIFY(e.printed.isEmpty());
        if (waits) {
            // Nothing armed: the tick's time goes by and nothing prints.
            QTest::qWait(StockPrintTimer::kDelayMs + 400);
            QVERIFY(e.printed.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(e.printed, (QStringList{"Goods Returned Voucher", QString::number(trans)}), 30000);
            // The voucher shows the value returned and the VAT within it.
            QVERIFY2(e.lastHtml.contains("Total: 5.00") && e.lastHtml.contains("VAT: 0.65"), qPrintable(e.lastHtml));
            // The supplier's GRV number as the window showed it, the
            // return's own number, and none of the branch's internal values.
            const QString docNo = e.db().scalar("SELECT DOCNO FROM TRANSACTIONS").toString();
            QVERIFY2(e.lastHtml.contains("GRV No: 1<") && e.lastHtml.contains("Return No: " + docNo + "<"), qPrintable(e.lastHtml));
            QVERIFY2(!e.lastHtml.contains("Rated amounts") && !e.lastHtml.contains("Branch 1"), qPrintable(e.lastHtml));
        }
        QVERIFY(!progress.shown());
        QVERIFY2(progress.unseenStep().isEmpty(), qPrintable(progress.unseenStep()));
        // The status line names what was saved and where its voucher went.
        const QString saved = "Purchase return " + e.db().scalar("SELECT DOCNO FROM TRANSACTIONS").toString() + " saved";
        QCOMPARE(w.statusText(), waits ? saved + "; it waits for the stock exit confirmation" : saved + "; voucher sent to the printer");
        QVERIFY(!w.printArmed());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A Year-End on another workstation has closed the creditors' year
    // through today. F2 refuses the return with the creditors' words and
    // stop icon before the authorisation, nothing written (no row, number,
    // ledger row, stock or balance), its lines kept; a return saved before
    // the run and waiting for its confirmation is refused its Dis-Confirm
    // (F8 in the stock exit confirmation) the same way, still waiting, its
    // amount in the opening balance the run carried. Guards a return, or a
    // return given back, on a day no listing, ageing or later Year-End
    // counts. With the period open from today F2 saves the return.
    void saveInAClosedCreditorsPeriod()
    {
        ReturnWindowEnv e;
        e.db().execute("UPDATE SETUP SET REAUTHORIZESTOCKADJUSTMENTS = 1");
        const auto waiting = postPurchaseReturn(
            e.db(), [&] {
                PurchaseReturnDocument d = returnOf(e.db(), {returnLine(kProduct, 12, "12", "10")}, true);
                d.at = QDateTime(kToday.addDays(-2), QTime(9, 0));
                return d;
            }());
        const qint64 waitingNo = std::get<SavedPurchaseReturn>(waiting).transNo;
        e.db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {kToday});
        const auto state = [&] {
            return test::scalarsOf(
                e.db(), {"SELECT COUNT(*) FROM TRANSACTIONS", "SELECT COUNT(*) FROM TRANSACTIONTOTALS", "SELECT COUNT(*) FROM ACC_GLTRANSACTIONS",
                         "SELECT NEXTTRANSACTIONNO FROM CONTROLS", "SELECT NEXTPURCHASERETURNNO FROM CONTROLS", "SELECT NEXTJOURNALID FROM CONTROLS",
                         "SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 12 AND WAREHOUSEID = 1",
                         "SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 31",
                         "SELECT DISCONFIRMEDBY FROM TRANSACTIONS WHERE TRANSLINENO = 1 AND TRANSNO = (SELECT MIN(TRANSNO) FROM TRANSACTIONS)",
                         "SELECT ACC_PAYMENT FROM TRANSACTIONS WHERE TRANSLINENO = 1 AND TRANSNO = (SELECT MIN(TRANSNO) FROM TRANSACTIONS)"});
        };
        const QString before = state();

        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        frmPurchaseReturn w;
        showReturnWindow(w);
        acceptReturnLine(w, kProduct, 12, "0", "6");
        test::f2RefusedInAClosedCreditorsPeriod(e.env.messages(), e.opened, edit(w, "txtProduct"));
        if (QTest::currentTestFailed()) return;
        QCOMPARE(state(), before);
        QCOMPARE(w.lines().count(), 1);
        w.close();

        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            e.opened << name;
            if (name == "frmAuthorise") test::answerAuthorisation(kSupervisor, true);
        });
        frmStockMoveConfirmation c;
        showReturnWindow(c);
        QCOMPARE(c.selectedTransNo(), waitingNo);
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(control<QTableView>(c, "dgStockMoveList"), Qt::Key_F8);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Are you sure you want to Dis-Confirm this Transaction",
                                                        "Invalid Transaction Date. Your Date Does Not Fall Into The Current Creditors Period"}));
        QCOMPARE(e.env.messages().titles().last(), QStringLiteral("Creditors Error"));
        QCOMPARE(e.env.messages().boxes.last().icon, MsgIcon::Stop);
        QCOMPARE(state(), before);
        QCOMPARE(control<QTableView>(c, "dgStockMoveList")->model()->rowCount(), 1);
        c.close();

        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
        e.db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {kToday.addDays(-1)});
        frmPurchaseReturn again;
        showReturnWindow(again);
        acceptReturnLine(again, kProduct, 12, "0", "6");
        e.env.messages().clear();
        QTest::keyClick(edit(again, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(again.lines().count(), 0);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE SUPPLIERCODE = 31 AND TIMETRANS = ?", {kToday}).toInt(), 1);
    }

    // Printed to a file, the voucher is named on the status line by the
    // file's name alone, its full path in the line's tool tip; the line is
    // whole inside the window at its size.
    void statusLineNamesItsFileWhole()
    {
        ReturnWindowEnv e;
        test::PrintingToFiles files;
        frmPurchaseReturn w;
        showReturnWindow(w);
        acceptReturnLine(w, kProduct, 12, "0", "6");
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(!w.printArmed(), 5000);
        const QString wrong = files.namedWholeOn(control<QLabel>(w, "lblStatus"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Reprint (F9): the number prompt asked for purchase returns (category
    // 4); the return chosen prints two seconds later; none chosen, nothing.
    void reprintByNumber()
    {
        ReturnWindowEnv e;
        auto d = returnOf(e.db(), {returnLine(kProduct, 12, "6", "10")});
        const qint64 trans = std::get<SavedPurchaseReturn>(postPurchaseReturn(e.db(), d)).transNo;
        int categoryAsked = 0;
        std::optional<pos::ReprintDocument> chosen;
        auto& r = WindowRegistry::instance();
        r.unload(pos::kTransNo.name());
        r.registerWindow(pos::kTransNo, [&] {
            return new ReturnFakePrompt<pos::ReprintDocument, pos::ReprintSearch>([&](const pos::ReprintSearch& s) {
                categoryAsked = s.categoryId;
                return chosen;
            });
        });
        frmPurchaseReturn w;
        showReturnWindow(w);
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F9);
        QCOMPARE(categoryAsked, 4);
        QVERIFY(!w.printArmed());
        chosen = pos::ReprintDocument{trans, QStringLiteral("0"), QString()};
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F9);
        QVERIFY(w.printArmed());
        QTRY_COMPARE_WITH_TIMEOUT(e.printed, (QStringList{"Goods Returned Voucher", QString::number(trans)}), 30000);
        QVERIFY(!QApplication::overrideCursor());
        r.unload(pos::kTransNo.name());
    }

    // A save while a reprint still waits for its tick: one voucher prints,
    // the one saved, and the wait pointer is gone after it.
    void aSaveWhileAReprintWaitsLeavesNoWaitPointer()
    {
        ReturnWindowEnv e;
        auto d = returnOf(e.db(), {returnLine(kProduct, 12, "6", "10")});
        const qint64 earlier = std::get<SavedPurchaseReturn>(postPurchaseReturn(e.db(), d)).transNo;
        auto& r = WindowRegistry::instance();
        r.unload(pos::kTransNo.name());
        r.registerWindow(pos::kTransNo, [&] {
            return new ReturnFakePrompt<pos::ReprintDocument, pos::ReprintSearch>([&](const pos::ReprintSearch&) {
                return std::optional<pos::ReprintDocument>(pos::ReprintDocument{earlier, QStringLiteral("0"), QString()});
            });
        });
        frmPurchaseReturn w;
        showReturnWindow(w);
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F9);
        QVERIFY(w.printArmed());
        acceptReturnLine(w, kProduct, 12, "0", "6");
        QTest::keyClick(edit(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(w.lines().count(), 0);
        const qint64 saved = e.db().scalar("SELECT MAX(TRANSNO) FROM TRANSACTIONS").toLongLong();
        QVERIFY(saved != earlier);
        QTRY_COMPARE_WITH_TIMEOUT(e.printed, (QStringList{"Goods Returned Voucher", QString::number(saved)}), 30000);
        QVERIFY(!w.printArmed());
        const bool pointerLeft = QApplication::overrideCursor() != nullptr;
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        r.unload(pos::kTransNo.name());
        QVERIFY(!pointerLeft);
    }
};

}  // namespace tst_purchasereturnwindow

QM_TEST_MAIN(tst_purchasereturnwindow::TstPurchaseReturnWindow)
#include "tst_purchasereturnwindow.moc"
