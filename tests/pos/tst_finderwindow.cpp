// The product finder's window on the offscreen platform: the list read a page
// at a time as it scrolls, a pick by Enter handing back the typed product,
// the empty result, the close box and Esc handing nothing back (so the sale
// screen adds nothing), the price-change key with and without the permission,
// and a remote-branch stock request answered while the finder is open.
#include "answering.h"
#include "core/mainwindow.h"
#include "core/ui/pagedtablemodel.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "finderfixture.h"
#include "sale/itemdetail.h"
#include "sale/ui/frmotherbranchstock.h"
#include "sale/ui/frmprodfind.h"
#include "sale/ui/frmsales.h"
#include "stock/pricechangeopening.h"
#include "testmain.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace tst_finderwindow {

using namespace qm;
using namespace qm::pos;
using qm::test::FinderFixture;

// A main window whose price-change menu item is enabled or not.
class FakeMainWindow : public MainWindowControls {
public:
    bool costChange = false;
    bool setControlEnabled(const QString&, bool) override { return true; }
    bool setControlVisible(const QString&, bool) override { return true; }
    bool isControlEnabled(const QString& name) const override { return name == "menuCostChange" && costChange; }
    bool isControlVisible(const QString&) const override { return true; }
    void setCaption(const QString&) override {}
    QString caption() const override { return {}; }
    void setWindowEnabled(bool) override {}
    bool isWindowEnabled() const override { return true; }
};

