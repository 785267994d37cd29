// The quotation windows driven by their keys on the offscreen platform: a
// product found through the pick list, priced, accepted and saved from the
// list's New, printed by the timer; a listed quotation opened with Enter and
// put into the sale screen's basket; the list refreshed when the sale save
// says a quotation was sold; the price check keeping the focus; the account
// pick; Reprint with nothing to print.
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "debtors/chosenaccount.h"
#include "answeredboxes.h"
#include "itemfixture.h"
#include "platform/reporttemplate.h"
#include "sale/productfinder.h"
#include "quotations/quotationsschema.h"
#include "quotations/ui/frmquatation.h"
#include "quotations/ui/frmquotationmain.h"
#include "sale/ui/frmsales.h"
#include "testmain.h"
#include "workarea.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace tst_quotationwindows {

using namespace qm;
using namespace qm::pos;

// Stand-ins for the pick lists: each hands back what the test put in.
std::optional<ChosenProduct> g_product;
std::optional<debtors::ChosenAccount> g_account;
QString g_searched;
std::optional<debtors::ChooserMode> g_accountMode;

template <class T>
class Picker : public ui::FormWindow, public ui::InputOf<FinderQuery>, public ui::ResultOf<T> {
public:
    Picker(const QString& name, const std::optional<T>& answer) : FormWindow(name, name), m_answer(answer) {}
    void takeInput(const FinderQuery& query) override { g_searched = query.text; }

protected:
    void showEvent(QShowEvent* e) override
    {
        FormWindow::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            if (m_answer) this->setResult(*m_answer);
            close();
        });
    }

private:
    std::optional<T> m_answer;
};

// The account chooser's stand-in also records the mode it was opened in.
class AccountPicker : public Picker<debtors::ChosenAccount>, public ui::InputOf<debtors::ChooserMode> {
public:
    AccountPicker() : Picker(QStringLiteral("frmAccountSearch"), g_account) {}
    using Picker::takeInput;
    void takeInput(const debtors::ChooserMode& mode) override { g_accountMode = mode; }
};

