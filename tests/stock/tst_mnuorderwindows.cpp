// The manufacturing order windows on the offscreen platform: an order
// captured (debtor from the chooser, products from the finder, a price from
// cost and markup), saved and listed in the order control; the print step by
// the print switch and the reprint; the line refusals; Cancel and Close with
// lines; the reprint prompt; the order control's choice and reload.
#include "core/globals.h"
#include "core/session.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "debtors/chosenaccount.h"
#include "mnuorderfixture.h"
#include "platform/reporttemplate.h"
#include "pos/productlists.h"
#include "sale/quantityrule.h"
#include "stock/labels.h"
#include "stock/ui/frmmnuordermain.h"
#include "stock/ui/frmmnuorderno.h"
#include "stock/ui/frmmnuorders.h"
#include "stock/ui/frmmnutypes.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace tst_mnuorderwindows {

using namespace qm;
using namespace qm::stock;
using namespace mnuorderfixture;
using test::control;
using test::typeInto;

// A chooser or prompt another folder owns, answering at once.
template <class Out, class In>
class FakeMnuPrompt : public QDialog, public ui::InputOf<In>, public ui::ResultOf<Out> {
public:
    explicit FakeMnuPrompt(std::function<std::optional<Out>(const In&)> answer) : m_answer(std::move(answer)) {}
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

template <class Out>
class FakeMnuChooser : public QDialog, public ui::ResultOf<Out> {
public:
    explicit FakeMnuChooser(std::optional<Out> answer) : m_answer(std::move(answer)) {}

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            if (m_answer) ui::ResultOf<Out>::setResult(*m_answer);
            accept();
        });
    }

private:
    std::optional<Out> m_answer;
};

// The account chooser is told how it is opened; the stand-in ignores it.
class FakeAccountChooser : public FakeMnuChooser<debtors::ChosenAccount>, public ui::InputOf<debtors::ChooserMode> {
public:
    using FakeMnuChooser::FakeMnuChooser;
    void takeInput(const debtors::ChooserMode&) override {}
};

class FakeMnuLabels : public QWidget, public ui::InputOf<LabelDocument> {
public:
    static inline QList<std::optional<qint32>> handed;
    void takeInput(const LabelDocument& d) override { handed << d.transNo; }
};

// The capture window as the order control opens it: it saves one order of
// the operator's and closes.
class StandInCapture : public ui::FormWindow {
public:
    static inline int shown = 0;
    StandInCapture() : FormWindow(QStringLiteral("frmMnuOrders"), QStringLiteral("Manufacturing Orders")) {}

protected:
    void opened() override
    {
        ++StandInCapture::shown;
        save(db(), order({orderLine(kCream, "1", "1", "10", "14.50")}, QString::number(kCollege)));
        QTimer::singleShot(0, this, &QWidget::close);
    }
};

void answerAccount(const QString& accountNo)
{
    WindowRegistry::instance().unload(debtors::kAccountSearch.name());
    WindowRegistry::instance().registerWindow(debtors::kAccountSearch, [accountNo] {
        debtors::ChosenAccount a;
        a.accountNo = accountNo;
        return new FakeAccountChooser(accountNo.isNull() ? std::nullopt : std::optional(a));
    });
}

// The finder picks the product and pack size (nothing when the code is 0).
void answerProduct(int code, int pack)
{
    WindowRegistry::instance().unload(pos::kDrugDetails.name());
    WindowRegistry::instance().registerWindow(pos::kDrugDetails, [code, pack] {
        return new FakeMnuPrompt<pos::DrugPick, pos::DrugSearch>([code, pack](const pos::DrugSearch&) {
            pos::DrugPick p;
            p.productCode = code;
            p.packSize = Quantity(pack);
            return code ? std::optional(p) : std::nullopt;
        });
    });
}

void answerOrderNo(qint32 orderNo)
{
    WindowRegistry::instance().unload(kMnuOrderNo.name());
    WindowRegistry::instance().registerWindow(kMnuOrderNo, [orderNo] {
        return new FakeMnuChooser<qint32>(orderNo ? std::optional(orderNo) : std::nullopt);
    });
}

void answerQuantity(int units)
{
    WindowRegistry::instance().unload(pos::kReQty.name());
    WindowRegistry::instance().registerWindow(pos::kReQty, [units] {
        return new FakeMnuPrompt<Quantity, Quantity>([units](const Quantity&) { return std::optional<Quantity>(Quantity(units)); });
    });
}

