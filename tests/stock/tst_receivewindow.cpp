// The receiving window on the offscreen platform: Enter moving on through
// the fields (and a product box left as it was searching nothing), Accept's
// refusals in their order, a line accepted into the grid and the totals,
// Delete and Cancel, the question before a window holding lines closes,
// and a note saved with F2; the auto-saved lines following the grid and
// fetched back in another sitting (a receipt fetched elsewhere first is not
// reloaded); the note printed two seconds after its save or its reprint, for
// the document it was armed for, and nothing printed once the window has
// closed; Talker handing the note's number to the labels window; the batch
// expiry typed by keys.
#include "answering.h"
#include "closedcreditorsperiod.h"
#include "core/counters.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "expirykeys.h"
#include "platform/reporttemplate.h"
#include "pos/productlists.h"
#include "progresswatch.h"
#include "receivefixture.h"
#include "sale/quantityrule.h"
#include "stock/labels.h"
#include "stock/ui/frmreceive.h"
#include "testmain.h"
#include "tillcash/tillcashschema.h"
#include "windowtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace tst_receivewindow {

using namespace qm;
using namespace qm::stock;
using namespace receivefixture;
using test::control;

QList<SchemaModule> windowModules()
{
    QList<SchemaModule> m = modules();
    m << tillcash::tradingPeriodsSchemaModule();
    return m;
}

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{windowModules()};
    DbConnection& db() { return env.db(); }
    QStringList opened;
    int authoriser = 0;  // who the authorisation dialog names (0: refused)
    Env()
    {
        test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
        Session s;
        s.user.id = 4;
        s.tillNo = 2;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
        Clock::setFixed(QDateTime(kToday, QTime(10, 30)));
        seed(db());
        product(db(), 10);
        line(db(), 10, 1, "6", "10", "23", 1, "20");
        test::setAnsweringOpener([this](const QString& name, WindowMode) {
            opened << name;
            if (name == "frmAuthorise") test::answerAuthorisation(authoriser, authoriser != 0);
        });
    }
    ~Env()
    {
        setWindowOpener(nullptr);
        Clock::setFixed(QDateTime());
        endSession();
    }
    void openTradingDay() { db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)", {kToday, kToday}); }
};

