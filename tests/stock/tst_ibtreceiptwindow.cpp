// The transfer receipt window on the offscreen platform: how it opens, the
// sending branch looked up as it is left (this branch refused), the rate
// whose change asks for an authorisation, F5 taking the extended search's
// typed stock line, a line derived, accepted, deleted; Cancel keeping the
// loaded transaction type; Save with F2 (the authorisers, a failure that
// keeps the lines), the printout two seconds later, Reprint filling the
// header's branch, Talker handing the receipt's number over, and the batch
// expiry typed by keys.
#include "answering.h"
#include "catalogue/productsearch.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/ui/frmprogress.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "expirykeys.h"
#include "ibtfixture.h"
#include "platform/reporttemplate.h"
#include "pos/productlists.h"
#include "progresswatch.h"
#include "sale/quantityrule.h"
#include "stock/labels.h"
#include "stock/ui/frmibtreceipt.h"
#include "testmain.h"
#include "tillcash/tillcashschema.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QSqlQuery>
#include <QtTest>

namespace tst_ibtreceiptwindow {

using namespace qm;
using namespace qm::stock;
using namespace ibtfixture;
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
        seedTransfers(db());
        product(db(), 10);
        line(db(), 10, 1, "10", "5", "23", 1, "20");
        line(db(), 10, 6, "0", "30", "0", 2, "0");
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

template <class Out, class In>
void answerWith(const WindowRef<Out, In>& ref, std::function<std::optional<Out>(const In&)> answer)
{
    WindowRegistry::instance().unload(ref.name());
    WindowRegistry::instance().registerWindow(ref, [answer] { return new FakePrompt<Out, In>(answer); });
}

class FakeLabels : public QWidget, public ui::InputOf<LabelDocument> {
public:
    static inline QList<std::optional<qint32>> handed;
    void takeInput(const LabelDocument& d) override { handed << d.transNo; }
};

struct Printed {
    QStringList pages;
    Printed()
    {
        ReportTemplate::setPrintHandler([this](const QString& title, const QString& html) { pages << title + "|" + html; });
    }
    ~Printed() { ReportTemplate::setPrintHandler({}); }
};

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The header of a receipt from branch 2 and a line of product 10 as the
// drug list's pick leaves it (warehouse 1, pack 1).
void header(frmIBTReceipt& w)
{
    box(w, "txtFromBranch")->setText("2");
    box(w, "txtFromBranch")->setFocus();
    QTest::keyClick(box(w, "txtFromBranch"), Qt::Key_Tab);
}

void acceptLine(frmIBTReceipt& w, const char* packs, const char* cost)
{
    box(w, "TxtPCode")->setText("10");
    box(w, "txtPackSize")->setText("1");
    box(w, "txtBinLocationId")->setText("1");
    w.LookUpProduct();
    box(w, "txtQtyFull")->setText(packs);
    box(w, "TxtCost")->setText(cost);
    QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
}

class TstIbtReceiptWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The window opens in the branch box with today's date, one pack, a
    // cost of 0 with four decimals and the default tender's rate.
    void opens()
    {
        Env e;
        e.db().execute("UPDATE TRANTYPE SET ISDEFAULTTENDER = 0");
        e.db().execute("UPDATE TRANTYPE SET ISDEFAULTTENDER = 1, TENDEREXCHANGE = 1.25 WHERE TRANTYPE = 1");
        frmIBTReceipt w;
        activate(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("IBT Receipt"));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtFromBranch"));
        QCOMPARE(control<QDateEdit>(w, "dtpInvDate")->date(), kToday);
        QCOMPARE(box(w, "txtQtyFull")->text(), QStringLiteral("1"));
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("0.0000"));
        QCOMPARE(box(w, "TxtSelling")->text(), QStringLiteral("0.00"));
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("0.00"));
        QCOMPARE(box(w, "txtCurrencyExchangeRate")->text(), QStringLiteral("1.25"));
        QVERIFY(!control<QComboBox>(w, "cboBinLocation")->isEnabled());
        QCOMPARE(control<QComboBox>(w, "cboBinLocation")->currentText(), QStringLiteral("Back Store"));
        QCOMPARE(w.settings().tranType, transferType(e.db()));
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    // The branch is looked up as the box is left: another branch shows its
    // name; this branch, an unknown one or text is refused and emptied.
    void branchCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");  // empty: refused
        QTest::newRow("another branch") << "2" << "Harbour";
        QTest::newRow("this branch") << "1" << "";
        QTest::newRow("no such branch") << "8" << "";
        QTest::newRow("not a number") << "1 OR 1=1" << "";
    }
    void branchCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        Env e;
        frmIBTReceipt w;
        activate(w);
        box(w, "txtFromBranch")->setText(typed);
        QTest::keyClick(box(w, "txtFromBranch"), Qt::Key_Tab);
        if (name.isEmpty()) {
            QCOMPARE(e.env.messages().texts(), QStringList{"       Branch not found\nLocal Branch is not accepted"});
            QCOMPARE(e.env.messages().titles(), QStringList{"IBT Receipt Error"});
            QCOMPARE(box(w, "txtFromBranch")->text(), QString());
            QCOMPARE(QApplication::focusWidget(), box(w, "txtFromBranch"));
        } else {
            QVERIFY(e.env.messages().boxes.isEmpty());
            QCOMPARE(control<QLabel>(w, "lblBranchName")->text(), name);
            QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
        }
    }

    // A changed rate asks for an authorisation: refused, the old rate
    // comes back; the same rate, or letters, ask nothing.
    void rateChange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("authoriser");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("after");
        QTest::newRow("granted") << "2.5" << 7 << true << "2.5";
        QTest::newRow("refused") << "2.5" << 0 << true << "1";
        QTest::newRow("the same rate") << "1" << 0 << false << "1";
        QTest::newRow("letters") << "abc" << 7 << false << "1";
    }
    void rateChange()
    {
        QFETCH(QString, typed);
        QFETCH(int, authoriser);
        QFETCH(bool, asked);
        QFETCH(QString, after);
        Env e;
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        e.authoriser = authoriser;
        frmIBTReceipt w;
        activate(w);
        QLineEdit* rate = box(w, "txtCurrencyExchangeRate");
        rate->setFocus();
        rate->setText(typed);
        QTest::keyClick(rate, Qt::Key_Tab);
        QCOMPARE(e.opened.contains("frmAuthorise"), asked);
        QCOMPARE(rate->text(), after);
    }

    // F5 takes the stock line the extended search hands back: its code and
    // pack size, looked up; the warehouse stays. Nothing chosen asks about
    // a new product.
    void extendedSearch()
    {
        Env e;
        QString searched;
        answerWith<catalogue::ChosenStockLine, catalogue::ProductSearch>(catalogue::kProductSearch, [&](const catalogue::ProductSearch& s) {
            searched = s.text;
            if (s.text == "nothing") return std::optional<catalogue::ChosenStockLine>();
            return std::optional<catalogue::ChosenStockLine>(catalogue::ChosenStockLine{10, "Product 10", "", "6", 2});
        });
        frmIBTReceipt w;
        activate(w);
        box(w, "txtBinLocationId")->setText("1");
        box(w, "txtProduct")->setFocus();
        box(w, "txtProduct")->setText("  prod  ");
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F5);
        QCOMPARE(searched, QStringLiteral("prod"));
        QCOMPARE(box(w, "TxtPCode")->text(), QStringLiteral("10"));
        QCOMPARE(box(w, "txtPackSize")->text(), QStringLiteral("6"));
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Product 10"));
        QCOMPARE(box(w, "txtBinLocationId")->text(), QStringLiteral("1"));
        QCOMPARE(box(w, "txtTaxPecent")->text(), QStringLiteral("15"));
        // The focus stays where it was once the window is back in front.
        activate(w);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::No);
        box(w, "txtProduct")->setText("nothing");
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F5);
        QCOMPARE(e.env.messages().texts(), QStringList{"Do you want to add a new product"});
        QCOMPARE(e.env.messages().titles(), QStringList{"IBT Receipt"});
        WindowRegistry::instance().unload(catalogue::kProductSearch.name());
    }

    // A cost typed for a product without a price derives it with VAT on the
    // margin; Accept takes the line, the despatch number that is no number
    // becomes 0; Delete takes it off the total.
    void deriveAcceptDelete()
    {
        Env e;
        e.db().execute("UPDATE STOCKMAST SET SELLINGPRICE = 0 WHERE PRODUCTCODE = 10");
        frmIBTReceipt w;
        activate(w);
        box(w, "TxtPCode")->setText("10");
        box(w, "txtPackSize")->setText("1");
        box(w, "txtBinLocationId")->setText("1");
        w.LookUpProduct();
        box(w, "TxtCost")->setFocus();
        box(w, "TxtCost")->setText("100");
        QTest::keyClick(box(w, "TxtCost"), Qt::Key_Tab);
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("100.00"));
        QCOMPARE(box(w, "TxtPriceB4Tax")->text(), QStringLiteral("125.00"));  // mark-up 25
        QCOMPARE(box(w, "TxtSelling")->text(), QStringLiteral("128.75"));
        box(w, "TxtInvNo")->setText("D/7");
        box(w, "txtQtyFull")->setText("2");
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(box(w, "TxtInvNo")->text(), QStringLiteral("0"));
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("200.00"));
        auto* grid = control<QTableWidget>(w, "dgCode");
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("200.00"));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
        // Enter on the grid asks for a new quantity; the Enter then moves on
        // from the description to the despatch number.
        answerWith<Quantity, Quantity>(pos::kReQty, [](const Quantity&) { return std::optional<Quantity>(Quantity(5)); });
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(w.lines().at(0).units, Quantity(5));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("5"));
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("500.00"));
        activate(w);
        QCOMPARE(QApplication::focusWidget(), box(w, "TxtInvNo"));
        WindowRegistry::instance().unload(pos::kReQty.name());
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("0.00"));
    }

    // F3 pressed in the cost or the selling price box leaves the box first,
    // as a click on Accept does: the line Accept takes holds what the box's
    // check made of it, and no check runs on the emptied boxes after it.
    void acceptFromAPriceBox_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("cost");  // of the line taken; empty: none taken
        QTest::addColumn<QString>("selling");
        QTest::newRow("cost box") << "TxtCost" << "12" << QStringList{} << "12" << "23";
        QTest::newRow("selling price box") << "TxtSelling" << "30" << QStringList{} << "20" << "30";
        QTest::newRow("cost not a number") << "TxtCost" << "ten" << QStringList{"Enter Numeric Value for Cost"} << "" << "";
    }
    void acceptFromAPriceBox()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, cost);
        QFETCH(QString, selling);
        Env e;
        frmIBTReceipt w;
        activate(w);
        header(w);
        box(w, "TxtPCode")->setText("10");
        box(w, "txtPackSize")->setText("1");
        box(w, "txtBinLocationId")->setText("1");
        w.LookUpProduct();
        box(w, "TxtInvNo")->setText("D/7");
        box(w, "TxtCost")->setText("20");
        QLineEdit* keyed = box(w, boxName.toLatin1());
        test::typeInto(keyed, typed);
        e.env.messages().clear();
        QTest::keyClick(keyed, Qt::Key_F3);
        QTest::qWait(0);
        QCOMPARE(e.env.messages().texts(), messages);
        if (cost.isEmpty()) {
            QCOMPARE(w.lines().count(), 0);
            QCOMPARE(QApplication::focusWidget(), keyed);
            return;
        }
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(w.lines().at(0).cost, *Money::parse(cost));
        QCOMPARE(w.lines().at(0).selling, *Money::parse(selling));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
    }

    // Cancel answered Yes empties the receipt and its branch; a receipt
    // captured after it posts under the type the window loaded.
    void cancelThenSave()
    {
        Env e;
        e.openTradingDay();
        frmIBTReceipt w;
        activate(w);
        header(w);
        acceptLine(w, "2", "7");
        box(w, "txtCurrencyExchangeRate")->setText("3");
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F6);
        QCOMPARE(e.env.messages().texts(), QStringList{"Do you want to delete all items already received"});
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(box(w, "txtFromBranch")->text(), QString());
        QCOMPARE(control<QLabel>(w, "lblBranchName")->text(), QString());
        QCOMPARE(box(w, "txtCurrencyExchangeRate")->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtFromBranch"));
        header(w);
        acceptLine(w, "2", "7");
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(e.db().scalar("SELECT DISTINCT TRANTYPE FROM TRANSACTIONS").toInt(), transferType(e.db()));
        QCOMPARE(e.db().scalar("SELECT TENDERTYPE FROM TRANSACTIONTOTALS").toInt(), transferType(e.db()));
        QCOMPARE(e.db().scalar("SELECT IBT_BRANCH FROM TRANSACTIONS").toInt(), 2);
    }

    // The despatch changed by the keys after a line was accepted (its
    // number 3051 made 3052, its date a day back): every row of the receipt
    // is saved with what the header shows at the save, the line accepted
    // before the change as the one after.
    void savedWithTheDespatchShownAtTheSave()
    {
        Env e;
        e.openTradingDay();
        frmIBTReceipt w;
        activate(w);
        header(w);
        test::typeInto(box(w, "TxtInvNo"), "3051");
        acceptLine(w, "2", "7");
        test::typeInto(box(w, "TxtInvNo"), "3052");
        auto* date = control<QDateEdit>(w, "dtpInvDate");
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Down);
        const QDate shown = date->date();
        QCOMPARE(shown, kToday.addDays(-1));
        acceptLine(w, "1", "7");
        QCOMPARE(w.lines().count(), 2);
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 0);
        QSqlQuery q = e.db().exec("SELECT INVOICENO, INVOICEDATE FROM TRANSACTIONS ORDER BY TRANSLINENO");
        QStringList rows;
        while (q.next()) rows << q.value(0).toString() + " " + q.value(1).toDate().toString(Qt::ISODate);
        const QString day = shown.toString(Qt::ISODate);
        QCOMPARE(rows, (QStringList{"3052 " + day, "3052 " + day}));
    }

    // The batch expiry typed by keys, with slashes or as digits, into the
    // empty mask or over an expiry shown, or typed or pasted over a part of
    // it (a whole date is the date kept): the keys mean the date they mean
    // in every date box ("15/12/26" is 15/12/2026), shown whole once the box
    // is left and stored on the receipt's row and the stock line; a text
    // that is no date stores none on the row and empties the stock line's.
    void expiryTypedByKeys_data() { test::addExpiryKeyCases(); }
    void expiryTypedByKeys()
    {
        Env e;
        e.openTradingDay();
        frmIBTReceipt w;
        activate(w);
        header(w);
        box(w, "TxtPCode")->setText("10");
        box(w, "txtPackSize")->setText("1");
        box(w, "txtBinLocationId")->setText("1");
        w.LookUpProduct();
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
        box(w, "txtQtyFull")->setText("2");
        box(w, "TxtCost")->setText("7");
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        QCOMPARE(w.lines().count(), 1);
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().titles().indexOf("Application Error") < 0, qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 0);
        const QVariant row = e.db().scalar("SELECT BATCHEXPIRY FROM TRANSACTIONS WHERE PRODUCTCODE = 10");
        if (stored.isValid()) QCOMPARE(row.toDate(), stored);
        else QVERIFY2(row.isNull(), qPrintable(row.toString()));
        const auto line = e.db().firstRow("SELECT BATCHEXPIRY, BATCHNO FROM STOCKMAST WHERE PRODUCTCODE = 10 AND PACKSIZE = 1");
        QVERIFY(line);
        if (stored.isValid()) QCOMPARE(line->value(0).toDate(), stored);
        else QVERIFY2(line->value(0).isNull(), qPrintable(line->value(0).toString()));
        QCOMPARE(line->value(1).toString(), QStringLiteral("B7"));
    }

    // Save's refusals keep the lines: no branch, this branch typed and
    // saved before the box was left, a failure of the database.
    void saveRefusalsKeepTheLines()
    {
        Env e;
        e.openTradingDay();
        frmIBTReceipt w;
        activate(w);
        acceptLine(w, "2", "7");
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Select Branch"});
        e.env.messages().clear();
        box(w, "txtFromBranch")->setText("1");
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"       Branch not found\nLocal Branch is not accepted"});
        header(w);
        e.env.messages().clear();
        e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS RENAME TO ACC_GLTRANSACTIONS_OFF");
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS_OFF RENAME TO ACC_GLTRANSACTIONS");
        QCOMPARE(e.env.messages().titles(), QStringList{"Application Error"});
        QCOMPARE(w.lines().count(), 1);
        const auto* progress = qobject_cast<frmProgress*>(WindowRegistry::instance().loaded("frmProgress"));
        QVERIFY(!progress || !progress->isVisible());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        QVERIFY(!w.printArmed());
        // The same lines save once the ledger is back.
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10 AND PACKSIZE = 1")), Quantity(12));
    }

    // Who authorised a receipt: nobody asked and 0 without the settings
    // (never an authoriser left over from an earlier dialog); the one
    // authoriser with receiving security; with two, the opening gate's and
    // the save's, never the same one.
    void authorisers_data()
    {
        QTest::addColumn<bool>("byTwo");
        QTest::addColumn<bool>("enforce");
        QTest::addColumn<int>("openedBy");  // -1: the opening gate asked nobody
        QTest::addColumn<int>("dialog");    // whom the save's dialog names (0: refused)
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("first");     // -1: nothing saved
        QTest::addColumn<int>("second");
        QTest::newRow("no security: no dialog, both 0") << false << false << -1 << 5 << "" << 0 << 0;
        QTest::newRow("receiving security: the one authoriser") << false << true << -1 << 5 << "" << 5 << 0;
        QTest::newRow("two: the opening one and the save's") << true << false << 3 << 5 << "" << 3 << 5;
        QTest::newRow("two: the same one refused") << true << false << 3 << 3
                                                   << "First Authorizer cannot not be the same as second authorizer" << -1 << 0;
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
        frmIBTReceipt w;
        Authorisation opening;
        opening.by = openedBy < 0 ? 9 : openedBy;
        opening.asked = openedBy >= 0;
        w.takeInput(opening);
        activate(w);
        header(w);
        acceptLine(w, "1", "7");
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
        QCOMPARE(e.db().scalar("SELECT AUTHORIZEDBY FROM TRANSACTIONTOTALS").toInt(), second);
    }

    // Saved with printing off: the information box two seconds later;
    // Reprint finds the receipt (category 8), puts its branch in the header
    // and prints the IBT receipt template with the branch's name and number.
    void printAndReprint()
    {
        Env e;
        e.openTradingDay();
        frmIBTReceipt w;
        activate(w);
        header(w);
        acceptLine(w, "3", "7");
        test::ProgressWatch watch;
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        // Each step is on the screen, drawn, before the save goes on.
        QCOMPARE(watch.percents, (QList<int>{30, 80, 100}));
        QVERIFY2(watch.unseenStep().isEmpty(), qPrintable(watch.unseenStep()));
        QVERIFY(w.printArmed());
        const qint64 transNo = box(w, "txtDocNo")->text().toLongLong();
        QVERIFY(transNo > 0);
        // The progress window says what was written until the tick.
        auto* progress = qobject_cast<frmProgress*>(WindowRegistry::instance().loaded("frmProgress"));
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->lblMSG->text(), QStringLiteral("Writing IBT Receipt"));
        QCOMPARE(progress->Progress->value(), 100);
        QTRY_COMPARE_WITH_TIMEOUT(e.env.messages().texts(),
                                  QStringList{"Goods Received Successfully.\rSystem is not configured to print IBT Receipts."}, 5000);
        QCOMPARE(e.env.messages().titles(), QStringList{"IBT Receipt"});
        QVERIFY(!progress->isVisible());
        QVERIFY2(watch.unseenStep().isEmpty(), qPrintable(watch.unseenStep()));
        int asked = 0;
        answerWith<pos::ReprintDocument, pos::ReprintSearch>(pos::kTransNo, [&](const pos::ReprintSearch& s) {
            asked = s.categoryId;
            return std::optional<pos::ReprintDocument>(pos::ReprintDocument{transNo, "3", "Hillside"});
        });
        Printed printed;
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F9);
        QCOMPARE(asked, 8);
        QCOMPARE(box(w, "txtFromBranch")->text(), QStringLiteral("3"));
        QCOMPARE(control<QLabel>(w, "lblBranchName")->text(), QStringLiteral("Hillside"));
        QTRY_COMPARE_WITH_TIMEOUT(printed.pages.size(), 1, 5000);
        QVERIFY(e.env.messages().boxes.isEmpty());
        // Nothing found: the header's branch is emptied and nothing prints.
        answerWith<pos::ReprintDocument, pos::ReprintSearch>(pos::kTransNo,
                                                             [](const pos::ReprintSearch&) { return std::optional<pos::ReprintDocument>(); });
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F9);
        QCOMPARE(box(w, "txtFromBranch")->text(), QString());
        QVERIFY(!w.printArmed());
        WindowRegistry::instance().unload(pos::kTransNo.name());
    }

    // Talker hands the labels window the receipt saved last (none before).
    void talkerHandsTheReceipt()
    {
        Env e;
        e.openTradingDay();
        FakeLabels::handed.clear();
        WindowRegistry::instance().registerWindow(kShelfTalker, [] { return new FakeLabels; });
        frmIBTReceipt w;
        activate(w);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F4);
        activate(w);
        header(w);
        acceptLine(w, "4", "7");
        box(w, "txtProduct")->setFocus();
        test::userpace::press(Qt::Key_F2);
        test::userpace::press(Qt::Key_F4);
        QCOMPARE(FakeLabels::handed, (QList<std::optional<qint32>>{std::nullopt, box(w, "txtDocNo")->text().toInt()}));
        WindowRegistry::instance().unload(kShelfTalker.name());
    }

    // A window holding lines asks before it closes; No keeps them.
    void closeQuestion()
    {
        Env e;
        frmIBTReceipt w;
        activate(w);
        acceptLine(w, "1", "7");
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Escape);
        QCOMPARE(e.env.messages().texts(), QStringList{"The you have unprocessed items. Do still want to exit"});
        QVERIFY(w.isVisible());
        QCOMPARE(w.lines().count(), 1);
    }
};

}  // namespace tst_ibtreceiptwindow

QM_TEST_MAIN(tst_ibtreceiptwindow::TstIbtReceiptWindow)
#include "tst_ibtreceiptwindow.moc"