// Runs `act` on the modal window of that name once it is up.
void whenModal(const QString& name, std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

// The till's products (250 soaps, two sizes of Panado), written once into
// the template after the shop's rows.
void tillProducts(DbConnection& db)
{
    test::finderShop(db);
    for (int i = 0; i < 250; ++i) test::finderStocked(db, 100 + i, QStringLiteral("Soap %1").arg(i, 3, 10, QLatin1Char('0')));
    test::finderStocked(db, 20, "Panado 10s");
    test::finderStocked(db, 21, "Panado 20s");
    test::finderLine(db, 21, "12", 2);
    db.execute("UPDATE SETUP SET MIXTUREPRODCODE = 0");
}

// Stands in for the price change window (it lives with the stock folder):
// records the line and first authoriser handed over and hands back 15.50.
class FakePriceChange : public ui::FormWindow, public ui::ResultOf<Money>, public ui::InputOf<stock::PriceChangeOpening> {
public:
    FakePriceChange() : FormWindow(QStringLiteral("frmCostPriceChange"), QString()) {}
    void takeInput(const stock::PriceChangeOpening& o) override { given.append(o); }
    static inline QList<stock::PriceChangeOpening> given;

protected:
    void showEvent(QShowEvent* e) override
    {
        FormWindow::showEvent(e);
        setResult(*Money::parse("15.5"));
        QTimer::singleShot(0, this, [this] { close(); });
    }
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

struct Till : FinderFixture {
    Till() : FinderFixture({QStringLiteral("finder till"), tillProducts})
    {
        env.writeFile("Tillno.ini", "TILLNO=1\r\n");
        env.writeFile("Printers.ini", "IS80COLPRN=0\r\n");
        openTradingDay();
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmSales", [] { return new frmSales; });
        r.registerWindow("frmProdFind", [] { return new frmProdFind; });
        r.registerWindow("frmOtherBranchStock", [] { return new frmOtherBranchStock; });
        r.registerWindow(stock::kCostPriceChange, [] { return new FakePriceChange; });
        FakePriceChange::given.clear();
        setMainWindowAccessor([this](bool) { return &mainWindow; });
        // The item-entry dialog is built elsewhere: here it adds the code it is handed.
        r.registerWindow(kItemDetail, [this] {
            return new StandInItemDetail([this](const ItemToSell& item) {
                opened << "frmItemDetail";
                SaleLine l;
                l.productCode = item.productCode;
                l.price = 10;
                l.priceExVat = 10;
                sales->addLine(l);
            });
        });
        test::setAnsweringOpener([this](const QString& name, WindowMode mode) {
            opened << name;
            if (name == "frmAuthorise") {
                test::answerAuthorisation(authoriser, authoriser != 0);
            } else if (WindowRegistry::instance().isRegistered(name)) {
                WindowRegistry::instance().show(name, mode);
            }
        });
    }
    ~Till()
    {
        setWindowOpener(nullptr);
        setMainWindowAccessor(nullptr);
        WindowRegistry::instance().unloadAll();
        BranchStockPoll::defaultTiming() = {};
    }
    int authoriser = 0;  // who the authorisation dialog names (0: it grants nothing)
    std::optional<ChosenProduct> find(const QString& text, std::function<void(frmProdFind*)> act)
    {
        whenModal("frmProdFind", [act](QWidget* w) { act(static_cast<frmProdFind*>(w)); });
        return WindowRegistry::instance().openModal(kProductFinder, FinderQuery{text});
    }
    FakeMainWindow mainWindow;
    QStringList opened;
    frmSales* sales = nullptr;
};

QTableView* gridOf(QWidget* w) { return w->findChild<QTableView*>("dgProducts"); }

class TstFinderWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theListIsReadAsItScrollsAndEnterPicks()
    {
        Till t;
        g().StockLocationId = "3";  // the workstation's warehouse
        int first = 0, later = 0;
        const auto chosen = t.find("so", [&](frmProdFind* w) {
            QTableView* grid = gridOf(w);
            first = grid->model()->rowCount();
            QCOMPARE(grid->model()->headerData(FindCode, Qt::Horizontal).toString(), QString("Code"));
            QCOMPARE(grid->model()->headerData(FindPrice, Qt::Horizontal).toString(), QString("Price"));
            QVERIFY(grid->isColumnHidden(FindCostInForex));
            grid->scrollToBottom();
            QTRY_VERIFY(grid->model()->rowCount() > first);
            later = grid->model()->rowCount();
            grid->setCurrentIndex(grid->model()->index(1, FindCode));
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QCOMPARE(first, 100);
        QVERIFY(later >= 200);
        QVERIFY(chosen);
        QCOMPARE(chosen->productCode, 101);
        QCOMPARE(chosen->productName, QString("Soap 001"));
        QCOMPARE(g().StockLocationId, QString("3"));  // not the finder's to change
    }

    // Each stock line takes one line of the list, its bin's name ("Main
    // Warehouse") whole on it: the list shows as many rows as it has room
    // for, not half of them with every bin wrapped onto a second line.
    void everyRowIsOneLine()
    {
        Till t;
        bool checked = false;
        t.find("so", [&](frmProdFind* w) {
            auto closeAnyway = qScopeGuard([w] { QTest::keyClick(gridOf(w), Qt::Key_Escape); });
            QTableView* grid = gridOf(w);
            const QModelIndex bin = grid->model()->index(0, FindBin);
            QCOMPARE(bin.data().toString(), QStringLiteral("Main Warehouse"));
            const QFontMetrics metrics = grid->fontMetrics();
            QVERIFY(!grid->wordWrap());
            QVERIFY2(grid->rowHeight(0) * 2 < metrics.height() * 3, qPrintable(QString::number(grid->rowHeight(0))));
            QVERIFY(grid->columnWidth(FindBin) >= grid->sizeHintForIndex(bin).width());
            // Seen without scrolling sideways: the description made room.
            QVERIFY(grid->columnViewportPosition(FindBin) + grid->columnWidth(FindBin) <= grid->viewport()->width());
            // The rows the list shows: as many as one-line rows fill.
            const int shown = grid->rowAt(grid->viewport()->height() - 1) - grid->rowAt(0) + 1;
            QVERIFY2(shown >= grid->viewport()->height() / (metrics.height() + 8), qPrintable(QString::number(shown)));
            checked = true;
        });
        QVERIFY(checked);
    }

    void anEmptyResultStaysOpenUntilEsc()
    {
        Till t;
        bool stayedOpen = false;
        int rows = -1;
        const auto chosen = t.find("zz", [&](frmProdFind* w) {
            QTableView* grid = gridOf(w);
            rows = grid->model()->rowCount();
            g().StockLocationId = "2";  // the workstation's warehouse
            QTest::keyClick(grid, Qt::Key_Return);
            stayedOpen = w->isVisible();
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        QCOMPARE(rows, 1);
        QVERIFY(stayedOpen);
        // The workstation's warehouse is not the finder's to change.
        QCOMPARE(g().StockLocationId, QString("2"));
        QVERIFY(!chosen);
    }

    // From the sale screen: a word in the code box opens the finder; its close
    // box and Esc add nothing to the basket, a pick enters the code as typed.
    void theSaleScreenEntersOnlyAPick()
    {
        Till t;
        g().StockLocationId = "1";  // the workstation's warehouse
        t.sales = WindowRegistry::instance().window<frmSales>("frmSales");
        t.sales->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.sales));
        auto* code = t.sales->findChild<QLineEdit*>("txtCode");
        auto enter = [&](const QString& text, std::function<void(QWidget*)> act) {
            code->setFocus();
            code->selectAll();
            QTest::keyClicks(code, text);
            whenModal("frmProdFind", std::move(act));
            QTest::keyClick(code, Qt::Key_Return);
        };
        enter("pan", [](QWidget* w) { w->close(); });
        enter("pan", [](QWidget* w) { QTest::keyClick(gridOf(w), Qt::Key_Escape); });
        QVERIFY(!t.opened.contains("frmItemDetail"));
        QCOMPARE(t.sales->screen().lineCount(), 0);

        // Enter on the third line: the 12-pack in the back store.
        enter("pan", [](QWidget* w) {
            QTableView* grid = gridOf(w);
            grid->setCurrentIndex(grid->model()->index(2, FindCode));
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QCOMPARE(t.opened.count("frmItemDetail"), 1);
        QCOMPARE(t.sales->screen().lineCount(), 1);
        QCOMPARE(t.sales->screen().basket().line(0).productCode, 21);
        // The pick's warehouse goes with the typed pick; the workstation's
        // stays as it was.
        QCOMPARE(g().StockLocationId, QString("1"));
        QCOMPARE(t.sales->focusWidget(), code);
    }

    void priceChangeNeedsThePermission()
    {
        Till t;
        bool hint = true;
        t.find("pan", [&](frmProdFind* w) {
            hint = w->findChild<QLabel*>("lblCmd")->isVisible();
            QTest::keyClick(gridOf(w), Qt::Key_F3);
            w->close();
        });
        QVERIFY(!hint);
        QVERIFY(FakePriceChange::given.isEmpty());

        t.mainWindow.costChange = true;
        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);  // the branch asks nobody
        nameAuthoriser(5, 0);  // left by an earlier command
        QString price, other;
        t.find("pan", [&](frmProdFind* w) {
            hint = w->findChild<QLabel*>("lblCmd")->isVisible();
            QTableView* grid = gridOf(w);
            grid->setCurrentIndex(grid->model()->index(0, FindCode));
            QTest::keyClick(grid, Qt::Key_F3);
            price = grid->model()->index(0, FindPrice).data().toString();
            other = grid->model()->index(1, FindPrice).data().toString();
            w->close();
        });
        QVERIFY(hint);
        QCOMPARE(FakePriceChange::given.size(), 1);
        QCOMPARE(FakePriceChange::given[0].line->productCode, 20);
        // No dialog was shown: nobody is the first authoriser.
        QCOMPARE(FakePriceChange::given[0].firstAuthoriser, 0);
        QCOMPARE(price, QString("15.50"));
        QCOMPARE(other, QString("12.50"));
    }

    // F3 passes the menu item's gate: refused, nothing opens; granted, the
    // authoriser it named is the first authoriser of the change.
    void priceChangePassesTheGate()
    {
        Till t;
        t.mainWindow.costChange = true;
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        const auto pressF3 = [&] {
            t.find("pan", [&](frmProdFind* w) {
                QTableView* grid = gridOf(w);
                grid->setCurrentIndex(grid->model()->index(0, FindCode));
                QTest::keyClick(grid, Qt::Key_F3);
                w->close();
            });
        };
        t.authoriser = 0;
        pressF3();
        QCOMPARE(t.opened.count("frmAuthorise"), 1);
        QVERIFY(FakePriceChange::given.isEmpty());
        t.authoriser = 9;
        pressF3();
        QCOMPARE(FakePriceChange::given.size(), 1);
        QCOMPARE(FakePriceChange::given[0].firstAuthoriser, 9);
    }

    // F5 asks for the searched name; the answer shows in its own window
    // while the finder stays open.
    void remoteStockFromTheFinder()
    {
        Till t;
        BranchStockPoll::defaultTiming() = {std::chrono::milliseconds(10), 10};
        auto service = t.env.openSecond();
        QStringList answers;
        bool finderOpenAfter = false;
        t.find("pan", [&](frmProdFind* w) {
            whenModal("frmOtherBranchStock", [&, w](QWidget* answer) {
                QTableView* grid = gridOf(answer);
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    answers << grid->model()->index(r, 1).data().toString() + "|" + grid->model()->index(r, 2).data().toString() + "|" +
                                   grid->model()->index(r, 4).data().toString();
                answer->close();
                QTimer::singleShot(0, [&, w] {
                    finderOpenAfter = w->isVisible();
                    w->close();
                });
            });
            QTest::keyClick(gridOf(w), Qt::Key_F5);
            const auto id = service->scalar("SELECT REQUESTID FROM STOCKBRANCHREQUESTS WHERE OPERATORID = 2 AND PRODUCTNAME = 'pan'");
            QVERIFY(id.isValid());
            service->execute("INSERT INTO STOCKBRANCHRESPONSES (REQUESTID, PRODUCTNAME, QUANTITY, BRANCHNAME) VALUES (?, 'Panado 10s', 7, 'Mutare')",
                             {id});
            service->execute("UPDATE STOCKBRANCHREQUESTS SET RESPONSEREADY = 1 WHERE REQUESTID = ?", {id});
        });
        QCOMPARE(answers, QStringList{"Panado 10s|7|Mutare"});
        QVERIFY(finderOpenAfter);
    }
};

}  // namespace tst_finderwindow

QM_TEST_MAIN(tst_finderwindow::TstFinderWindow)
#include "tst_finderwindow.moc"