QLineEdit* box(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

// A prompt another folder owns, answering at once with what the test says.
template <class Out, class In>
class FakePrompt : public QDialog, public ui::InputOf<In>, public ui::ResultOf<Out> {
public:
    explicit FakePrompt(std::function<std::optional<Out>(const In&)> answer) : m_answer(std::move(answer)) {}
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

// The labels window as far as a stock document window sees it.
class FakeLabels : public QWidget, public ui::InputOf<LabelDocument> {
public:
    static inline QList<std::optional<qint32>> handed;
    void takeInput(const LabelDocument& d) override { handed << d.transNo; }
};

// What the report engine sent to the printer.
struct Printed {
    QStringList pages;
    Printed()
    {
        ReportTemplate::setPrintHandler([this](const QString& title, const QString& html) { pages << title + "|" + html; });
    }
    ~Printed() { ReportTemplate::setPrintHandler({}); }
};

void answerQuantity(int units)
{
    WindowRegistry::instance().unload(pos::kReQty.name());
    WindowRegistry::instance().registerWindow(pos::kReQty, [units] {
        return new FakePrompt<Quantity, Quantity>([units](const Quantity&) { return std::optional<Quantity>(Quantity(units)); });
    });
}

void answerReprint(qint64 transNo, int* categoryAsked)
{
    WindowRegistry::instance().unload(pos::kTransNo.name());
    WindowRegistry::instance().registerWindow(pos::kTransNo, [transNo, categoryAsked] {
        return new FakePrompt<pos::ReprintDocument, pos::ReprintSearch>([transNo, categoryAsked](const pos::ReprintSearch& s) {
            *categoryAsked = s.categoryId;
            return transNo ? std::optional<pos::ReprintDocument>(pos::ReprintDocument{transNo, "0", ""}) : std::nullopt;
        });
    });
}

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The line of a product as a pick from the product list leaves it.
void pickProduct(frmReceive& w, int code)
{
    box(w, "TxtPCode")->setText(QString::number(code));
    box(w, "txtPackSize")->setText("1");
    box(w, "txtBinLocationId")->setText("1");
    w.LookUpProduct();
}
void pickProduct10(frmReceive& w) { pickProduct(w, 10); }

// The product's line of so many packs at the cost (10.00 unless given),
// accepted with F3.
void acceptProduct(frmReceive& w, int code, const char* packs, const char* cost = "10")
{
    pickProduct(w, code);
    box(w, "txtQtyFull")->setText(packs);
    box(w, "TxtCost")->setText(cost);
    QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
}

QList<QPair<int, QString>> storedLines(DbConnection& db)
{
    QList<QPair<int, QString>> out;
    QSqlQuery q = db.exec("SELECT PRODUCTCODE, QUANTITY FROM TEMPTRANS ORDER BY TEMPTRANSNO, LINENO");
    while (q.next()) out << qMakePair(q.value(0).toInt(), fmt::plain(Quantity::fromVariant(q.value(1))));
    return out;
}

class TstReceiveWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A figure no delivery reaches, typed by the keys as a scanner types the
    // next codes: refused in its box's words before any line is taken, the
    // grid and the totals as they were, and F2 then saves no note (it showed
    // "6 Overflow", a blank row and totals of 0.00, and F2 then wrote a note
    // of 15,360,000,011,589.10, "Goods Received Successfully.").
    void figuresBeyondTheLimitAreRefusedByTheKeys_data()
    {
        QTest::addColumn<QStringList>("keys");  // box=text, each typed and left by Enter; "<F3>" accepts
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a scan as the full packs") << QStringList{"txtQtyFull=2000000001234"} << "Qty -Full must not be above 9,999,999";
        QTest::newRow("a scan as the loose units, accepted at once")
            << QStringList{"txtQtyFull=1", "txtQtyLoose=2000000001784", "<F3>"} << "Qty-Loose must not be above 9,999,999";
        QTest::newRow("a scan as the cost")
            << QStringList{"txtQtyFull=1", "txtQtyLoose=0", "TxtCost=6001234567890"} << "Cost Price must not be above 9,999,999.9999";
        QTest::newRow("a line worth more than the amounts' limit")
            << QStringList{"txtQtyFull=9999999", "txtQtyLoose=0", "TxtCost=200", "<F3>"} << "Total must not be above 999,999,999.99";
    }
    void figuresBeyondTheLimitAreRefusedByTheKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, refusal);
        Env e;
        e.openTradingDay();
        const auto owed = [&e] {
            return e.db().scalar("SELECT COALESCE(SUM(CURRENT_BALANCE), 0) FROM CREDITOR_BALS").toString();
        };
        const QString owedBefore = owed();
        frmReceive w;
        activate(w);
        pickProduct10(w);
        box(w, "txtQtyFull")->setFocus();
        e.env.messages().clear();
        QCOMPARE(test::typeIntoBoxesByKeys(w, keys), QString());
        QCOMPARE(e.env.messages().texts(), QStringList{refusal});
        QCOMPARE(e.env.messages().titles(), QStringList{"Receiving Error"});
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(control<QTableWidget>(w, "dgCode")->rowCount(), 0);
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("0.00"));
        // F2 as the next key saves no note.
        e.env.messages().clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY2(!e.env.messages().texts().join('|').contains("Successfully"), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        QCOMPARE(owed(), owedBefore);
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10")), Quantity(6));
    }

    // Enter moves on as Tab does; in the product box only when its text is
    // the one it had on entry (no search).
    void enterMovesOn()
    {
        Env e;
        frmReceive w;
        activate(w);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtVATCode"));
        QTest::keyClick(box(w, "txtVATCode"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtSupplier"));
        QVERIFY(e.env.messages().boxes.isEmpty());
        box(w, "TxtInvNo")->setFocus();
        QTest::keyClick(box(w, "TxtInvNo"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "TxtGrnNo"));
    }

    // Accept's refusals, each with its box and nothing accepted.
    void acceptRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no product") << "TxtPCode" << "" << "Enter Product Code and Description";
        QTest::newRow("full packs no number") << "txtQtyFull" << "x" << "Enter valid quantity figures";
        QTest::newRow("nothing received") << "txtQtyFull" << "0" << "Enter valid quantity figure";
        QTest::newRow("negative cost") << "TxtCost" << "-1" << "Enter Valid cost price";
        QTest::newRow("no selling price") << "txtSelling" << "0" << "Invalid Selling Price";
        QTest::newRow("no price before VAT") << "TxtPriceB4Tax" << "0" << "Invalid Price before VAT";
        QTest::newRow("no supplier code") << "txtSuppCode" << "" << "Invalid supplier code";
        QTest::newRow("no invoice number") << "TxtInvNo" << "" << "Enter Invoice number";
        QTest::newRow("no VAT percent") << "txtTaxPecent" << "" << "Invalid VAT code";
    }
    void acceptRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Env e;
        frmReceive w;
        activate(w);
        pickProduct10(w);
        box(w, "txtBatchNo")->setFocus();  // F3 is pressed there
        box(w, field.toLatin1())->setText(value);
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtBatchNo"), Qt::Key_F3);
        QCOMPARE(e.env.messages().texts(), QStringList{message});
        QCOMPARE(e.env.messages().titles(), QStringList{"Receiving Error"});
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(control<QTableWidget>(w, "dgCode")->rowCount(), 0);
        if (field == "txtTaxPecent") QCOMPARE(QApplication::focusWidget(), box(w, "txtVATCode"));
    }

    // A product looked up fills the line; Accept takes it into the grid and
    // the totals and empties the line for the next one; the supplier stays.
    void acceptDeleteAndCancel()
    {
        Env e;
        frmReceive w;
        activate(w);
        pickProduct10(w);
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Product 10"));
        QCOMPARE(box(w, "txtSupplier")->text(), QStringLiteral("Best Pharma"));
        QCOMPARE(box(w, "txtTaxPecent")->text(), QStringLiteral("15"));
        QCOMPARE(box(w, "txtSelling")->text(), QStringLiteral("23.00"));
        box(w, "txtQtyFull")->setText("2");
        box(w, "TxtCost")->setText("11.50");
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        auto* grid = control<QTableWidget>(w, "dgCode");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("2"));
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("23.00"));
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("23.00"));
        QCOMPARE(box(w, "txtVatTot")->text(), QStringLiteral("3.00"));
        QCOMPARE(box(w, "txtExcluciveTot")->text(), QStringLiteral("20.00"));
        QCOMPARE(box(w, "TxtPCode")->text(), QString());
        QCOMPARE(box(w, "txtSuppCode")->text(), QString::number(kOtherSupplier));
        // Delete on the grid takes the line and its totals off.
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("0.00"));
        // Cancel answered Yes clears the note and its supplier.
        pickProduct10(w);
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        QCOMPARE(w.lines().count(), 1);
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F6);
        QCOMPARE(e.env.messages().texts(), QStringList{"Do you want to delete all items already received"});
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(box(w, "txtSupplier")->text(), QString());
    }

    // F3 pressed in the cost or the selling price box leaves the box first,
    // as a click on Accept does: its check runs on the line being keyed, and
    // the line Accept takes holds what the check made of it; nothing is
    // checked again on the emptied boxes after it.
    void acceptFromAPriceBox_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("vatInclusive");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("cost");     // of the line taken; empty: none taken
        QTest::addColumn<QString>("selling");
        QTest::newRow("cost box") << "TxtCost" << "10" << true << QStringList{} << "10" << "23";
        // The cost keyed without VAT gets it, and the price is raised to the mark-up.
        QTest::newRow("cost box, VAT added on leaving") << "TxtCost" << "100" << false << QStringList{} << "115" << "165.31";
        QTest::newRow("selling price box") << "txtSelling" << "30" << true << QStringList{} << "20" << "30";
        // Put back as the operator moves on, but never taken by Accept: the
        // price stays as typed and no line is added.
        QTest::newRow("selling price below cost")
            << "txtSelling" << "15" << true << QStringList{"Selling price cannot be less than the cost price"} << "" << "";
        QTest::newRow("cost not a number") << "TxtCost" << "ten" << true << QStringList{"Enter Numeric Value for Cost"} << "" << "";
    }
    void acceptFromAPriceBox()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(bool, vatInclusive);
        QFETCH(QStringList, messages);
        QFETCH(QString, cost);
        QFETCH(QString, selling);
        Env e;
        frmReceive w;
        activate(w);
        pickProduct10(w);
        control<QCheckBox>(w, "chkIsVatIncluded")->setChecked(vatInclusive);
        box(w, "TxtCost")->setText("20");  // the supplier's cost, as on the invoice
        QLineEdit* keyed = box(w, boxName.toLatin1());
        test::typeInto(keyed, typed);
        e.env.messages().clear();
        QTest::keyClick(keyed, Qt::Key_F3);
        QCOMPARE(e.env.messages().texts(), messages);
        if (cost.isEmpty()) {
            QCOMPARE(w.lines().count(), 0);
            QCOMPARE(QApplication::focusWidget(), keyed);  // refused: the box keeps the focus
            QCOMPARE(keyed->text(), typed);
            return;
        }
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(control<QTableWidget>(w, "dgCode")->rowCount(), 1);
        QCOMPARE(w.lines().at(0).cost, *Money::parse(cost));
        QCOMPARE(w.lines().at(0).selling, *Money::parse(selling));
        // The next line starts in the product box, its boxes emptied.
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
        QCOMPARE(box(w, "TxtPCode")->text(), QString());
        QTest::qWait(0);
        QCOMPARE(e.env.messages().texts(), messages);
    }

    // The cost keyed without VAT gets it once: leaving the box again with
    // the derived figure in it adds nothing more.
    void costDerivedOnce()
    {
        Env e;
        frmReceive w;
        activate(w);
        pickProduct10(w);
        control<QCheckBox>(w, "chkIsVatIncluded")->setChecked(false);
        box(w, "txtDiscount")->setText("12.5");
        test::typeInto(box(w, "TxtCost"), "100");
        QTest::keyClick(box(w, "TxtCost"), Qt::Key_Tab);
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("101.2000"));  // 115 × 0.88
        box(w, "TxtCost")->setFocus();
        QTest::keyClick(box(w, "TxtCost"), Qt::Key_Tab);
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("101.2000"));
    }

    // A window holding lines asks before it closes; No keeps it all.
    void closeQuestion()
    {
        Env e;
        frmReceive w;
        activate(w);
        pickProduct10(w);
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Escape);
        QCOMPARE(e.env.messages().texts(), QStringList{"The you have unprocessed items. Do still want to exit"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Stoking Operations"});
        QVERIFY(w.isVisible());
        QCOMPARE(w.lines().count(), 1);
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F7);
        QVERIFY(!w.isVisible());
    }

    // An empty window closes without a question.
    void emptyWindowClosesAtOnce()
    {
        Env e;
        frmReceive w;
        activate(w);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    // Who authorised a note: nobody asked without the settings; the one
    // authoriser with receiving security; with two, the opening gate's
    // authoriser first and the save's second, never the same one, and never
    // an authoriser left over from an earlier dialog.
    void authorisers_data()
    {
        QTest::addColumn<bool>("byTwo");
        QTest::addColumn<bool>("enforce");
        QTest::addColumn<int>("openedBy");  // the opening gate's authoriser (-1: the gate asked nobody)
        QTest::addColumn<int>("dialog");    // whom the save's dialog names (0: refused)
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("first");     // -1: nothing saved
        QTest::addColumn<int>("second");
        QTest::newRow("no security: no dialog, both 0") << false << false << -1 << 5 << "" << 0 << 0;
        QTest::newRow("receiving security: the one authoriser") << false << true << -1 << 5 << "" << 5 << 0;
        QTest::newRow("two: the opening one and the save's") << true << false << 3 << 5 << "" << 3 << 5;
        QTest::newRow("two: the same one refused") << true << false << 3 << 3
                                                   << "First Authorizer cannot not be the same as second authorizer" << -1 << 0;
        QTest::newRow("two: an opening that asked nobody names 0") << true << true << -1 << 5 << "" << 0 << 5;
        QTest::newRow("dialog refused: nothing saved") << false << true << -1 << 0 << "" << -1 << 0;
    }
    void authorisers()
    {
        QFETCH(bool, byTwo);
        QFETCH(bool, enforce);
        QFETCH(int, openedBy);
        QFETCH(int, dialog);
        QFETCH(QString, message);
        QFETCH(int, first);
        QFETCH(int, second);
        Env e;
        e.openTradingDay();
        e.db().execute("UPDATE SETUP SET AUTHORIZEDBYTWO = ?, ENFORCERECEIVINGSECURITY = ?", {int(byTwo), int(enforce)});
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        frmReceive w;
        Authorisation opening;
        opening.by = openedBy < 0 ? 9 : openedBy;
        opening.asked = openedBy >= 0;
        w.takeInput(opening);
        activate(w);
        pickProduct10(w);
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        nameAuthoriser(9, 0);  // left by some earlier dialog
        e.authoriser = dialog;
        e.env.messages().clear();
        e.opened.clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.opened.contains("frmAuthorise"), byTwo || enforce);
        if (!message.isEmpty()) QCOMPARE(e.env.messages().texts(), QStringList{message});
        const auto row = e.db().firstRow("SELECT AUTHORIZEDBY, AUTHORIZERTWO FROM TRANSACTIONS");
        if (first < 0) {
            QVERIFY(!row);
            QCOMPARE(w.lines().count(), 1);
            return;
        }
        QVERIFY(row);
        QCOMPARE(row->value(0).toInt(), first);
        QCOMPARE(row->value(1).toInt(), second);
    }

    // F2 refuses outside the trading day and saves inside it: the note
    // posted, the window emptied, the tick saying it was saved.
    void saveWithF2()
    {
        Env e;
        frmReceive w;
        activate(w);
        acceptProduct(w, 10, "4", "12");
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid Transaction Date. Your Date is outside the trading day(s) range"});
        QCOMPARE(w.lines().count(), 1);
        e.openTradingDay();
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("0.00"));
        QVERIFY(!box(w, "txtDocNo")->text().isEmpty());
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10")), Quantity(10));
        QCOMPARE(e.db().scalar("SELECT SUPPLIERCODE FROM TRANSACTIONS").toInt(), kOtherSupplier);
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {kOtherSupplier})),
                 m("148"));
        QVERIFY(w.printArmed());
        QTRY_COMPARE_WITH_TIMEOUT(e.env.messages().texts(), QStringList{"Goods Received Successfully.\rSystem is not configured to print GRNs."},
                                  5000);
    }

    // The header changed by the keys after a line was accepted (the invoice
    // number "1" made "BF-1", a GRN number typed, the invoice date a day
    // back): the note is saved with what the header shows at the save, on
    // every row, the line accepted before the change as the one after; the
    // lines stored for Fetch after the change hold it too. An invoice box
    // emptied after the lines is refused at the save in Accept's words, the
    // keys back in the box, nothing written. Guards a note saved and sent
    // on with the invoice number its first line was accepted under while
    // the screen showed another.
    void savedWithTheHeaderShownAtTheSave()
    {
        Env e;
        e.openTradingDay();
        product(e.db(), 11);
        line(e.db(), 11, 1, "0", "10", "23", 1, "20");
        frmReceive w;
        activate(w);
        QCOMPARE(box(w, "TxtInvNo")->text(), QStringLiteral("1"));
        acceptProduct(w, 10, "2", "12");
        test::typeInto(box(w, "TxtInvNo"), "BF-1");
        QTest::keyClick(box(w, "TxtInvNo"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "TxtGrnNo"));
        test::typeInto(box(w, "TxtGrnNo"), "4711");
        QTest::keyClick(box(w, "TxtGrnNo"), Qt::Key_Return);
        auto* date = control<QDateEdit>(w, "dtpInvDate");
        QCOMPARE(QApplication::focusWidget(), date);
        QTest::keyClick(date, Qt::Key_Down);
        const QDate shown = date->date();
        QCOMPARE(shown, kToday.addDays(-1));
        acceptProduct(w, 11, "3", "10");
        QCOMPARE(w.lines().count(), 2);
        QCOMPARE(e.db().scalar("SELECT INVOICENO FROM TEMPTRANS WHERE PRODUCTCODE = 11").toString(), QStringLiteral("BF-1"));

        box(w, "TxtInvNo")->setFocus();
        box(w, "TxtInvNo")->selectAll();
        QTest::keyClick(box(w, "TxtInvNo"), Qt::Key_Delete);
        QTest::keyClick(box(w, "TxtInvNo"), Qt::Key_Tab);
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Enter Invoice number"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Receiving Error"});
        QCOMPARE(QApplication::focusWidget(), box(w, "TxtInvNo"));
        QCOMPARE(w.lines().count(), 2);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);

        QTest::keyClicks(box(w, "TxtInvNo"), "BF-1");
        e.env.messages().clear();
        QTest::keyClick(box(w, "TxtInvNo"), Qt::Key_F2);
        QCOMPARE(w.lines().count(), 0);
        const QString day = shown.toString(Qt::ISODate);
        QCOMPARE(invoiceRows(e.db()), (QStringList{"10 BF-1 " + day + " 4711", "11 BF-1 " + day + " 4711"}));
    }

    // A Year-End on another workstation has closed the creditors' year
    // through today (a run in December closes it to 31 December): F2 refuses
    // the note with the creditors' words and stop icon before any authoriser
    // is asked, and writes nothing (no row, number, ledger row, stock or
    // balance; the auto-saved lines kept), the lines staying in the grid.
    // Guards a note that raises what its supplier is owed on a day no
    // listing, ageing or later Year-End counts. With the period open from
    // today the same keys save it.
    void saveInAClosedCreditorsPeriod()
    {
        Env e;
        e.openTradingDay();
        e.db().execute("UPDATE SETUP SET ENFORCERECEIVINGSECURITY = 1");
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        e.authoriser = 5;
        frmReceive w;
        activate(w);
        acceptProduct(w, 10, "4", "12");
        QCOMPARE(w.lines().count(), 1);
        e.db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {kToday});
        const auto state = [&] {
            return test::scalarsOf(e.db(), {"SELECT COUNT(*) FROM TRANSACTIONS", "SELECT COUNT(*) FROM TRANSACTIONTOTALS",
                                            "SELECT COUNT(*) FROM ACC_GLTRANSACTIONS", "SELECT COUNT(*) FROM TEMPTRANS", "SELECT COUNT(*) FROM CREDITOR_BALS",
                                            "SELECT NEXTTRANSACTIONNO FROM CONTROLS", "SELECT NEXTPURCHASENO FROM CONTROLS",
                                            "SELECT NEXTJOURNALID FROM CONTROLS", "SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10",
                                            "SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 31"});
        };
        const QString before = state();
        test::f2RefusedInAClosedCreditorsPeriod(e.env.messages(), e.opened, box(w, "txtProduct"));
        if (QTest::currentTestFailed()) return;
        QCOMPARE(state(), before);
        QCOMPARE(w.lines().count(), 1);
        QVERIFY(!w.printArmed());

        e.db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {kToday.addDays(-1)});
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QVERIFY(e.opened.contains("frmAuthorise"));
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {kOtherSupplier})),
                 m("148"));
        // Dated after the last ageing day: the listings count it.
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE SUPPLIERCODE = ? AND TIMETRANS > ?", {kOtherSupplier, kToday.addDays(-1)})
                     .toInt(),
                 1);
    }

    // The batch expiry typed by keys, with slashes or as digits, into the
    // empty mask or over an expiry shown, or typed or pasted over a part of
    // it (a whole date is the date kept): the keys mean the date they mean
    // in every date box ("15/12/26" is 15/12/2026), shown whole once the box
    // is left and stored on the receipt's row and the stock line; a text
    // that is no date stores none, the stock line keeping its own expiry.
    void expiryTypedByKeys_data() { test::addExpiryKeyCases(); }
    void expiryTypedByKeys()
    {
        Env e;
        e.openTradingDay();
        frmReceive w;
        activate(w);
        pickProduct10(w);
        QFETCH(QString, held);
        QFETCH(QString, over);
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, stored);
        QLineEdit* expiry = box(w, "mskExpiryDate");
        expiry->setText(held);
        box(w, "txtBatchNo")->setFocus();
        QTest::keyClicks(box(w, "txtBatchNo"), "B7");
        QTest::keyClick(box(w, "txtBatchNo"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expiry);
        test::enterExpiry(expiry, over, how, typed);
        // A text pasted or dropped that is no date is refused with a word.
        if (how != QLatin1String("typed") && !fmt::readPastedDate(typed))
            QTRY_COMPARE(e.env.messages().texts().filter(QStringLiteral("is not a date")).size(), 1);
        QTest::keyClick(expiry, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtQtyFull"));
        QCOMPARE(expiry->displayText(), shown);
        box(w, "txtQtyFull")->setText("4");
        box(w, "TxtCost")->setText("12");
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        QCOMPARE(w.lines().count(), 1);
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(w.lines().count(), 0);
        const QVariant row = e.db().scalar("SELECT BATCHEXPIRY FROM TRANSACTIONS WHERE PRODUCTCODE = 10");
        if (stored.isValid()) QCOMPARE(row.toDate(), stored);
        else QVERIFY2(row.isNull(), qPrintable(row.toString()));
        const auto line = e.db().firstRow("SELECT BATCHEXPIRY, BATCHNO FROM STOCKMAST WHERE PRODUCTCODE = 10 AND PACKSIZE = 1");
        QVERIFY(line);
        QCOMPARE(line->value(0).toDate(), stored.isValid() ? stored : QDate(2027, 1, 31));
        QCOMPARE(line->value(1).toString(), QStringLiteral("B7"));
    }

    // One sitting: three lines accepted, one deleted, one given a new
    // quantity, the window closed; the next sitting fetches the two lines
    // with the new quantity back, and the save takes them out of the store.
    void oneSittingFetchedInTheNext()
    {
        Env e;
        e.openTradingDay();
        product(e.db(), 11);
        line(e.db(), 11, 1, "0", "10", "23", 1, "20");
        product(e.db(), 12);
        line(e.db(), 12, 1, "0", "10", "23", 1, "20");
        answerQuantity(9);
        {
            frmReceive w;
            activate(w);
            acceptProduct(w, 10, "2");
            acceptProduct(w, 11, "3");
            acceptProduct(w, 12, "4");
            QCOMPARE(box(w, "txtTempTransNo")->text().isEmpty(), false);
            QCOMPARE(storedLines(e.db()), (QList<QPair<int, QString>>{{10, "2"}, {11, "3"}, {12, "4"}}));
            auto* grid = control<QTableWidget>(w, "dgCode");
            grid->setFocus();
            grid->setCurrentCell(1, 0);
            QTest::keyClick(grid, Qt::Key_Delete);
            grid->setFocus();
            grid->setCurrentCell(1, 0);
            QTest::keyClick(grid, Qt::Key_Return);
            QCOMPARE(w.lines().at(1).units, Quantity(9));
            QCOMPARE(storedLines(e.db()), (QList<QPair<int, QString>>{{10, "2"}, {12, "9"}}));
            // A line accepted after the deletion takes a number of its own.
            acceptProduct(w, 11, "1");
            QCOMPARE(e.db().scalar("SELECT COUNT(DISTINCT LINENO) FROM TEMPTRANS").toInt(), 3);
            grid->setFocus();
            grid->setCurrentCell(2, 0);
            QTest::keyClick(grid, Qt::Key_Delete);
            e.env.messages().answer(MsgAnswer::Yes);
            w.close();
        }
        frmReceive w;
        activate(w);
        QTest::mouseClick(control<QPushButton>(w, "cmdFindAutoSaved"), Qt::LeftButton);
        auto* list = control<QTableView>(w, "dgTempSave");
        QVERIFY(list->isVisible());
        QVERIFY(w.autoSaveSuspended());
        QCOMPARE(control<QTableView>(w, "dgTempSaveLines")->model()->rowCount(), 2);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QVERIFY(!w.autoSaveSuspended());
        QCOMPARE(w.lines().count(), 2);
        QCOMPARE(w.lines().at(0).productCode, 10);
        QCOMPARE(w.lines().at(1).productCode, 12);
        QCOMPARE(w.lines().at(1).units, Quantity(9));
        QCOMPARE(box(w, "txtSupplier")->text(), QStringLiteral("Best Pharma"));
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("110.00"));  // 2 and 9 at 10.00
        // The reload stored nothing twice; the fetched rows are the window's now.
        QCOMPARE(storedLines(e.db()), (QList<QPair<int, QString>>{{10, "2"}, {12, "9"}}));
        QCOMPARE(e.db().scalar("SELECT MIN(TEMPTRANSNO) FROM TEMPTRANS").toString(), box(w, "txtTempTransNo")->text());
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TEMPTRANS").toInt(), 0);
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 12")), Quantity(9));
    }

    // A receipt another workstation fetched while the list was open is not
    // reloaded; Esc closes the list without a choice. Either way lines are
    // stored again afterwards.
    void fetchedElsewhereAndEsc()
    {
        Env e;
        {
            // Nothing stored: no list, and lines go on being stored.
            frmReceive w;
            activate(w);
            QTest::mouseClick(control<QPushButton>(w, "cmdFindAutoSaved"), Qt::LeftButton);
            QVERIFY(!control<QTableView>(w, "dgTempSave")->isVisible());
            QVERIFY(!w.autoSaveSuspended());
        }
        {
            frmReceive w;
            activate(w);
            acceptProduct(w, 10, "2");
            e.env.messages().answer(MsgAnswer::Yes);
            w.close();
        }
        frmReceive w;
        activate(w);
        QTest::mouseClick(control<QPushButton>(w, "cmdFindAutoSaved"), Qt::LeftButton);
        auto* list = control<QTableView>(w, "dgTempSave");
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(w.isVisible());
        QVERIFY(!w.autoSaveSuspended());
        QCOMPARE(w.lines().count(), 0);
        QTest::mouseClick(control<QPushButton>(w, "cmdFindAutoSaved"), Qt::LeftButton);
        const qint64 parked = e.db().scalar("SELECT MAX(TEMPTRANSNO) FROM TEMPTRANS").toLongLong();
        auto other = e.env.openSecond();
        QVERIFY(claimParkedReceipt(*other, parked));
        e.env.messages().clear();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(e.env.messages().texts(), QStringList{"This receipt has been fetched on another workstation."});
        QCOMPARE(e.env.messages().titles(), QStringList{"Receiving Error"});
        QCOMPARE(w.lines().count(), 0);
        QVERIFY(box(w, "txtTempTransNo")->text().isEmpty());
        QVERIFY(!w.autoSaveSuspended());
        acceptProduct(w, 10, "1");
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TEMPTRANS WHERE TEMPTRANSNO = ?", {box(w, "txtTempTransNo")->text().toLongLong()}).toInt(), 1);
    }

    // The first line of a receipt with the counters' row missing: the box,
    // the line kept in the table and the grid, its fields still filled.
    void noCountersRowForTheFirstLine()
    {
        Env e;
        frmReceive w;
        activate(w);
        e.db().execute("DELETE FROM CONTROLS");
        e.env.messages().clear();
        acceptProduct(w, 10, "2");
        QCOMPARE(e.env.messages().texts(), QStringList{"System Error. Failed To Find Next Trans No. Call Helpdesk"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Receiving Error"});
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(control<QTableWidget>(w, "dgCode")->rowCount(), 1);
        QCOMPARE(box(w, "TxtPCode")->text(), QStringLiteral("10"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TEMPTRANS").toInt(), 0);
        e.env.messages().answer(MsgAnswer::Yes);
    }

    // A chosen receipt none of whose lines can come back (its product gone)
    // leaves the window's own temporary number as it was.
    void choiceWithoutLinesKeepsTheNumber()
    {
        Env e;
        product(e.db(), 11);
        line(e.db(), 11, 1, "0", "10", "23", 1, "20");
        {
            frmReceive w;
            activate(w);
            acceptProduct(w, 11, "2");
            e.env.messages().answer(MsgAnswer::Yes);
            w.close();
        }
        e.db().execute("DELETE FROM STOCKMAST WHERE PRODUCTCODE = 11");
        e.db().execute("DELETE FROM PRODUCTS WHERE PRODUCTCODE = 11");
        frmReceive w;
        activate(w);
        acceptProduct(w, 10, "1");
        const QString own = box(w, "txtTempTransNo")->text();
        QVERIFY(!own.isEmpty());
        QTest::mouseClick(control<QPushButton>(w, "cmdFindAutoSaved"), Qt::LeftButton);
        auto* list = control<QTableView>(w, "dgTempSave");
        list->setCurrentIndex(list->model()->index(1, 0));  // the older receipt, below the window's own
        QCOMPARE(control<QTableView>(w, "dgTempSaveLines")->model()->rowCount(), 0);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(box(w, "txtTempTransNo")->text(), own);
        QCOMPARE(w.lines().count(), 1);
        QVERIFY(!w.autoSaveSuspended());
        e.env.messages().answer(MsgAnswer::Yes);
    }

    // After a save the note prints when PRINTGRNS is on, else the box says
    // it was saved; a reprint prints whatever PRINTGRNS says. The tick prints
    // the document it was armed for.
    void printingAfterSaveAndReprint_data()
    {
        QTest::addColumn<bool>("printGrns");
        QTest::addColumn<bool>("reprint");
        QTest::newRow("saved, printing on: printed") << true << false;
        QTest::newRow("saved, printing off: the box") << false << false;
        QTest::newRow("reprinted, printing off: printed") << false << true;
        QTest::newRow("reprinted, printing on: printed") << true << true;
    }
    void printingAfterSaveAndReprint()
    {
        QFETCH(bool, printGrns);
        QFETCH(bool, reprint);
        Env e;
        e.openTradingDay();
        e.db().execute("UPDATE SETUP SET PRINTGRNS = ?", {int(printGrns)});
        Printed printed;
        frmReceive w;
        activate(w);
        acceptProduct(w, 10, "4");
        acceptProduct(w, 10, "2");
        e.env.messages().clear();
        test::ProgressWatch progress;
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        const qint64 saved = box(w, "txtDocNo")->text().toLongLong();
        QVERIFY(saved > 0);
        // The progress window: 30 as the stock is updated, 80 through the
        // lines, 100 once saved, and up until the tick has printed.
        QCOMPARE(progress.messages, QStringList{"Updating Stock"});
        QCOMPARE(progress.percents, (QList<int>{30, 80, 100}));
        QVERIFY(progress.shown());
        // Each step is on the screen, drawn, before the save goes on, and
        // the last stays there until the tick puts it away.
        QVERIFY2(progress.unseenStep().isEmpty(), qPrintable(progress.unseenStep()));
        QTRY_VERIFY_WITH_TIMEOUT(!progress.shown(), 5000);
        QVERIFY2(progress.unseenStep().isEmpty(), qPrintable(progress.unseenStep()));
        QVERIFY(!w.printArmed());
        qint64 expected = saved;
        int category = 0;
        if (reprint) {
            QTRY_VERIFY_WITH_TIMEOUT(!w.printArmed(), 5000);
            printed.pages.clear();
            e.env.messages().clear();
            answerReprint(saved, &category);
            QTest::keyClick(box(w, "txtProduct"), Qt::Key_F9);
            QCOMPARE(category, 3);
            QVERIFY(w.printArmed());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w.printArmed(), 5000);
        if (printGrns || reprint) {
            QCOMPARE(printed.pages.size(), 1);
            QVERIFY2(printed.pages[0].contains(QStringLiteral("Transaction No: %1").arg(expected)), qPrintable(printed.pages[0]));
            QVERIFY(e.env.messages().boxes.isEmpty());
        } else {
            QVERIFY(printed.pages.isEmpty());
            QCOMPARE(e.env.messages().texts(), QStringList{"Goods Received Successfully.\rSystem is not configured to print GRNs."});
        }
        // A reprint that finds nothing arms nothing.
        answerReprint(0, &category);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F9);
        QVERIFY(!w.printArmed());
    }

    // A window closed before its tick prints nothing.
    void closedWindowPrintsNothing()
    {
        Env e;
        e.openTradingDay();
        e.db().execute("UPDATE SETUP SET PRINTGRNS = 1");
        Printed printed;
        auto* w = new frmReceive;
        activate(*w);
        acceptProduct(*w, 10, "4");
        QTest::keyClick(box(*w, "txtProduct"), Qt::Key_F2);
        QVERIFY(w->printArmed());
        QPointer<frmReceive> guard(w);
        w->close();
        delete guard.data();
        QTest::qWait(2500);
        QVERIFY(printed.pages.isEmpty());
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    // Talker hands the labels window the number of the note saved last
    // (none before the first save).
    void talkerHandsTheNote()
    {
        Env e;
        e.openTradingDay();
        FakeLabels::handed.clear();
        WindowRegistry::instance().registerWindow(kShelfTalker, [] { return new FakeLabels; });
        frmReceive w;
        activate(w);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F4);
        activate(w);
        acceptProduct(w, 10, "4");
        box(w, "txtProduct")->setFocus();
        test::userpace::press(Qt::Key_F2);
        test::userpace::press(Qt::Key_F4);
        QCOMPARE(FakeLabels::handed, (QList<std::optional<qint32>>{std::nullopt, box(w, "txtDocNo")->text().toInt()}));
        WindowRegistry::instance().unload(kShelfTalker.name());
    }
};

}  // namespace tst_receivewindow

QM_TEST_MAIN(tst_receivewindow::TstReceiveWindow)
#include "tst_receivewindow.moc"