// Runs the steps in the quotation window once it is the modal window.
void inQuotation(std::function<void(frmQuatation*)> steps, bool* ran)
{
    QTimer::singleShot(0, [steps, ran] {
        auto* d = qobject_cast<frmQuatation*>(QApplication::activeModalWidget());
        QVERIFY2(d, "the quotation window did not open");
        *ran = true;
        QPointer<frmQuatation> alive(d);
        QApplication::setActiveWindow(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        steps(d);
        if (alive && alive->isVisible()) alive->close();
    });
}

// The offscreen platform does not give the focus back to a window when a
// modal one over it closes; a window manager does.
void activate(QWidget* w)
{
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }
QString box(QWidget* w, const char* name) { return edit(w, name)->text(); }

void type(QWidget* w, const char* name, const QString& text)
{
    QLineEdit* e = edit(w, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

struct Shop : test::ItemFixture {
    Shop() : ItemFixture({pos::quotationsSchemaModule()})
    {
        env.writeFile("Tillno.ini", "TILLNO=1\r\n");
        env.writeFile("Printers.ini", "IS80COLPRN=0\r\n");
        DbConnection& db = env.db();
        db.execute("UPDATE SETUP SET SEEKAUTHORIZATION = 0");
        db.execute("UPDATE CONTROLS SET NEXTQUOTATIONNO = 41");
        db.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (1, 'Acme')");
        product({12346, "", "3", "10", "10", "6"});
        db.execute("UPDATE PRODUCTS SET SUPPLIERCODE = 1");
        g_product.reset();
        g_account.reset();
        g_searched.clear();
        g_accountMode.reset();
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmSales", [] { return new frmSales; });
        r.registerWindow("frmQuatation", [] { return new frmQuatation; });
        r.registerWindow("frmQuotationMain", [] { return new frmQuotationMain; });
        r.registerWindow("frmProdFind", [] { return new Picker<ChosenProduct>("frmProdFind", g_product); });
        r.registerWindow(debtors::kAccountSearch, [] { return new AccountPicker; });
        r.installAsOpener();
        ReportTemplate::setPreviewHandler([this](const QString& title, const QString& html) { previews << title + '|' + html; });
    }
    ~Shop()
    {
        ReportTemplate::setPreviewHandler(nullptr);
        setWindowOpener(nullptr);
        test::unloadAllAndWait();
    }
    frmQuotationMain* openList()
    {
        auto* list = WindowRegistry::instance().window<frmQuotationMain>("frmQuotationMain");
        list->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(list)); }();
        return list;
    }
    // A stored quotation of one line (12346, a pack of 3, one unit at 10.00).
    void storedQuotation(int id, int sold = 0)
    {
        env.db().execute("INSERT INTO QUOTATIONS (QUOTATIONID, QUOTLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, COSTPRICE, "
                         "CUSTOMERNAME, PHONE, TIMETRANS, SALESTRANSNO) VALUES (?, 1, 12346, 3, 1, 10, 6, 'Mr Smith', '0772', ?, ?)",
                         {id, Clock::today(), sold});
    }
    QStringList previews;
};

QStringList listIds(frmQuotationMain* list)
{
    QStringList ids;
    for (int r = 0; r < list->model()->rowCount(); ++r) ids << list->model()->index(r, 1).data().toString();
    return ids;
}

class TstQuotationWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { test::resetTestSession(); }

    // New (F2) from the list: a product found by name through the pick list
    // comes as one pack; the quantity changed to one unit, F3 accepts the
    // line; F2 saves it, the timer prints it and empties the window; back in
    // the list, the quotation is there.
    void captureSaveAndPrint()
    {
        Shop s;
        frmQuotationMain* list = s.openList();
        // Opened behind its gate: the authoriser handed over stands for the
        // quotations written from it, not one left program-wide.
        list->takeInput(Authorisation{5, 1, true, false, QDateTime(), true});
        nameAuthoriser(9, 0);
        QCOMPARE(list->windowTitle(), QStringLiteral("Quotations Main"));
        QCOMPARE(listIds(list), QStringList{""});  // the empty list's one row
        // Enter on it opens nothing.
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = true;
                w->close();
            }
        });
        QTest::keyClick(list->findChild<QTableView*>("dgQuotation"), Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(!opened);
        g_product = ChosenProduct{12346, "Item 12346", Quantity(3), QString(), 1};
        bool ran = false;
        inQuotation(
            [&](frmQuatation* d) {
                QCOMPARE(d->capture().authoriser(), 5);
                QCOMPARE(d->windowTitle(), QStringLiteral("Print Quotation"));
                QCOMPARE(d->focusWidget(), edit(d, "txtProduct"));
                type(d, "txtProduct", " item ");
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);  // leaves the box: the pick list
                QCOMPARE(g_searched, QStringLiteral("item"));
                activate(d);
                QCOMPARE(box(d, "txtPCode"), QStringLiteral("12346"));
                QCOMPARE(box(d, "txtProduct"), QStringLiteral("Item 12346"));
                QCOMPARE(box(d, "txtPackSize"), QStringLiteral("3"));
                QCOMPARE(box(d, "txtPrice"), QStringLiteral("10.00"));
                QCOMPARE(box(d, "txtQty"), QStringLiteral("3"));
                QCOMPARE(box(d, "txtTotal"), QStringLiteral("10.00"));
                QCOMPARE(d->focusWidget(), edit(d, "txtPrice"));
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                type(d, "txtQty", "1");
                QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                QCOMPARE(box(d, "txtTotal"), QStringLiteral("3.33"));
                QTest::keyClick(d->focusWidget(), Qt::Key_F3);
                QCOMPARE(d->capture().lineCount(), 1);
                QCOMPARE(box(d, "txtSum"), QStringLiteral("3.33"));
                QCOMPARE(box(d, "txtQty"), QStringLiteral("0"));
                QCOMPARE(d->focusWidget(), edit(d, "txtProduct"));
                auto* grid = d->findChild<QTableView*>("dgCode");
                QCOMPARE(grid->model()->index(0, 5).data().toString(), QStringLiteral("3.33"));
                QVERIFY(grid->isColumnHidden(6));
                type(d, "txtCustomerName", "Mr Smith");
                QTest::keyClick(d->focusWidget(), Qt::Key_F2);
                QVERIFY(d->Timer()->isActive());
                QCOMPARE(d->Timer()->interval(), 1500);
                QCOMPARE(d->capture().quoteNo(), 41);
                d->printTick();  // the tick
                QVERIFY(!d->Timer()->isActive());
                QCOMPARE(s.previews.size(), 1);
                QVERIFY(s.previews[0].contains("Quotation 41") && s.previews[0].contains("Item 12346"));
                QCOMPARE(box(d, "txtCustomerName"), QString());
                QCOMPARE(d->capture().lineCount(), 0);
                QCOMPARE(box(d, "txtSum"), QStringLiteral("0.00"));
                QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
            },
            &ran);
        QTest::keyClick(list->findChild<QTableView*>("dgQuotation"), Qt::Key_F2);
        QVERIFY(ran);
        QCOMPARE(s.env.messages().texts().join('|'), QString());
        QCOMPARE(listIds(list), QStringList{"41"});
        QCOMPARE(list->model()->index(0, 7).data().toString(), QStringLiteral("3.33"));
        QCOMPARE(list->model()->index(0, 3).data().toString(), QStringLiteral("Mr Smith"));
    }

    // F3 pressed in the quantity box accepts the line and moves on to the
    // product box without an error box (the reset entry has no line total to
    // work out); only one button names F3.
    void acceptFromQuantityBox()
    {
        Shop s;
        frmQuotationMain* list = s.openList();
        g_product = ChosenProduct{12346, "Item 12346", Quantity(3), QString(), 1};
        bool ran = false;
        inQuotation(
            [&](frmQuatation* d) {
                QStringList f3;
                for (auto* b : d->findChildren<QPushButton*>())
                    if (b->text().contains("F3")) f3 << b->objectName();
                QCOMPARE(f3, QStringList{"cmdAccept"});
                type(d, "txtProduct", "item");
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                activate(d);
                type(d, "txtQty", "1");
                QTest::keyClick(d->focusWidget(), Qt::Key_F3);
                QCOMPARE(d->capture().lineCount(), 1);
                QCOMPARE(d->focusWidget(), edit(d, "txtProduct"));
                QCOMPARE(box(d, "txtQty"), QStringLiteral("0"));
                QCOMPARE(box(d, "txtSum"), QStringLiteral("3.33"));
            },
            &ran);
        QTest::keyClick(list->findChild<QTableView*>("dgQuotation"), Qt::Key_F2);
        QVERIFY(ran);
        QCOMPARE(s.env.messages().texts().join('|'), QString());
    }

    // Enter on a listed quotation opens it, the newest one as the list comes
    // up; Sale puts it into the sale screen's basket and closes the window.
    // When the sale save reports the quotation sold, the list drops it
    // without a Refresh.
    void openListedAndSell()
    {
        Shop s;
        s.storedQuotation(41);
        s.storedQuotation(42);
        s.storedQuotation(40, 1999);  // sold
        frmQuotationMain* list = s.openList();
        QCOMPARE(listIds(list), QStringList({"42", "41"}));
        auto* grid = list->findChild<QTableView*>("dgQuotation");
        grid->setFocus();
        // Right after a load the newest quotation is current: Enter opens it.
        bool ran = false;
        inQuotation([](frmQuatation* d) { QCOMPARE(box(d, "txtQuoteId"), QStringLiteral("42")); }, &ran);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(ran);
        // Back in the list (loaded again), Down moves on to the next one.
        activate(list);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        ran = false;
        inQuotation(
            [&](frmQuatation* d) {
                QCOMPARE(box(d, "txtQuoteId"), QStringLiteral("41"));
                QCOMPARE(box(d, "txtCustomerName"), QStringLiteral("Mr Smith"));
                QCOMPARE(box(d, "txtSum"), QStringLiteral("3.33"));
                d->findChild<QPushButton*>("cmdSaleQuotation")->click();
            },
            &ran);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(ran);
        QVERIFY(!WindowRegistry::instance().loaded("frmQuatation") || !WindowRegistry::instance().loaded("frmQuatation")->isVisible());
        auto* sales = WindowRegistry::instance().window<frmSales>("frmSales");
        QCOMPARE(sales->screen().lineCount(), 1);
        QCOMPARE(sales->state().quoteId, 41);
        QCOMPARE(sales->findChild<QLineEdit*>("txtSum")->text(), QStringLiteral("3.33"));
        // The sale save marks it sold and tells the list.
        s.env.db().execute("UPDATE QUOTATIONS SET SALESTRANSNO = 2000 WHERE QUOTATIONID = 41");
        QVERIFY(saleServices().refreshQuotationList);
        saleServices().refreshQuotationList();
        QCOMPARE(listIds(list), QStringList{"42"});
        list->close();
        QVERIFY(!saleServices().refreshQuotationList);
    }

    // A quotation the sale cannot take is refused in the quotation window
    // with its message: the sale screen is neither handed it nor shown. One
    // it can take is handed to the sale screen already open, which replaces
    // the sale in hand and comes forward.
    void saleOfAQuotationGoesToTheOpenSaleScreen()
    {
        Shop s;
        s.storedQuotation(40, 1999);  // sold
        s.storedQuotation(41);
        auto& r = WindowRegistry::instance();
        auto* d = r.window<frmQuatation>("frmQuatation");
        d->LoadQuotation(40);
        d->saleQuotation();
        QCOMPARE(s.env.messages().texts(), QStringList{"This quotation has already been sold"});
        QVERIFY(!r.loaded("frmSales"));

        auto* sales = r.window<frmSales>("frmSales");
        sales->show();
        QVERIFY(QTest::qWaitForWindowExposed(sales));
        sales->state().party.customerId = 9;
        d = r.window<frmQuatation>("frmQuatation");
        d->LoadQuotation(41);
        d->saleQuotation();
        QCOMPARE(r.window<frmSales>("frmSales"), sales);
        QVERIFY(sales->isVisible());
        QCOMPARE(sales->screen().lineCount(), 1);
        QCOMPARE(sales->state().quoteId, 41);
        QCOMPARE(sales->state().party.customerId, 0);
        QCOMPARE(sales->findChild<QLineEdit*>("txtSum")->text(), QStringLiteral("3.33"));
        QCOMPARE(s.env.messages().texts().size(), 1);
    }

    // A price or a quantity beyond its limit (a scan) typed over the line's
    // and Tab: the box the program shows says so, answered with Enter or
    // Esc, and is the only one: no line total is worked out from the refused
    // figure (no "6 Overflow"). The keys are back in its box with the figure
    // selected, and the figure typed next is taken.
    void aFigureBeyondTheLimitComesBackToItsBox_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("answer");
        for (const int answer : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            const char* key = answer == Qt::Key_Return ? ", Enter" : ", Esc";
            QTest::newRow(qPrintable(QStringLiteral("price") + key))
                << "txtPrice" << "Print Quotation Error|Price must not be above 9,999,999.9999" << answer;
            QTest::newRow(qPrintable(QStringLiteral("quantity") + key)) << "txtQty" << "Print Quotation Error|Qty must not be above 99,999" << answer;
        }
    }
    void aFigureBeyondTheLimitComesBackToItsBox()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, said);
        QFETCH(int, answer);
        Shop s;
        g_product = ChosenProduct{12346, "Item 12346", Quantity(3), QString(), 1};
        frmQuotationMain* list = s.openList();
        bool ran = false;
        inQuotation(
            [&](frmQuatation* d) {
                type(d, "txtProduct", "item");
                QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                activate(d);
                QCOMPARE(d->focusWidget(), edit(d, "txtPrice"));
                if (boxName == QLatin1String("txtQty")) {
                    QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                    QCOMPARE(d->focusWidget(), edit(d, "txtQty"));
                }
                auto boxes = std::make_shared<test::AnsweredBoxes>(Qt::Key(answer));
                setMessageService(boxes);
                const auto scripted = qScopeGuard([&s] {
                    setMessageService(std::shared_ptr<MessageService>(&s.env.messages(), [](MessageService*) {}));
                });
                type(d, qPrintable(boxName), "2000000001234");
                QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                QVERIFY(QTest::qWaitFor([d] { return QApplication::activeModalWidget() == d; }, 5000));
                QApplication::processEvents();
                QCOMPARE(boxes->shown, QStringList{said});
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit(d, qPrintable(boxName))));
                QCOMPARE(edit(d, qPrintable(boxName))->selectedText(), QStringLiteral("2000000001234"));
                QCOMPARE(box(d, "txtTotal"), QStringLiteral("10.00"));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
                QCOMPARE(box(d, qPrintable(boxName)), QStringLiteral("2"));
                if (boxName == QLatin1String("txtQty")) {
                    QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                    QCOMPARE(box(d, "txtTotal"), QStringLiteral("6.67"));
                }
            },
            &ran);
        list->findChild<QPushButton*>("cmdNew")->click();
        QVERIFY(ran);
    }

    // A price typed over and refused keeps the focus in the price box with
    // the price on entry back; the account pick fills the customer boxes;
    // Reprint with nothing saved says so.
    void priceCheckAccountPickAndReprint()
    {
        Shop s;
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        g_product = ChosenProduct{12346, "Item 12346", Quantity(3), QString(), 1};
        g_account = debtors::ChosenAccount{};
        g_account->accountNo = "ACC9";
        g_account->surname = "Moyo";
        g_account->firstName = "Tendai";
        g_account->street = "5 Hill Rd";
        g_account->area = "Borrowdale";
        g_account->city = "Harare";
        frmQuotationMain* list = s.openList();
        bool ran = false;
        inQuotation(
            [&](frmQuatation* d) {
                setWindowOpener([](const QString& name, WindowMode mode) {
                    if (name == "frmAuthorise") return;  // it answers nothing
                    WindowRegistry::instance().show(name, mode);
                });
                type(d, "txtProduct", "item");
                QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                activate(d);
                QCOMPARE(d->focusWidget(), edit(d, "txtPrice"));
                type(d, "txtPrice", "8");
                QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                QCOMPARE(d->focusWidget(), edit(d, "txtPrice"));
                QCOMPARE(box(d, "txtPrice"), QStringLiteral("10"));
                WindowRegistry::instance().installAsOpener();

                type(d, "txtStreet", "typed street");
                type(d, "txtPhone", "0772");
                QTest::keyClick(d->focusWidget(), Qt::Key_F4);
                activate(d);
                QCOMPARE(g_accountMode, std::optional(debtors::ChooserMode::Quotation));
                QCOMPARE(box(d, "txtCustomerName"), QStringLiteral("Moyo  Tendai"));
                QCOMPARE(box(d, "txtArea"), QStringLiteral("5 Hill Rd    Borrowdale"));
                QCOMPARE(box(d, "txtCity"), QStringLiteral("Harare"));
                QCOMPARE(box(d, "txtContact"), QStringLiteral("ACC9"));
                QCOMPARE(box(d, "txtStreet"), QStringLiteral("typed street"));
                QCOMPARE(box(d, "txtPhone"), QStringLiteral("0772"));

                d->findChild<QPushButton*>("cmdReprint")->click();
                QVERIFY(!d->Timer()->isActive());
                QCOMPARE(s.env.messages().texts(), QStringList{"There is no quotation to print"});
                QCOMPARE(s.env.messages().titles(), QStringList{"Quotation Error"});
                // Cancel (F6) empties the window.
                QTest::keyClick(d->focusWidget(), Qt::Key_F6);
                QCOMPARE(box(d, "txtCustomerName"), QString());
                QCOMPARE(box(d, "txtPrice"), QStringLiteral("0.00"));
            },
            &ran);
        list->findChild<QPushButton*>("cmdNew")->click();
        QVERIFY(ran);
        QCOMPARE(s.env.db().scalar("SELECT COUNT(*) FROM PRICEOVERRIDES").toInt(), 0);
    }
};

}  // namespace tst_quotationwindows

QM_TEST_MAIN(tst_quotationwindows::TstQuotationWindows)
#include "tst_quotationwindows.moc"
