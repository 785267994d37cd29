// The sale screen driven by its keys on the offscreen platform: building a
// basket from the code box, changing a quantity, deleting a line, the
// discount within and above the cap and its authorisation, voiding, closing,
// with the pole display's bytes read back from a pseudo-terminal after each
// step; and the layout at the smallest and largest screen.
#include "answering.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/ui/formwindow.h"
#include "core/ui/frmmenu.h"
#include "core/ui/frmprogress.h"
#include "core/ui/registrycontrols.h"
#include "core/windowcontrols.h"
#include "core/ui/mainmenu.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "platform/reporttemplate.h"
#include "fixture.h"
#include "sale/scriptpicking.h"
#include "sale/itemdetail.h"
#include "sale/productfinder.h"
#include "sale/ui/frmdiscount.h"
#include "sale/ui/frmreqty.h"
#include "sale/ui/frmsales.h"
#include "tillcash/tradingperiods.h"
#include "ptypeer.h"
#include "testmain.h"
#include "userpace.h"
#include "workarea.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <optional>

namespace tst_saleswindow {

using namespace qm;
using namespace qm::pos;
using qm::test::SalesFixture;
using qm::test::shopLine;

QByteArray poleBytes(const QString& text) { return QByteArray(1, 0x0C) + text.toLatin1(); }

// The finder's stand-in: picks the code typed before the '*' as it shows.
class StandInFinder : public QDialog, public ui::InputOf<FinderQuery>, public ui::ResultOf<ChosenProduct> {
public:
    void takeInput(const FinderQuery& query) override { m_query = query; }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        ChosenProduct p;
        p.productCode = m_query.text.section('*', 0, 0).toInt();
        ui::ResultOf<ChosenProduct>::setResult(p);
        QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    FinderQuery m_query;
};

// The item-entry dialog's stand-in: tells the fixture what it was handed
// and closes.
class StandInItemDetail : public QDialog, public ui::InputOf<ItemToSell> {
public:
    explicit StandInItemDetail(std::function<void(const ItemToSell&)> taken) : m_taken(std::move(taken)) {}
    void takeInput(const ItemToSell& item) override { m_taken(item); }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, &QDialog::reject);
    }

private:
    std::function<void(const ItemToSell&)> m_taken;
};

// Types into the modal dialog that opens next and presses Enter there;
// `shown` gets the box's text as the dialog opened.
void answerNextModal(const QString& objectName, const QString& text, int enterPresses = 1, QString* shown = nullptr)
{
    QTimer::singleShot(0, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY2(modal, "no modal window");
        auto* edit = modal->findChild<QLineEdit*>(objectName);
        QVERIFY(edit);
        if (shown) *shown = edit->text();
        // As the cashier types into the dialog once it is up with the keys.
        test::userpace::letTheKeyLand();
        QCOMPARE(QApplication::focusWidget(), edit);
        edit->selectAll();
        test::userpace::type(text);
        for (int i = 0; i < enterPresses; ++i) test::userpace::press(Qt::Key_Return);
    });
}