struct Printed {
    QStringList pages;
    Printed()
    {
        ReportTemplate::setPrintHandler([this](const QString& title, const QString& html) { pages << title + "|" + html; });
    }
    ~Printed() { ReportTemplate::setPrintHandler({}); }
};

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules(), shopSeed()};
    ScopedClock clock{QDateTime(kToday, QTime(10, 0))};
    DbConnection& db() { return env.db(); }
    explicit Env(bool printOrders = true)
    {
        Session s;
        s.user.id = kUser;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
        if (!db().exists("SELECT 1 FROM SETUP")) db().execute("INSERT INTO SETUP (PRINTGRNS) VALUES (0)");
        db().execute("UPDATE SETUP SET PRINTGRNS = ?, ROUNDOFFPRICE = 0, USEFOREXFACTOR = 0, SEARCHBYBARCODE = 0", {printOrders ? 1 : 0});
    }
    ~Env() { endSession(); }
};

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

QLineEdit* box(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

// The window is active again after a modal chooser closed, the box has the focus.
void focusOn(QWidget* box)
{
    QApplication::setActiveWindow(box->window());
    QVERIFY(QTest::qWaitForWindowActive(box->window()));
    box->setFocus();
}

// A product typed into the description box and picked in the finder.
void enterProduct(frmMnuOrders& w, const QString& typed, int code, int pack)
{
    answerProduct(code, pack);
    focusOn(box(w, "txtProduct"));
    typeInto(box(w, "txtProduct"), typed);
    key(Qt::Key_Return);
}

void enterLine(frmMnuOrders& w, const QString& typed, int code, int pack, const QString& units)
{
    enterProduct(w, typed, code, pack);
    box(w, "txtQtyLoose")->setText(units);
    focusOn(box(w, "txtQtyLoose"));
    key(Qt::Key_F3);
}

class TstMnuOrderWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A figure no order reaches, typed by the keys: refused in its box's
    // words before a line is taken or changed, and F2 then saves no order
    // (a quantity of 200000000123456 and F3 ended the program with "6
    // Overflow" as the grid painted the line).
    void figuresBeyondTheLimitAreRefusedByTheKeys_data()
    {
        QTest::addColumn<QStringList>("keys");  // box=text, each typed and left by Enter; "<F3>" accepts
        QTest::addColumn<int>("newQuantity");   // then given to the first line by Enter in the grid; 0: none
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("lines");
        QTest::newRow("15 digits as the quantity, F3 at once") << QStringList{"txtQtyLoose=200000000123456", "<F3>"} << 0
                                                                << "Quantity must not be above 9,999,999" << 0;
        QTest::newRow("a scan as the selling price")
            << QStringList{"txtQtyLoose=4", "txtSelling=2000000001784"} << 0 << "Selling Price must not be above 9,999,999.9999" << 0;
        QTest::newRow("a line worth more than the amounts' limit")
            << QStringList{"txtQtyLoose=9999999", "txtSelling=9999999", "<F3>"} << 0 << "Total must not be above 999,999,999.99" << 0;
        QTest::newRow("a new quantity taking the line beyond the amounts' limit")
            << QStringList{"txtQtyLoose=1", "txtSelling=9999999", "<F3>"} << 99999 << "Total must not be above 999,999,999.99" << 1;
    }
    void figuresBeyondTheLimitAreRefusedByTheKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, newQuantity);
        QFETCH(QString, refusal);
        QFETCH(int, lines);
        Env e;
        answerAccount(QStringLiteral("acc001"));
        frmMnuOrders w;
        activate(w);
        QTest::mouseClick(control<QPushButton>(w, "cmdGetCustomer"), Qt::LeftButton);
        enterProduct(w, "cream", kCream, 1);
        focusOn(box(w, "txtQtyLoose"));
        e.env.messages().clear();
        QCOMPARE(test::typeIntoBoxesByKeys(w, keys), QString());
        if (newQuantity) {
            answerQuantity(newQuantity);
            auto* grid = control<QTableView>(w, "dgCode");
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, 0));
            key(Qt::Key_Return);
        }
        QTest::qWait(0);
        QCOMPARE(e.env.messages().texts(), QStringList{refusal});
        QCOMPARE(e.env.messages().titles(), QStringList{"Order Processing Error"});
        QCOMPARE(w.lines().count(), lines);
        if (lines) QCOMPARE(w.lines().at(0).quantity, Quantity(1));
        // F2 as the next key saves no order carrying the figure.
        e.env.messages().clear();
        key(Qt::Key_F2);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM MNU_ORDERS WHERE QUANTITY > 1").toInt(), 0);
        if (!lines) QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM MNU_ORDERS").toInt(), 0);
    }

    void captureSaveAndList_data()
    {
        QTest::addColumn<bool>("printOrders");
        QTest::newRow("orders printed") << true;
        QTest::newRow("orders not printed: the save is confirmed") << false;
    }
    void captureSaveAndList()
    {
        QFETCH(bool, printOrders);
        Env e(printOrders);
        Printed printed;
        answerAccount(QStringLiteral("acc001"));
        frmMnuOrders w;
        activate(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Manufacturing Orders"));
        QTest::mouseClick(control<QPushButton>(w, "cmdGetCustomer"), Qt::LeftButton);
        QCOMPARE(box(w, "txtAccountNo")->text(), QStringLiteral("ACC001"));
        QCOMPARE(box(w, "txtAccountName")->text(), QStringLiteral("Moyo Tendai"));
        QCOMPARE(box(w, "txtAccountId")->text(), QString::number(kMoyo));

        // The cream has no selling price: cost 10.00, markup 25, VAT 16.
        enterProduct(w, "cream", kCream, 1);
        QCOMPARE(box(w, "txtPCode")->text(), QStringLiteral("10"));
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Aqueous Cream"));
        QCOMPARE(box(w, "txtTaxPecent")->text(), QStringLiteral("16"));
        QCOMPARE(box(w, "TxtPriceB4Tax")->text(), QStringLiteral("12.50"));
        QCOMPARE(box(w, "txtSelling")->text(), QStringLiteral("14.50"));
        QCOMPARE(w.focusWidget(), box(w, "txtVATCode"));
        box(w, "txtQtyLoose")->setText("3");
        focusOn(box(w, "txtQtyLoose"));
        key(Qt::Key_F3);
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(box(w, "txtOrderTot")->text(), QStringLiteral("43.50"));
        QCOMPARE(box(w, "txtQtyLoose")->text(), QStringLiteral("0"));
        QCOMPARE(box(w, "txtVATCode")->text(), QStringLiteral("1"));
        // The tablets keep their own price: 6 of a pack of 12 at 24.00.
        enterLine(w, "vitamin", kTablets, 12, "6");
        QCOMPARE(w.lines().count(), 2);
        QCOMPARE(box(w, "txtOrderTot")->text(), QStringLiteral("55.50"));
        QVERIFY(e.env.messages().boxes.isEmpty());

        focusOn(box(w, "txtProduct"));
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{});
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM MNU_ORDERS WHERE ORDERNO = 57 AND ACCOUNTID = ?", {kMoyo}).toInt(), 2);
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(box(w, "txtOrderTot")->text(), QStringLiteral("0.00"));
        QVERIFY(box(w, "txtAccountNo")->text().isEmpty());
        QVERIFY(box(w, "txtAccountId")->text().isEmpty());
        QVERIFY(w.printTimer().isActive());
        QCOMPARE(w.printTimer().interval(), 2000);
        QCOMPARE(w.printOrderNo(), 57);
        QVERIFY(printed.pages.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!w.printTimer().isActive(), 5000);
        if (printOrders) {
            QCOMPARE(printed.pages.size(), 1);
            QVERIFY(printed.pages[0].startsWith("Manufacturing Order|"));
            QVERIFY(printed.pages[0].contains("Order No: 57"));
            QVERIFY(e.env.messages().boxes.isEmpty());
        } else {
            QVERIFY(printed.pages.isEmpty());
            QCOMPARE(e.env.messages().texts(), QStringList{"Goods Ordered Successfully.\rSystem is not configured to print Orders."});
            QCOMPARE(e.env.messages().titles(), QStringList{"Order Processing"});
        }
        w.close();

        frmMNUOrderMain list;
        activate(list);
        QCOMPARE(list.windowTitle(), QStringLiteral("Order Control"));
        QCOMPARE(list.orders().rowCount(), 1);
        QCOMPARE(list.orders().text(0, 1), QStringLiteral("57"));
        QCOMPARE(list.orders().text(0, 2), QStringLiteral("Moyo Tendai"));
        QCOMPARE(list.orders().text(0, 4), QStringLiteral("55.50"));
        QCOMPARE(list.orders().text(0, 5), QStringLiteral("15/06/2026"));
        QCOMPARE(list.chosenOrder(), std::optional<qint32>(57));
    }

    // An order for ACC001, opened here, when Process File moves ACC001 to
    // another id for the central branch's account of its id: F2 is refused
    // in words, nothing written and no number taken; the customer chosen
    // again, F2 saves the order for ACC001 under its new id.
    void anOrderForAnAccountProcessFileMovedIsForTheAccountChosen()
    {
        Env e(false);
        answerAccount(QStringLiteral("acc001"));
        frmMnuOrders w;
        activate(w);
        QTest::mouseClick(control<QPushButton>(w, "cmdGetCustomer"), Qt::LeftButton);
        enterLine(w, "cream", kCream, 1, "3");
        const int movedTo = centralAccountTakesMoyosId(e.db());
        QVERIFY(movedTo != kMoyo && movedTo > 0);

        focusOn(box(w, "txtProduct"));
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Account ACC001 was given a new number by Process File: choose it again"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Order Error"});
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM MNU_ORDERS").toInt(), 0);
        QCOMPARE(Counters::peek(e.db(), "NEXTMNUORDERNO"), 57);
        QCOMPARE(w.lines().count(), 1);

        e.env.messages().clear();
        QTest::mouseClick(control<QPushButton>(w, "cmdGetCustomer"), Qt::LeftButton);
        QCOMPARE(box(w, "txtAccountId")->text(), QString::number(movedTo));
        focusOn(box(w, "txtProduct"));
        key(Qt::Key_F2);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM MNU_ORDERS WHERE ORDERNO = 57 AND ACCOUNTID = ?", {movedTo}).toInt(), 1);
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM MNU_ORDERS WHERE ACCOUNTID = ?", {kMoyo}).toInt(), 0);
        w.close();
    }

    // The order date changed by the keys after a line was accepted (a day
    // back): every row of the order is saved with the date the box shows at
    // the save, and its printout is headed with it.
    void savedWithTheOrderDateShownAtTheSave()
    {
        Env e;
        Printed printed;
        answerAccount(QStringLiteral("acc001"));
        frmMnuOrders w;
        activate(w);
        QTest::mouseClick(control<QPushButton>(w, "cmdGetCustomer"), Qt::LeftButton);
        enterLine(w, "cream", kCream, 1, "3");
        auto* date = control<QDateEdit>(w, "dtpInvDate");
        focusOn(date);
        key(Qt::Key_Down);
        const QDate shown = date->date();
        QCOMPARE(shown, kToday.addDays(-1));
        enterLine(w, "vitamin", kTablets, 12, "6");
        QCOMPARE(w.lines().count(), 2);
        focusOn(box(w, "txtProduct"));
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{});
        QSqlQuery q = e.db().exec("SELECT ORDERDATE FROM MNU_ORDERS WHERE ORDERNO = 57 ORDER BY ORDERLINENO");
        QList<QDate> days;
        while (q.next()) days << q.value(0).toDateTime().date();
        QCOMPARE(days, (QList<QDate>{shown, shown}));
        QTRY_COMPARE_WITH_TIMEOUT(printed.pages.size(), 1, 5000);
        QVERIFY(printed.pages[0].contains("Order Date: " + shown.toString("dd/MM/yyyy")));
    }

    void reprintPrintsWhateverTheSwitch()
    {
        Env e(false);
        Printed printed;
        QCOMPARE(save(e.db(), order({orderLine(kCream, "1", "1", "10", "14.50")})), 57);
        frmMnuOrders w;
        activate(w);
        answerOrderNo(0);
        key(Qt::Key_F9);
        QVERIFY(!w.printTimer().isActive());
        answerOrderNo(57);
        focusOn(box(w, "txtProduct"));
        key(Qt::Key_F9);
        QVERIFY(w.printTimer().isActive());
        w.tick();
        QCOMPARE(printed.pages.size(), 1);
        QVERIFY(printed.pages[0].contains("Order No: 57"));
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    void lineRefusals()
    {
        Env e;
        frmMnuOrders w;
        activate(w);
        // Accept with nothing looked up.
        key(Qt::Key_F3);
        QCOMPARE(e.env.messages().texts(), QStringList{"Enter Product Code and Description"});
        e.env.messages().clear();
        // A product whose VAT code TAXCODES lacks shows 0 %; a missing code typed empties it.
        enterProduct(w, "lotion", 15, 1);
        QCOMPARE(box(w, "txtTaxPecent")->text(), QStringLiteral("0"));
        focusOn(box(w, "txtVATCode"));
        typeInto(box(w, "txtVATCode"), "9");
        key(Qt::Key_Return);
        QVERIFY(box(w, "txtTaxPecent")->text().isEmpty());
        box(w, "txtQtyLoose")->setText("1");
        focusOn(box(w, "txtQtyLoose"));
        key(Qt::Key_F3);
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid VAT code"});
        QCOMPARE(w.focusWidget(), box(w, "txtVATCode"));
        QCOMPARE(w.lines().count(), 0);
        e.env.messages().clear();
        // A product the look-up does not find.
        enterProduct(w, "old syrup", 12, 1);
        QCOMPARE(e.env.messages().texts(), QStringList{"Product not found"});
        QVERIFY(box(w, "txtPCode")->text().isEmpty());
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("0.0000"));
        e.env.messages().clear();
        // A selling price at cost comes back as it was.
        enterProduct(w, "vitamin", kTablets, 12);
        focusOn(box(w, "txtSelling"));
        typeInto(box(w, "txtSelling"), "8");
        box(w, "txtQtyLoose")->setFocus();
        QCOMPARE(e.env.messages().texts(), QStringList{"Selling price cannot be less than the cost price"});
        QCOMPARE(box(w, "txtSelling")->text(), QStringLiteral("24.00"));
        e.env.messages().clear();
        // The finder closed without a choice offers a new product.
        e.env.messages().answer(MsgAnswer::No);
        enterProduct(w, "nothing", 0, 1);
        QCOMPARE(e.env.messages().texts(), QStringList{"Do you want to add a new product"});
    }

    // The quantity, Enter into the selling price, then F3 there: the box is
    // left first, as a click on Accept leaves it, so its check runs on the
    // line being keyed and the line takes what was typed; nothing is checked
    // again on the emptied boxes after it, and the next line starts in the
    // description box. A price refused is never put back for Accept: it
    // stops, once, the price as typed.
    void acceptFromTheSellingPriceBox_data()
    {
        QTest::addColumn<QString>("typed");  // into the selling price; empty: as looked up
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("selling");  // of the line taken; empty: none
        QTest::newRow("the price looked up") << "" << QStringList{} << "24.00";
        QTest::newRow("a price typed") << "30" << QStringList{} << "30.00";
        QTest::newRow("a price at cost: refused") << "8" << QStringList{"Selling price cannot be less than the cost price"} << "";
    }
    void acceptFromTheSellingPriceBox()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, selling);
        Env e;
        frmMnuOrders w;
        activate(w);
        enterProduct(w, "vitamin", kTablets, 12);
        focusOn(box(w, "txtQtyLoose"));
        typeInto(box(w, "txtQtyLoose"), "4");
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtSelling"));
        if (!typed.isEmpty()) typeInto(box(w, "txtSelling"), typed);
        key(Qt::Key_F3);
        QTest::qWait(0);
        QCOMPARE(e.env.messages().texts(), messages);
        if (selling.isEmpty()) {
            QCOMPARE(w.lines().count(), 0);
            QCOMPARE(QApplication::focusWidget(), box(w, "txtSelling"));
            QCOMPARE(box(w, "txtSelling")->text(), typed);
            return;
        }
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(w.lines().at(0).quantity, Quantity(4));
        QCOMPARE(w.lines().at(0).selling, *Money::parse(selling));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
        QCOMPARE(box(w, "txtSelling")->text(), QStringLiteral("0.00"));
    }

    // Cancel (F6) from the selling price leaves the box first too: the
    // emptied line gets no price back and no box about it.
    void cancelFromTheSellingPriceBox()
    {
        Env e;
        frmMnuOrders w;
        activate(w);
        enterProduct(w, "vitamin", kTablets, 12);
        focusOn(box(w, "txtSelling"));
        e.env.messages().answer(MsgAnswer::No);
        key(Qt::Key_F6);
        QTest::qWait(0);
        QCOMPARE(e.env.messages().texts(), QStringList{"Do you want to delete all items already Ordered"});
        QCOMPARE(box(w, "txtSelling")->text(), QStringLiteral("0.00"));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
    }

    void gridQuantityDeleteCancelAndClose()
    {
        Env e;
        frmMnuOrders w;
        activate(w);
        enterLine(w, "cream", kCream, 1, "3");
        enterLine(w, "vitamin", kTablets, 12, "6");
        QCOMPARE(box(w, "txtOrderTot")->text(), QStringLiteral("55.50"));
        auto* grid = control<QTableView>(w, "dgCode");
        focusOn(grid);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        answerQuantity(12);
        key(Qt::Key_Return);
        QCOMPARE(w.lines().at(1).quantity, Quantity(12));
        QCOMPARE(box(w, "txtOrderTot")->text(), QStringLiteral("67.50"));
        focusOn(grid);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        key(Qt::Key_Delete);
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(box(w, "txtOrderTot")->text(), QStringLiteral("24.00"));
        // Cancel answered No keeps the lines but puts 1 in the quantity.
        e.env.messages().answer(MsgAnswer::No);
        focusOn(box(w, "txtProduct"));
        key(Qt::Key_F6);
        QCOMPARE(e.env.messages().texts(), QStringList{"Do you want to delete all items already Ordered"});
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(box(w, "txtQtyLoose")->text(), QStringLiteral("1"));
        e.env.messages().clear();
        // Close with a line asks, No preselected; No keeps the window.
        e.env.messages().answer(MsgAnswer::No);
        w.close();
        QCOMPARE(e.env.messages().texts(), QStringList{"The you have unprocessed items. Do still want to exit"});
        QCOMPARE(e.env.messages().boxes[0].defaultButton, 1);
        QVERIFY(w.isVisible());
        // A failed save keeps the lines: no trading day today.
        e.env.messages().clear();
        answerAccount(QStringLiteral("COL002"));
        QTest::mouseClick(control<QPushButton>(w, "cmdGetCustomer"), Qt::LeftButton);
        e.db().execute("UPDATE WORKPLANLOGS SET ZREADID = 1");
        focusOn(box(w, "txtProduct"));
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid Transaction Date. Your Date is outside the trading day(s) range"});
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(box(w, "txtAccountNo")->text(), QStringLiteral("COL002"));
        // Cancel answered Yes empties the order and the debtor; Close then asks nothing.
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        key(Qt::Key_F6);
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(box(w, "txtOrderTot")->text(), QStringLiteral("0.00"));
        QVERIFY(box(w, "txtAccountNo")->text().isEmpty());
        e.env.messages().clear();
        w.close();
        QVERIFY(e.env.messages().boxes.isEmpty());
        QVERIFY(!w.isVisible());
    }

    void labelsWindowWithoutANumber()
    {
        Env e;
        WindowRegistry::instance().unload(kShelfTalker.name());
        WindowRegistry::instance().registerWindow(kShelfTalker, [] { return new FakeMnuLabels; });
        FakeMnuLabels::handed.clear();
        frmMnuOrders w;
        activate(w);
        key(Qt::Key_F4);
        QCOMPARE(FakeMnuLabels::handed, (QList<std::optional<qint32>>{std::nullopt}));
        WindowRegistry::instance().unload(kShelfTalker.name());
    }

    void reprintPrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");  // -1: none
        QTest::addColumn<bool>("closes");
        QTest::newRow("an empty box: nothing happens") << "" << "" << -1 << false;
        QTest::newRow("letters") << "abc" << "Invalid order no" << -1 << true;
        QTest::newRow("a number no order has") << "999" << "Transaction NOT FOUND" << -1 << true;
        QTest::newRow("a saved order") << "57" << "" << 57 << true;
    }
    void reprintPrompt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, result);
        QFETCH(bool, closes);
        Env e;
        QCOMPARE(save(e.db(), order({orderLine(kCream, "1", "1", "10", "14.50")})), 57);
        frmMnuOrderNo p;
        activate(p);
        QCOMPARE(p.windowTitle(), QStringLiteral("Order No"));
        typeInto(box(p, "txtTransNo"), typed);
        key(Qt::Key_Return);
        QCOMPARE(e.env.messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(p.result().has_value(), result >= 0);
        if (result >= 0) QCOMPARE(*p.result(), result);
        QCOMPARE(p.isVisible(), !closes);
        if (!closes) {
            key(Qt::Key_Escape);
            QVERIFY(!p.isVisible());
            QVERIFY(!p.result());
        }
    }

    void typeWindows()
    {
        Env e;
        frmMNUMaterials m;
        activate(m);
        QCOMPARE(m.windowTitle(), QStringLiteral("Materials"));
        auto* material = control<QComboBox>(m, "cboMaterialType");
        QCOMPARE(material->count(), 3);
        QCOMPARE(material->itemText(0), QStringLiteral("Consumable"));
        QVERIFY(!control<QPushButton>(m, "cmdSave")->isEnabled());
        QVERIFY(!control<QPushButton>(m, "cmdCancel")->isEnabled());
        // A name typed and left takes its id; one no type has keeps the id held.
        focusOn(material);
        material->setEditText("raw material");
        focusOn(box(m, "txtMaterialName"));
        QCOMPARE(box(m, "txtTypeId")->text(), QStringLiteral("1"));
        focusOn(material);
        material->setEditText("Nothing");
        focusOn(box(m, "txtMaterialName"));
        QCOMPARE(box(m, "txtTypeId")->text(), QStringLiteral("1"));
        QTest::mouseClick(control<QPushButton>(m, "cmdClose"), Qt::LeftButton);
        QVERIFY(!m.isVisible());

        frmMNUOrderItems items;
        activate(items);
        auto* item = control<QComboBox>(items, "cboItemType");
        QCOMPARE(item->count(), 2);
        // A choice by the mouse alone sets no id; a key afterwards sets the one showing.
        item->setCurrentIndex(1);
        QVERIFY(box(items, "txtTypeId")->text().isEmpty());
        focusOn(item);
        QTest::keyClick(item, Qt::Key_Up);
        QCOMPARE(box(items, "txtTypeId")->text(), QStringLiteral("2"));
    }

    void orderControl()
    {
        Env e;
        for (int i = 0; i < 3; ++i) QCOMPARE(save(e.db(), order({orderLine(kCream, "1", "1", "10", "14.50")})), 57 + i);
        close(e.db(), 58);
        WindowRegistry::instance().unload(kMnuOrders.name());
        WindowRegistry::instance().registerWindow(kMnuOrders, [] { return new StandInCapture; });
        StandInCapture::shown = 0;
        frmMNUOrderMain list;
        activate(list);
        QCOMPARE(list.orders().rowCount(), 2);
        QCOMPARE(list.orders().text(0, 1), QStringLiteral("59"));
        QCOMPARE(list.orders().text(1, 1), QStringLiteral("57"));
        QCOMPARE(list.chosenOrder(), std::optional<qint32>(59));
        // Manufacture is offered once the program has the window.
        QVERIFY(control<QPushButton>(list, "cmdManufacture")->isHidden());
        // Clicking a cell of a row chooses its order and moves to its number.
        auto* grid = control<QTableView>(list, "dgOrders");
        const QRect cell = grid->visualRect(grid->model()->index(1, 3));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(list.chosenOrder(), std::optional<qint32>(57));
        QCOMPARE(grid->currentIndex().column(), 1);
        QCOMPARE(grid->currentIndex().row(), 1);
        // A double-click opens nothing while the fulfilment is not built in.
        list.fulfil();
        QCOMPARE(list.orders().rowCount(), 2);
        // New Order, then the list again: the new order is listed and chosen.
        QTest::mouseClick(control<QPushButton>(list, "cmdOrders"), Qt::LeftButton);
        QCOMPARE(StandInCapture::shown, 1);
        QCOMPARE(list.orders().rowCount(), 3);
        QCOMPARE(list.orders().text(0, 1), QStringLiteral("60"));
        QCOMPARE(list.orders().text(0, 2), QStringLiteral("Hillside College "));
        QCOMPARE(list.chosenOrder(), std::optional<qint32>(60));
        // With every order closed nothing is listed or chosen.
        for (int n : {57, 59, 60}) close(e.db(), n);
        list.LoadOrders();
        QCOMPARE(list.orders().rowCount(), 0);
        QVERIFY(!list.chosenOrder());
        WindowRegistry::instance().unload(kMnuOrders.name());
    }
};

}  // namespace tst_mnuorderwindows

QM_TEST_MAIN(tst_mnuorderwindows::TstMnuOrderWindows)
#include "tst_mnuorderwindows.moc"