struct WindowFixture : SalesFixture {
    WindowFixture(bool pole = true)
    {
        if (pole) {
            QVERIFY(pty.isValid());
            env.db().execute("UPDATE SETUP SET USEPOLEDISPLAY = 1");
            env.writeFile("Tillno.ini", ("TILLNO=1\r\nPOLEDISPLAYPORT=" + pty.slaveName() + "\r\n").toLatin1());
        }
        env.db().execute("UPDATE SETUP SET SEEKAUTHORIZATION = 0");
        env.db().execute("UPDATE CONTROLS SET TILLSLIPMESSEGE = 'Welcome'");
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmSales", [] { return new frmSales; });
        r.registerWindow("frmReQTY", [] { return new frmReQTY; });
        r.registerWindow("frmDiscount", [] { return new frmDiscount; });
        // A typed "code*price" goes to the finder; the stand-in finder picks
        // the code and the stand-in item-entry dialog adds it as a line of
        // 10.00, or of the price scan() was given (the item entry has its own
        // window test).
        r.registerWindow("frmProdFind", [] { return new StandInFinder; });
        r.registerWindow(kItemDetail, [this] {
            return new StandInItemDetail([this](const ItemToSell& item) {
                opened << "frmItemDetail";
                const QString c = QString::number(item.productCode);
                sales->addLine(shopLine(c, prices.value(c, "10.00")));
            });
        });
        test::setAnsweringOpener([this](const QString& name, WindowMode mode) {
            opened << name;
            if (name == "frmAuthorise") {
                test::answerAuthorisation(authoriser, authoriser > 0);
            } else if (WindowRegistry::instance().isRegistered(name)) {
                WindowRegistry::instance().show(name, mode);
            }
        });
        sales = WindowRegistry::instance().window<frmSales>("frmSales");
        sales->show();
        QVERIFY(QTest::qWaitForWindowExposed(sales));
        code = sales->findChild<QLineEdit*>("txtCode");
        grid = sales->findChild<QTableView*>("dgCode");
    }
    ~WindowFixture()
    {
        setWindowOpener(nullptr);
        test::unloadAllAndWait();
    }
    QString text(const char* name) { return sales->findChild<QLineEdit*>(name)->text(); }
    bool shown(const char* name) { return sales->findChild<QWidget*>(name)->isVisible(); }
    // "100*150.00": code 100, which the stand-in dialog prices at 150.00.
    void scan(const QString& c)
    {
        const QStringList parts = c.split('*');
        if (parts.size() > 1) prices[parts[0]] = parts[1];
        code->setFocus();
        QTest::keyClicks(code, c.contains('*') ? c : c + "*10.00");
        QTest::keyClick(code, Qt::Key_Return);
    }
    // One line scanned, then the keys in the amount tendered as the item
    // dialog leaves it. (The offscreen platform does not hand the focus back
    // after the finder closes; a window manager does.)
    QLineEdit* tenderingAfterAScan()
    {
        scan("100");
        QApplication::setActiveWindow(sales);
        if (!QTest::qWaitForWindowActive(sales)) return nullptr;
        sales->state().tenderedEnabled = true;
        sales->refresh();
        auto* tendered = sales->findChild<QLineEdit*>("txtTendered");
        tendered->setFocus();
        return tendered;
    }
    PtyPeer pty;
    frmSales* sales = nullptr;
    QLineEdit* code = nullptr;
    QTableView* grid = nullptr;
    QStringList opened;
    QHash<QString, QString> prices;
    int authoriser = 0;
};

class TstSalesWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Esc in the discount prompt closes it and leaves the discount as it
    // was: none, or the one given before.
    void discountPromptGivenUpWithEsc()
    {
        WindowFixture f(false);
        f.authoriser = 2;
        f.scan("100*150.00");
        f.scan("200*50.00");
        const auto giveUp = [&] {
            QTimer::singleShot(0, [] {
                auto* edit = QApplication::activeModalWidget()->findChild<QLineEdit*>("txtDiscount");
                edit->selectAll();
                QTest::keyClicks(edit, "7");
                QTest::keyClick(edit, Qt::Key_Escape);
            });
            QTest::keyClick(f.code, Qt::Key_F12);
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(f.sales->focusWidget(), f.code);
        };
        giveUp();
        QCOMPARE(f.text("txtDiscount"), QStringLiteral("0.00"));
        QVERIFY(!f.shown("txtNetTotal"));
        answerNextModal("txtDiscount", "10");
        QTest::keyClick(f.code, Qt::Key_F12);
        QCOMPARE(f.text("txtDiscount"), QStringLiteral("20.00"));
        giveUp();
        QCOMPARE(f.text("txtDiscount"), QStringLiteral("20.00"));
        QCOMPARE(f.text("txtDiscountPercent"), QStringLiteral("10"));
        QCOMPARE(f.text("txtNetTotal"), QStringLiteral("180.00"));
        QCOMPARE(f.env.messages().texts(), QStringList{});
    }

    void aSaleFromTheKeys()
    {
        WindowFixture f;
        QCOMPARE(f.env.messages().texts().join("|"), QString());
        QCOMPARE(f.pty.readAll(), QByteArray("\x0C\x1B\x51\x44Welcome\x0D"));
        QCOMPARE(f.sales->focusWidget(), f.code);

        // Build a basket: each line shows the new total on the pole.
        f.scan("100*150.00");
        QCOMPARE(f.pty.readAll(), poleBytes(PoleDisplay::totalText(*Money::parse("150"))));
        f.scan("200*30.00");
        f.scan("300*20.00");
        QCOMPARE(f.grid->model()->rowCount(), 3);
        QCOMPARE(f.text("txtSum"), QStringLiteral("200.00"));
        QCOMPARE(f.pty.readAll(), poleBytes(PoleDisplay::totalText(*Money::parse("180"))) +
                                      poleBytes(PoleDisplay::totalText(*Money::parse("200"))));
        QCOMPARE(f.sales->focusWidget(), f.code);
        QVERIFY(f.code->text().isEmpty());

        // F3 takes the grid; Down to the second line; Enter asks for the
        // new quantity. The pole is not told.
        QTest::keyClick(f.code, Qt::Key_F3);
        QCOMPARE(f.sales->focusWidget(), f.grid);
        f.grid->setCurrentIndex(f.grid->model()->index(0, 0));
        QTest::keyClick(f.grid, Qt::Key_Down);
        QCOMPARE(f.grid->currentIndex().row(), 1);
        // The prompt is handed the line's quantity.
        QString shownQuantity;
        answerNextModal("txtQTY", "3", 1, &shownQuantity);
        QTest::keyClick(f.grid, Qt::Key_Return);
        QCOMPARE(shownQuantity, QStringLiteral("1"));
        QCOMPARE(f.grid->model()->index(1, ColQuantity).data().toString(), QStringLiteral("3"));
        QCOMPARE(f.grid->model()->index(1, ColLineTotal).data().toString(), QStringLiteral("90.00"));
        QCOMPARE(f.text("txtSum"), QStringLiteral("260.00"));
        QCOMPARE(f.sales->focusWidget(), f.code);
        QCOMPARE(f.pty.readAll(), QByteArray());

        // A quantity below 1 while micro sales are locked is refused.
        QTest::keyClick(f.code, Qt::Key_F3);
        f.grid->setCurrentIndex(f.grid->model()->index(1, 0));
        answerNextModal("txtQTY", "0.5");
        QTest::keyClick(f.grid, Qt::Key_Return);
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("Invalid Quantity.\rQuantity will not be changed."));
        QCOMPARE(f.text("txtSum"), QStringLiteral("260.00"));

        // A code scanned into the prompt is refused whole, not cut to a
        // quantity that passes.
        QTest::keyClick(f.code, Qt::Key_F3);
        f.grid->setCurrentIndex(f.grid->model()->index(1, 0));
        answerNextModal("txtQTY", "2000000001920");
        QTest::keyClick(f.grid, Qt::Key_Return);
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("Qty must not be above 99,999\rQuantity will not be changed."));
        QCOMPARE(f.grid->model()->index(1, ColQuantity).data().toString(), QStringLiteral("3"));
        QCOMPARE(f.text("txtSum"), QStringLiteral("260.00"));

        // Delete the last line.
        QTest::keyClick(f.code, Qt::Key_F3);
        f.grid->setCurrentIndex(f.grid->model()->index(2, 0));
        QTest::keyClick(f.grid, Qt::Key_Delete);
        QCOMPARE(f.grid->model()->rowCount(), 2);
        QCOMPARE(f.text("txtSum"), QStringLiteral("240.00"));
        QCOMPARE(f.sales->screen().lineCount(), 2);
        QCOMPARE(f.sales->focusWidget(), f.code);

        // Discount within the cap: 10 % of 240.00.
        answerNextModal("txtDiscount", "10");
        QTest::keyClick(f.code, Qt::Key_F12);
        QCOMPARE(f.text("txtDiscount"), QStringLiteral("24.00"));
        QCOMPARE(f.text("txtNetTotal"), QStringLiteral("216.00"));
        QCOMPARE(f.text("txtDiscountPercent"), QStringLiteral("10"));
        QVERIFY(f.shown("txtNetTotal"));
        QVERIFY(f.shown("lblDiscount"));
        QCOMPARE(f.pty.readAll(), poleBytes("PAY:  216.00"));
        QCOMPARE(f.sales->state().authorizedBy, 2);
        QCOMPARE(f.sales->focusWidget(), f.code);

        // Above the cap: refused, the prompt stays open with 0; then 0
        // removes the discount.
        f.env.messages().clear();
        QTimer::singleShot(0, [&] {
            auto* edit = QApplication::activeModalWidget()->findChild<QLineEdit*>("txtDiscount");
            test::userpace::letTheKeyLand();
            QCOMPARE(QApplication::focusWidget(), edit);
            edit->selectAll();
            test::userpace::type(QStringLiteral("15"));
            test::userpace::press(Qt::Key_Return);
            QCOMPARE(f.env.messages().texts(), QStringList{"Maximum discount allowed is 10%"});
            QCOMPARE(f.env.messages().titles(), QStringList{"Sales Discount"});
            QVERIFY(QApplication::activeModalWidget());
            QCOMPARE(edit->text(), QStringLiteral("0"));
            // A letter: refused in words by Enter too, the prompt open with 0.
            f.env.messages().clear();
            edit->selectAll();
            test::userpace::type(QStringLiteral("x"));
            test::userpace::press(Qt::Key_Return);
            QCOMPARE(f.env.messages().texts(), QStringList{"Discount % must be numeric"});
            QVERIFY(QApplication::activeModalWidget());
            QCOMPARE(edit->text(), QStringLiteral("0"));
            test::userpace::press(Qt::Key_Return);
        });
        QTest::keyClick(f.code, Qt::Key_F12);
        QVERIFY(!f.shown("txtNetTotal"));
        QCOMPARE(f.text("txtDiscount"), QStringLiteral("0.00"));
        QCOMPARE(f.pty.readAll(), poleBytes("PAY:  240.00"));

        // Discount again, then a quantity change: the amount follows.
        answerNextModal("txtDiscount", "5");
        QTest::keyClick(f.code, Qt::Key_F12);
        QCOMPARE(f.text("txtDiscount"), QStringLiteral("12.00"));
        f.pty.readAll();
        QTest::keyClick(f.code, Qt::Key_F3);
        f.grid->setCurrentIndex(f.grid->model()->index(0, 0));
        answerNextModal("txtQTY", "2");
        QTest::keyClick(f.grid, Qt::Key_Return);
        QCOMPARE(f.text("txtSum"), QStringLiteral("390.00"));
        QCOMPARE(f.text("txtDiscount"), QStringLiteral("19.50"));
        QCOMPARE(f.text("txtNetTotal"), QStringLiteral("370.50"));

        // Esc with lines asks; No keeps the basket.
        f.env.messages().clear();
        f.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(f.code, Qt::Key_Escape);
        QCOMPARE(f.env.messages().texts(), QStringList{"There are unprocessed items.\rAre you sure you want to Exit"});
        QVERIFY(f.sales->isVisible());

        // F6 voids without asking.
        f.env.messages().clear();
        QTest::keyClick(f.code, Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(f.grid->model()->rowCount(), 0);
        QCOMPARE(f.text("txtSum"), QStringLiteral("0.00"));
        QVERIFY(!f.shown("txtNetTotal"));
        QVERIFY(f.env.messages().boxes.isEmpty());
        QCOMPARE(f.sales->focusWidget(), f.code);
        QCOMPARE(f.sales->screen().lineCount(), 0);

        // F3 on an empty basket.
        QTest::keyClick(f.code, Qt::Key_F3);
        QCOMPARE(f.env.messages().texts(), QStringList{"No items are registered for sale."});
    }

    // No open trading day (no start of day yet, or after the Z reading):
    // the first scan is told so at once and adds nothing; with the box the
    // status line says what to do (the automated day methods' box says it
    // itself), and it goes once a day is open.
    void firstLineNeedsATradingDay_data()
    {
        QTest::addColumn<bool>("automated");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::newRow("no start of day") << false << "Invalid Transaction Date. Your Date is outside the trading day(s) range"
                                         << "The trading day is closed: a supervisor opens it with Start Of Day";
        QTest::newRow("automated day methods")
            << true << "Your date is now outside the range\r\nPlease follow the procedures that follow to end your shift and start a new one"
            << "";
    }
    void firstLineNeedsATradingDay()
    {
        QFETCH(bool, automated);
        QFETCH(QString, status);
        WindowFixture f(false);
        f.env.db().execute("UPDATE WORKPLANLOGS SET ZREADID = 1");
        f.env.db().execute("UPDATE SETUP SET AUTOMATEDAYMETHODS = ?", {int(automated)});
        auto* line = f.sales->findChild<QLabel*>("lblStatus");
        QStringList statusWithTheBox;
        f.env.messages().onShow = [&](const auto&) { statusWithTheBox << line->text(); };
        f.scan("100");
        f.env.messages().onShow = nullptr;
        QTEST(f.env.messages().texts().join('|'), "message");
        QCOMPARE(f.env.messages().titles(), QStringList{"Sales Error"});
        QCOMPARE(statusWithTheBox, QStringList{status});
        QCOMPARE(line->text(), status);
        QVERIFY(line->isVisible());
        QCOMPARE(f.grid->model()->rowCount(), 0);
        QVERIFY(!f.opened.contains("frmItemDetail"));
        QCOMPARE(f.sales->focusWidget(), f.code);
        // A supervisor opens a day: the next scan goes in, the line is clear.
        f.env.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, 0)",
                           {Clock::today().addDays(-1), Clock::today().addDays(1)});
        f.code->selectAll();
        f.scan("100");
        QCOMPARE(f.grid->model()->rowCount(), 1);
        QCOMPARE(line->text(), QString());
    }

    // The status line follows the trading day as it opens and closes on
    // this workstation, with no line rung up: a start of day takes the word
    // away, a Z reading brings it back.
    void statusLineFollowsTheTradingDay()
    {
        WindowFixture f(false);
        f.env.db().execute("UPDATE WORKPLANLOGS SET ZREADID = 1");
        auto* line = f.sales->findChild<QLabel*>("lblStatus");
        f.scan("100");
        QCOMPARE(line->text(), SalesScreen::kTradingDayClosed);
        f.env.messages().clear();
        const QDate today = Clock::today();
        QCOMPARE(tillcash::TradingPeriods::save(f.env.db(), tillcash::TradingPeriods::opening(f.env.db(), today), 1, today),
                 tillcash::TradingPeriods::SaveResult::Saved);
        QTRY_COMPARE(line->text(), QString());
        QCOMPARE(f.env.messages().texts(), QStringList{"Start of day prepared successfully"});
        QCOMPARE(f.grid->model()->rowCount(), 0);
        // A settings save that leaves the day open changes nothing.
        noteSettingsSaved();
        QCoreApplication::processEvents();
        QCOMPARE(line->text(), QString());
        // The Z reading closes the day.
        tillcash::TradingPeriods::closeNewest(f.env.db(), 2, today);
        QTRY_COMPARE(line->text(), SalesScreen::kTradingDayClosed);
        QCOMPARE(f.env.messages().texts(), QStringList{"Start of day prepared successfully"});
    }

    // The trading day that cannot be read while it is open (the branch
    // server down, or its table gone): a scan into an empty basket and F2 on
    // a rung-up one each stop on the database's own box alone, saying
    // nothing of a closed trading day (no second box, no status line);
    // nothing is rung up, and the basket stays as it was.
    void anUnreadTradingDayStopsOnItsOwnBox_data()
    {
        QTest::addColumn<bool>("save");         // F2 on a line rung up; else a scan into an empty basket
        QTest::addColumn<bool>("databaseGone");  // else the trading periods' table gone
        QTest::newRow("scan, the database gone") << false << true;
        QTest::newRow("scan, the trading periods gone") << false << false;
        QTest::newRow("F2, the database gone") << true << true;
        QTest::newRow("F2, the trading periods gone") << true << false;
    }
    void anUnreadTradingDayStopsOnItsOwnBox()
    {
        QFETCH(bool, save);
        QFETCH(bool, databaseGone);
        WindowFixture f(false);
        auto* line = f.sales->findChild<QLabel*>("lblStatus");
        if (save) {
            f.scan("100");
            QCOMPARE(f.grid->model()->rowCount(), 1);
            f.sales->state().tendered = QStringLiteral("20.00");
            f.env.messages().clear();
        }
        std::optional<test::DatabaseGone> gone;
        if (databaseGone) gone.emplace(f.env);
        else f.env.db().execute("DROP TABLE WORKPLANLOGS");
        if (save) {
            QTest::keyClick(f.code, Qt::Key_F2);
        } else {
            f.code->setFocus();
            QTest::keyClicks(f.code, "100");
            QTest::keyClick(f.code, Qt::Key_Return);
        }
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
        QCOMPARE(f.env.messages().boxes[0].icon, MsgIcon::Stop);
        QCOMPARE(line->text(), QString());
        QCOMPARE(f.grid->model()->rowCount(), save ? 1 : 0);
        QCOMPARE(f.opened.count("frmItemDetail"), save ? 1 : 0);
    }

    // F6 with the cursor in the amount tendered: the basket goes, the cursor
    // goes back to the code box for the next scan, and nothing is refused.
    void voidFromTheTenderedBox()
    {
        WindowFixture f(false);
        auto* tendered = f.tenderingAfterAScan();
        QVERIFY(tendered);
        QCOMPARE(QApplication::focusWidget(), tendered);
        QTest::keyClicks(tendered, "20");
        f.env.messages().clear();
        QTest::keyClick(tendered, Qt::Key_F6);
        QCOMPARE(f.grid->model()->rowCount(), 0);
        QCOMPARE(f.env.messages().texts().join('|'), QString());
        QCOMPARE(f.sales->focusWidget(), f.code);
        QCOMPARE(QApplication::focusWidget(), f.code);
    }

    // A scan typed as the amount tendered, then F2 or Tab: refused once in
    // the box's words, the scan left in the box, selected, and the keys
    // there, the sale not saved (F2 went on to the save; a scan was taken as
    // the amount).
    void aScanTenderedIsRefusedOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("F2") << int(Qt::Key_F2);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
    }
    void aScanTenderedIsRefusedOnce()
    {
        QFETCH(int, key);
        WindowFixture f(false);
        auto* tendered = f.tenderingAfterAScan();
        QVERIFY(tendered);
        tendered->selectAll();
        QTest::keyClicks(tendered, "2000000001234");
        f.env.messages().clear();
        QTest::keyClick(tendered, Qt::Key(key));
        QCOMPARE(f.env.messages().texts().join('|'), QStringLiteral("Tendered must not be above 999,999,999.99"));
        QCOMPARE(tendered->text(), QStringLiteral("2000000001234"));
        QCOMPARE(f.grid->model()->rowCount(), 1);
        QCOMPARE(QApplication::focusWidget(), tendered);
        // Selected whole, so the figure typed next replaces it.
        QTRY_COMPARE(tendered->selectedText(), tendered->text());
        QTest::keyClicks(tendered, "20");
        QCOMPARE(tendered->text(), QStringLiteral("20"));
    }

    void discountAuthorisedByTheOperator()
    {
        WindowFixture f(false);
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, true);
        f.scan("100*50.00");
        f.authoriser = 2;  // the operator himself
        QTest::keyClick(f.code, Qt::Key_F12);
        QCOMPARE(f.env.messages().texts(), QStringList{"Authorization cannot be done by the logged in operator"});
        QVERIFY(!f.shown("txtDiscount"));
        QCOMPARE(f.text("txtDiscount"), QStringLiteral("0.00"));

        // A supervisor may.
        f.authoriser = 1;
        answerNextModal("txtDiscount", "10");
        QTest::keyClick(f.code, Qt::Key_F12);
        QCOMPARE(f.text("txtDiscount"), QStringLiteral("5.00"));
        QCOMPARE(f.sales->state().authorizedBy, 1);
    }

    void laterKeysOpenByName()
    {
        WindowFixture f(false);
        f.scan("100");
        // F2 runs the save itself: nothing tendered, it stops with its box.
        f.env.messages().clear();
        QTest::keyClick(f.code, Qt::Key_F2);
        QCOMPARE(f.env.messages().texts(),
                 (QStringList{"Amount tendered must be above zero", "Amount tendered is less than total sold"}));
        QCOMPARE(f.env.messages().titles().value(0), QStringLiteral("Sales Error"));
        // F4: the price preview window, handed the sale's preview.
        struct Handed : QObject, ui::InputOf<PricePreview> {
            void takeInput(const PricePreview& p) override { inputs << p; }
            QList<PricePreview> inputs;
        } handed;
        setWindowInputOpener([&](const QString& name, WindowMode, const InputHandOver& handOver) {
            f.opened << name;
            if (handOver) handOver(&handed);
        });
        QTest::keyClick(f.code, Qt::Key_F4);
        QCOMPARE(handed.inputs.size(), 1);
        QCOMPARE(handed.inputs[0].rows.size(), 1);
        QTest::keyClick(f.code, Qt::Key_F10);
        // F10 with no return loaded empties the screen and opens the return
        // picker; closed without a basket, nothing is left to return.
        QCOMPARE(f.opened.mid(1), (QStringList{"frmSalesPricePreview", "frmSalesReturn"}));
        QCOMPARE(f.sales->screen().lineCount(), 0);

        // F11 shows the script buttons; Med Aid on a basket with lines is
        // refused; Esc hides the frame.
        QTest::keyClick(f.code, Qt::Key_F11);
        auto* medAid = f.sales->findChild<QPushButton*>("cmdMedAid");
        QVERIFY(medAid->isVisible());
        QCOMPARE(f.sales->focusWidget(), f.sales->findChild<QPushButton*>("cmdShortFall"));
        QTest::keyClick(f.sales->focusWidget(), Qt::Key_Escape);
        QVERIFY(!medAid->isVisible());
        QCOMPARE(f.sales->focusWidget(), f.code);
    }

    void saveTimersFireOnce()
    {
        WindowFixture f(false);
        WindowRegistry::instance().registerWindow("frmProgress", [] { return new frmProgress; });
        auto* progress = WindowRegistry::instance().window<frmProgress>("frmProgress");
        progress->lblMSG->setText("Saving");
        progress->Progress->setValue(70);
        progress->show();
        f.sales->Timer2()->start();
        QTRY_VERIFY(!progress->isVisible());
        QVERIFY(!f.sales->Timer2()->isActive());
        QVERIFY(progress->lblMSG->text().isEmpty());
        QCOMPARE(progress->Progress->value(), 0);

        int printed = 0;
        saleServices().printCrystalInvoice = [&] { ++printed; };
        f.sales->Timer()->start();
        QTRY_COMPARE(printed, 1);
        QVERIFY(!f.sales->Timer()->isActive());
        saleServices().printCrystalInvoice = nullptr;
    }

    // Without a hook of its own the tick shows the kept document's report
    // invoice in the preview (here the site's own template).
    void reportInvoiceFromTheTimer()
    {
        WindowFixture f(false);
        QDir().mkpath(f.env.file(QStringLiteral("KvorReps")));
        f.env.writeFile(QStringLiteral("KvorReps/AccReceipt.rpt"),
                        "#title: Account Payment Receipt\n#param: ACCOUNTNO text\n#body:\n<p>{{ACCOUNTNO}}</p>\n");
        QString title, html;
        ReportTemplate::setPreviewHandler([&](const QString& t, const QString& h) {
            title = t;
            html = h;
        });
        f.sales->state().reportAccountNo = QStringLiteral("A100");
        f.sales->state().reportIsReceipt = true;
        f.sales->state().reportTransNo = 1;
        f.sales->Timer()->start();
        QTRY_VERIFY2(title == QStringLiteral("Account Payment Receipt"), qPrintable(f.env.messages().texts().join('|')));
        QVERIFY(html.contains(QLatin1String("A100")));
        QVERIFY(!f.sales->Timer()->isActive());
        ReportTemplate::setPreviewHandler({});
    }

    // The sale screen sits in the main window: its Alt letters, in each of
    // its states (the party and script buttons shown or not), are its own
    // and none of the menu bar's.
    void altLettersFreeOfTheMenus()
    {
        WindowFixture f(false);
        QMainWindow main;
        buildMainMenu(&main);
        QStringList menuKeys;
        for (QAction* a : main.menuBar()->actions()) menuKeys << QKeySequence::mnemonic(a->text()).toString();
        QVERIFY(menuKeys.contains("Alt+S"));
        auto check = [&](const char* state) {
            QStringList keys = menuKeys;
            for (auto* b : f.sales->findChildren<QAbstractButton*>()) {
                if (!b->isVisible()) continue;
                const QString key = QKeySequence::mnemonic(b->text()).toString();
                if (key.isEmpty()) continue;
                QVERIFY2(!keys.contains(key), qPrintable(QString("%1: %2 (%3)").arg(state, key, b->text())));
                keys << key;
            }
        };
        check("basket");
        f.sales->state().accountFrameShown = true;
        f.sales->state().scriptsAllowed = true;
        f.sales->state().scriptFrameShown = true;
        f.sales->refresh();
        check("party and script buttons");
    }

    // Shortfall and Med Aid open the scripts window on this sale, handed the
    // kind of script money the button stands for; a refused key opens
    // nothing.
    void scriptButtonsHandTheirKind()
    {
        WindowFixture f;
        struct Handed : QObject, ui::InputOf<ScriptsForSale> {
            void takeInput(const ScriptsForSale& s) override { inputs << s; }
            QList<ScriptsForSale> inputs;
        } handed;
        setWindowInputOpener([&](const QString& name, WindowMode mode, const InputHandOver& handOver) {
            f.opened << name + (mode == WindowMode::Modal ? " (modal)" : "");
            if (handOver) handOver(&handed);
        });
        f.sales->state().scriptsAllowed = true;
        f.sales->refresh();
        auto* shortfall = f.sales->findChild<QPushButton*>("cmdShortFall");
        auto* medAid = f.sales->findChild<QPushButton*>("cmdMedAid");
        shortfall->click();
        medAid->click();  // the basket is empty
        QCOMPARE(f.opened, (QStringList{"frmScriptsInterface (modal)", "frmScriptsInterface (modal)"}));
        QCOMPARE(handed.inputs.size(), 2);
        QVERIFY(handed.inputs[0].shortfall);
        QVERIFY(!handed.inputs[1].shortfall);
        QCOMPARE(handed.inputs[0].sale, &f.sales->screen());
        QCOMPARE(handed.inputs[1].sale, &f.sales->screen());
        QCOMPARE(f.sales->focusWidget(), f.code);
        f.scan("100*150.00");
        f.opened.clear();
        medAid->click();  // items in the basket: no medical-aid parts
        QVERIFY(f.env.messages().texts().last().endsWith("You cannot process medical aid sales"));
        QVERIFY(!f.opened.contains("frmScriptsInterface (modal)"));
        QCOMPARE(handed.inputs.size(), 2);
    }

    // Reset Rx resets the register of scripts in sales only on an empty
    // basket (0: the operator is asked whose), and says why otherwise.
    void resetRxButton()
    {
        WindowFixture f;
        QList<int> resets;
        pos::saleServices().resetScriptsInSale = [&](int scriptNo) { resets << scriptNo; };
        auto* reset = f.sales->findChild<QPushButton*>("cmdReseCurrentRxSales");
        reset->click();
        QCOMPARE(resets, QList<int>{0});
        QCOMPARE(f.sales->focusWidget(), f.code);
        f.scan("100*150.00");
        reset->click();
        QCOMPARE(resets, QList<int>{0});
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("This function can only be used when there are no lines on the sales window"));
        pos::saleServices().resetScriptsInSale = nullptr;
    }

    // One font family on the whole screen; no column caption cut.
    void oneFontAndWholeCaptions()
    {
        WindowFixture f(false);
        const QString family = f.sales->font().family();
        for (auto* w : f.sales->findChildren<QWidget*>())
            QVERIFY2(w->font().family() == family, qPrintable(w->objectName() + ": " + w->font().family()));
        auto* header = f.grid->horizontalHeader();
        for (int c = 0; c < f.grid->model()->columnCount(); ++c) {
            if (f.grid->isColumnHidden(c)) continue;
            const QString caption = f.grid->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(caption) + 8, qPrintable(caption));
        }
    }

    // In the main window: the main window starts maximised, the sale screen
    // opens maximised in its work area and stays so when another window there
    // opens normal and closes; in a main window of 1024 x 670 (a 1024 x 700
    // screen less the title bar) the basket gives way and the tender row and
    // every key stay whole; a prompt opens centred on its window.
    void fitsTheMainWindow()
    {
        SalesFixture f;
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmMenu", [] { return new frmMenu; });
        r.registerWindow("frmSales", [] { return new frmSales; });
        r.registerWindow("frmProducts", [] { return new ui::FormWindow("frmProducts", "Products"); });
        r.registerWindow("frmReQTY", [] { return new frmReQTY; });
        r.installAsOpener();
        installRegistryWindowControls();
        auto* menu = r.window<frmMenu>("frmMenu");
        QVERIFY(menu->windowState() & Qt::WindowMaximized);
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        r.show("frmSales");
        auto* sales = r.window<frmSales>("frmSales");
        auto* sub = qobject_cast<QMdiSubWindow*>(sales->parentWidget());
        QVERIFY(sub);
        QVERIFY(sub->isMaximized());
        // Products opens normal beside it and closes.
        setControl("frmProducts", QString(), "windowState", "normal");
        r.show("frmProducts");
        r.window("frmProducts")->parentWidget()->close();
        QApplication::processEvents();
        QVERIFY(menu->windowState() & Qt::WindowMaximized);
        QVERIFY(sub->isMaximized());
        r.show("frmSales");
        QVERIFY(sub->isMaximized());

        menu->setWindowState(Qt::WindowNoState);
        menu->resize(1024, 670);
        QApplication::processEvents();
        for (int i = 0; i < 30; ++i) sales->addLine(shopLine(QString::number(1000 + i), "12.50"));
        QApplication::processEvents();
        QWidget* area = menu->mdiArea()->viewport();
        const QRect shown(QPoint(), area->size());
        auto whole = [&](QWidget* w) {
            const QRect box(w->mapTo(area, QPoint()), w->size());
            QVERIFY2(shown.contains(box), qPrintable(w->objectName()));
        };
        for (auto* b : sales->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            whole(b);
            QVERIFY2(b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&')) < b->width(), qPrintable(b->objectName()));
            QVERIFY2(b->fontMetrics().height() < b->height(), qPrintable(b->objectName()));
        }
        for (const char* name : {"txtTendered", "txtAccAmountPaid", "txtCode", "txtSum"}) whole(sales->findChild<QWidget*>(name));
        auto* grid = sales->findChild<QTableView*>("dgCode");
        QVERIFY(grid->height() >= 3 * grid->verticalHeader()->defaultSectionSize());

        // The quantity prompt opens over the sale screen's middle.
        QPoint centre;
        QTimer::singleShot(0, [&] {
            QWidget* prompt = QApplication::activeModalWidget();
            QVERIFY(prompt);
            centre = prompt->frameGeometry().center();
            prompt->close();
        });
        QApplication::setActiveWindow(menu);
        r.show("frmReQTY", WindowMode::Modal);
        QVERIFY((centre - menu->frameGeometry().center()).manhattanLength() < 20);
        setWindowOpener(nullptr);
        setWindowControls(nullptr);
        test::unloadAllAndWait();
    }

    void layoutFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void layoutFits()
    {
        QFETCH(QSize, size);
        WindowFixture f(false);
        for (int i = 0; i < 30; ++i) f.sales->addLine(shopLine(QString::number(1000 + i), "12.50"));
        f.sales->resize(size);
        QApplication::processEvents();
        QVERIFY(f.sales->width() <= size.width());
        for (auto* b : f.sales->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            const int need = b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&'));
            QVERIFY2(need < b->width(), qPrintable(b->objectName()));
        }
        auto* sum = f.sales->findChild<QLineEdit*>("txtSum");
        QVERIFY(sum->fontMetrics().height() <= sum->height());
        QVERIFY(sum->fontMetrics().horizontalAdvance(sum->text()) < sum->width());
        QVERIFY(f.grid->height() > size.height() / 3);
        QVERIFY(f.sales->geometry().contains(f.sales->findChild<QPushButton*>("cmdClose")->geometry()));
    }
};

}  // namespace tst_saleswindow

QM_TEST_MAIN(tst_saleswindow::TstSalesWindow)
#include "tst_saleswindow.moc"
