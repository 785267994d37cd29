// The COD IN window and the delivery prompt driven by their keys on the
// offscreen platform.
#include "codfixture.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "modalsteps.h"
#include "cod/codpayment.h"
#include "transactions/deliveryprompt.h"
#include "sale/salesscreen.h"
#include "platform/rawprint.h"
#include "cod/ui/fmezympay.h"
#include "cod/ui/frmcod.h"
#include "cod/ui/frmcodtoacc.h"
#include "cod/ui/frmdeliveryaddress.h"
#include "testmain.h"
#include "testsupport.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>


namespace tst_codwindows {

using namespace qm;
using namespace qm::pos;
using qm::test::child;
using qm::test::inNextModal;
namespace cod = qm::test::cod;
namespace shop = qm::test::shop;

struct Fixture {
    bool fresh = (resetGlobals(), true);  // before the database connects as the program's
    test::TestEnv env{cod::modules(), cod::seeded()};
    Fixture()
    {
        Clock::setFixed(QDateTime(cod::kToday, QTime(10, 30, 0)));
        cod::tillValues();
        auto& r = WindowRegistry::instance();
        r.registerWindow(kCashOnDelivery, [] { return new frmCOD; });
        r.registerWindow(kDeliveryPrompt, [] { return new frmDeliveryAddress; });
        r.installAsOpener();
    }
    ~Fixture()
    {
        setWindowOpener(nullptr);
        setCheckAuthorisation(nullptr);
        WindowRegistry::instance().unloadAll();
        Clock::setFixed(QDateTime());
    }
    Money paid(qint64 no) { return Money::fromVariant(env.db().scalar(QStringLiteral("SELECT AMOUNTPAID FROM CODTRANS WHERE TRANSNO = ?"), {no})); }
    // The window shown and active.
    frmCOD* openCod()
    {
        auto* w = WindowRegistry::instance().window<frmCOD>(QStringLiteral("frmCOD"));
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w)) qWarning("COD IN not active");
        return w;
    }
};

QString cell(QTableView* grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }

// Leaves a box as Tab does, so its focus-out handler runs.
void tabFrom(QWidget* w)
{
    w->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, Qt::Key_Tab);
}

void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QTest::keyClicks(e, text);
}


class tst_CodWindows : public QObject {
    Q_OBJECT
private slots:
    void chooseAndPay();
    void theNextCustomersKeysPayNothing_data();
    void theNextCustomersKeysPayNothing();
    void foreignChangeAndRefusal();
    void onlyMoneyPaysADelivery_data();
    void onlyMoneyPaysADelivery();
    void deleteWritesOff();
    void laterFramesAndWindows();
    void f8OnTheSaleScreen();
    void tenderShownIsRecorded();
    void convertToAccount();
    void convertBesideABranchsSaleOfTheSameNumber();
    void convertOntoAnyAccount_data();
    void convertOntoAnyAccount();
    void zymPayFrame();
    void deliveryPanel_data();
    void deliveryPanel();
    void corporatePanel_data();
    void corporatePanel();
    void listShowsEveryDateAndAmountWhole_data();
    void listShowsEveryDateAndAmountWhole();
};

void tst_CodWindows::chooseAndPay()
{
    Fixture f;
    cod::addDelivery(f.env.db(), 50, "Moyo", "250");
    cod::addDelivery(f.env.db(), 51, "Banda", "100", "40", 0, 8812);
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    auto* paying = child<QLineEdit>(w, "txtPaying");
    auto* tendered = child<QLineEdit>(w, "txtTendered");
    auto* needed = child<QLineEdit>(w, "txtNeeded");
    auto* change = child<QLineEdit>(w, "txtChange");
    QCOMPARE(w->windowTitle(), QStringLiteral("COD IN"));
    QCOMPARE(child<QComboBox>(w, "cboTType")->currentText(), QStringLiteral("ACCOUNT"));  // the first tender by name
    QCOMPARE(tendered->text(), QStringLiteral("0.00"));
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Total"));
    QCOMPARE(QStringList({cell(grid, 0, 1), cell(grid, 0, 2), cell(grid, 0, 4), cell(grid, 0, 5), cell(grid, 0, 6), cell(grid, 0, 7)}),
             (QStringList{"51", "Banda", "0772 111", "60.00", "13/06/2026", "8812"}));
    QCOMPARE(grid->currentIndex().row(), 0);
    // Choose Moyo's delivery with Enter.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(child<QLineEdit>(w, "txtTransNo")->text(), QStringLiteral("50"));
    for (QLineEdit* e : {paying, tendered, needed}) QCOMPARE(e->text(), QStringLiteral("250.00"));
    QCOMPARE(QApplication::focusWidget(), paying);
    QVERIFY(needed->isVisible() && !change->isVisible());
    // The tender, then Paying above the outstanding amount is cut to it.
    auto* tender = child<QComboBox>(w, "cboTType");
    tender->setCurrentText(QStringLiteral("CASH"));
    typeInto(paying, QStringLiteral("300"));
    tabFrom(paying);
    QCOMPARE(paying->text(), QStringLiteral("250.00"));
    QCOMPARE(f.env.messages().texts(), QStringList{"The amount paying (300.00) is more than the amount owed.\rOnly 250.00 is taken."});
    f.env.messages().clear();
    typeInto(paying, QStringLiteral("100"));
    tabFrom(paying);
    typeInto(tendered, QStringLiteral("120"));
    tabFrom(tendered);
    QCOMPARE(tendered->text(), QStringLiteral("120.00"));
    QCOMPARE(change->text(), QStringLiteral("20.00"));
    QVERIFY(change->isVisible() && !needed->isVisible());
    QCOMPARE(child<QLabel>(w, "lblOtherChange")->text(), QString());
    // F2: paid, the list shows the rest, the boxes are reset.
    QTest::keyClick(tendered, Qt::Key_F2);
    QVERIFY2(f.env.messages().texts().isEmpty(), qPrintable(f.env.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(f.paid(50), Money(100));
    QCOMPARE(cell(grid, 1, 5), QStringLiteral("150.00"));
    QCOMPARE(child<QLineEdit>(w, "txtTransNo")->text(), QString());
    QCOMPARE(tendered->text(), QStringLiteral("0.00"));
    QCOMPARE(needed->text(), QStringLiteral("0"));
    QCOMPARE(paying->text(), QStringLiteral("100.00"));
    QCOMPARE(tender->currentIndex(), 0);
    // The keys go on at the list, where the next delivery is chosen: a code
    // typed at once changes no amount.
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("37"));
    QCOMPARE(paying->text(), QStringLiteral("100.00"));
    QCOMPARE(tendered->text(), QStringLiteral("0.00"));
    // Process again: nothing tendered any more.
    QTest::keyClick(grid, Qt::Key_F2);
    QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("Amount must be more than zero")});
    f.env.messages().clear();
    // No delivery is chosen until the cashier moves to one, also after the
    // list has lost the keys and taken them back (a box, another window).
    QVERIFY(!grid->currentIndex().isValid());
    tendered->setFocus(Qt::OtherFocusReason);
    grid->setFocus(Qt::OtherFocusReason);
    QVERIFY(!grid->currentIndex().isValid());
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("First Select the COD Transaction")});
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(paying->text(), QStringLiteral("100.00"));
    // Down moves to the first delivery, Enter chooses it.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(child<QLineEdit>(w, "txtTransNo")->text(), QStringLiteral("51"));
    QCOMPARE(paying->text(), QStringLiteral("60.00"));
    QCOMPARE(QApplication::focusWidget(), paying);
}

// Two open deliveries; 1.00 paid on Zed's by the keys (Down, Enter, Paying
// 1, Tab, Tendered 1, F2); then, straight after F2, what the next customer's
// keys type: no second payment, no delivery chosen or moved, nothing
// posted; the keys stay in COD IN, each code said to choose nothing.
void tst_CodWindows::theNextCustomersKeysPayNothing_data()
{
    test::addNextCustomersKeys();
}

void tst_CodWindows::theNextCustomersKeysPayNothing()
{
    QFETCH(QStringList, keys);
    Fixture f;
    cod::addDelivery(f.env.db(), 60, "Adams", "8.78");
    cod::addDelivery(f.env.db(), 61, "Zed", "8.78");
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    child<QComboBox>(w, "cboTType")->setCurrentText(QStringLiteral("CASH"));
    grid->setFocus();
    test::keysAtTheFocus({"<Down>", "<Return>", "1", "<Tab>", "1", "<F2>"});
    QVERIFY2(f.env.messages().texts().isEmpty(), qPrintable(f.env.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(f.paid(61), Money(1));
    const auto count = [&](const char* sql) { return f.env.db().scalar(QLatin1String(sql)).toInt(); };
    const int documents = count("SELECT COUNT(*) FROM TRANSACTIONS");
    const int ledgerRows = count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS");
    const QList<QString> listed{cell(grid, 0, 5), cell(grid, 1, 5)};
    QCOMPARE(listed, (QList<QString>{"8.78", "7.78"}));

    test::keysAtTheFocus(keys);

    QCOMPARE(f.paid(60), Money());
    QCOMPARE(f.paid(61), Money(1));
    QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS"), documents);
    QCOMPARE(count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), ledgerRows);
    // Esc closed the window: nothing more of it to see.
    if (keys.contains(QStringLiteral("<Escape>"))) return;
    QVERIFY(w->isVisible());
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE((QList<QString>{cell(grid, 0, 5), cell(grid, 1, 5)}), listed);
    QVERIFY(!grid->currentIndex().isValid());
    QVERIFY(!w->chosenDelivery());
    QCOMPARE(child<QLineEdit>(w, "txtTendered")->text(), QStringLiteral("0.00"));
    // Refused with a word: no delivery chosen, or nothing tendered.
    QVERIFY(!f.env.messages().texts().isEmpty());
    for (const QString& said : f.env.messages().texts())
        QVERIFY2(said == QLatin1String("First Select the COD Transaction") || said == QLatin1String("Amount must be more than zero"),
                 qPrintable(said));
}

void tst_CodWindows::foreignChangeAndRefusal()
{
    Fixture f;
    cod::addDelivery(f.env.db(), 50, "Moyo", "250");
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    child<QComboBox>(w, "cboTType")->setCurrentText(QStringLiteral("USD"));
    auto* paying = child<QLineEdit>(w, "txtPaying");
    auto* tendered = child<QLineEdit>(w, "txtTendered");
    typeInto(paying, QStringLiteral("100"));
    tabFrom(paying);
    QCOMPARE(w->tenderExchange(), Rate(2));
    typeInto(tendered, QStringLiteral("250"));
    tabFrom(tendered);
    QCOMPARE(child<QLineEdit>(w, "txtChange")->text(), QStringLiteral("25.00"));
    QCOMPARE(child<QLabel>(w, "lblOtherChange")->text(), QStringLiteral("USD : 50.00"));
    // 150 USD is 75.00: too little for 100.00, nothing written.
    typeInto(tendered, QStringLiteral("150"));
    tabFrom(tendered);
    QCOMPARE(child<QLineEdit>(w, "txtChange")->text(), QStringLiteral("0.00"));
    QTest::keyClick(tendered, Qt::Key_F2);
    QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("Amount tendered is less than the amount paying")});
    QCOMPARE(f.paid(50), Money());
    QCOMPARE(child<QLineEdit>(w, "txtTransNo")->text(), QStringLiteral("50"));  // the choice stays
    // A tender that does not exist.
    f.env.messages().clear();
    auto* tender = child<QComboBox>(w, "cboTType");
    tender->setCurrentText(QStringLiteral("BITCOIN"));
    tabFrom(tender);
    QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("Tender Type Not Found")});
    QCOMPARE(tender->currentIndex(), 0);
    QCOMPARE(w->tenderType(), 0);
}

// Only money pays a delivery. COD IN lists the money tenders only; a tender
// typed into its box that is not money is refused in words as the box is
// left, and the tender goes back to the first one. The keys going on (the
// list, Down, Enter, Paying 50, Tab, Tendered 60, F2) would give 10.00
// change in that first tender, which gives none: refused in words too.
// Nothing is written either time: the delivery stays open, no money row,
// no tender record, no ledger row. Paid at last in cash, the change in
// cash: the till's takings in cash (tendered less change) are the 50.00
// that came in.
void tst_CodWindows::onlyMoneyPaysADelivery_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Loyalty Points") << "Loyalty Points"
                                    << "Loyalty Points cannot pay for a delivery: points pay only for goods on a cash sale, as the points "
                                       "claimed. Choose a tender that is money.";
    QTest::newRow("COD OUT") << "COD OUT"
                             << "COD OUT cannot pay for a delivery: it only marks a cash sale as paid on delivery, and the money comes in "
                                "through COD IN. Choose a tender that is money.";
}

void tst_CodWindows::onlyMoneyPaysADelivery()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    Fixture f;
    DbConnection& db = f.env.db();
    db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, ISDEFAULTTENDER, "
                              "ISLOYALTY) VALUES (90, 'LOYALTY POINTS', 'POS', 1, 'Loyalty Points', 1, 0, 1)"));
    cod::addDelivery(db, 50, "Moyo", "50");
    const auto count = [&](const char* table) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(); };
    const int documents = count("TRANSACTIONS"), ledgerRows = count("ACC_GLTRANSACTIONS");
    frmCOD* w = f.openCod();
    auto* tender = child<QComboBox>(w, "cboTType");
    auto* grid = child<QTableView>(w, "dgCOD");
    QStringList listed;
    for (int i = 0; i < tender->count(); ++i) listed << tender->itemText(i);
    QCOMPARE(listed, (QStringList{"ACCOUNT", "CASH", "LAYBY", "USD"}));

    tender->setFocus(Qt::TabFocusReason);
    tender->lineEdit()->selectAll();
    test::keysAtTheFocus({typed, "<Tab>"});
    QCOMPARE(f.env.messages().texts(), QStringList{refusal});
    QVERIFY(tender->hasFocus());
    QCOMPARE(tender->currentText(), QStringLiteral("ACCOUNT"));
    f.env.messages().clear();

    grid->setFocus(Qt::MouseFocusReason);
    test::keysAtTheFocus({"<Down>", "<Return>", "50", "<Tab>", "60", "<F2>"});
    QCOMPARE(f.env.messages().texts(), QStringList{"ACCOUNT gives no change, and 10.00 would be given in it. Tender no more than is paid, or "
                                                   "choose a tender that gives change."});
    QCOMPARE(f.paid(50), Money());
    QCOMPARE(count("TRANSACTIONS"), documents);
    QCOMPARE(count("TRANSACTIONTOTALS"), 0);
    QCOMPARE(count("ACC_GLTRANSACTIONS"), ledgerRows);
    QCOMPARE(child<QLineEdit>(w, "txtTransNo")->text(), QStringLiteral("50"));  // the choice stays
    f.env.messages().clear();

    tender->setFocus(Qt::TabFocusReason);
    tender->lineEdit()->selectAll();
    test::keysAtTheFocus({"CASH", "<Tab>", "50", "<Tab>", "60", "<F2>"});
    QVERIFY2(f.env.messages().texts().isEmpty(), qPrintable(f.env.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(f.paid(50), Money(50));
    const auto record = db.firstRow(QStringLiteral("SELECT TENDERTYPE, AMOUNTTENDERED, CHANGEAMOUNT FROM TRANSACTIONTOTALS"));
    QVERIFY(record);
    QCOMPARE(record->value(0).toInt(), int(shop::Cash));
    QCOMPARE(Money::fromVariant(record->value(2)), Money(10));
    QCOMPARE(Money::fromVariant(record->value(1)) - Money::fromVariant(record->value(2)), Money(50));
}

void tst_CodWindows::deleteWritesOff()
{
    Fixture f;
    test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
    int asked = 0;
    bool grant = false;
    setCheckAuthorisation([&] {
        ++asked;
        nameAuthoriser(9, 0);
        return grant;
    });
    cod::addDelivery(f.env.db(), 50, "Moyo", "250");
    cod::addDelivery(f.env.db(), 51, "Banda", "100");
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);  // refused: nothing
    QCOMPARE(asked, 1);
    QCOMPARE(grid->model()->rowCount(), 2);
    grant = true;
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(cell(grid, 0, 2), QStringLiteral("Banda"));
    const auto d = CashOnDelivery::find(f.env.db(), 50);
    QCOMPARE(d->unpaidBy, 2);
    QCOMPARE(d->authorizedBy, 9);
    QVERIFY(f.env.messages().texts().isEmpty());
}

// F4 without a choice says so; with one, the conversion window and the
// payment-platform frame are opened by name, and until they are built the
// status line says they are not there.
void tst_CodWindows::laterFramesAndWindows()
{
    Fixture f;
    cod::addDelivery(f.env.db(), 50, "Moyo", "250");
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    auto* status = child<QLabel>(w, "lblStatus");
    QTest::keyClick(grid, Qt::Key_F4);
    QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("First Select the COD Transaction")});
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_F4);
    QVERIFY(status->text().contains(QStringLiteral("not available")));
    status->clear();
    QTest::keyClick(grid, Qt::Key_F3);
    QVERIFY(status->text().contains(QStringLiteral("not available")));
    int opened = 0;
    frmCOD::frames().insert(QStringLiteral("fmeZymPay"), [&](frmCOD&) { ++opened; });
    QTest::keyClick(grid, Qt::Key_F3);
    frmCOD::frames().remove(QStringLiteral("fmeZymPay"));
    QCOMPARE(opened, 1);
    QTest::keyClick(grid, Qt::Key_F7);
    QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmCOD")));
}

// The tender in the box is the one recorded, also when the program chose it
// (the first one on opening) or it was typed just before F2, whatever the
// sale screen's last tender was.
void tst_CodWindows::tenderShownIsRecorded()
{
    Fixture f;
    cod::addDelivery(f.env.db(), 50, "Moyo", "250");
    cod::addDelivery(f.env.db(), 51, "Banda", "100");
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);  // Banda's 100.00, the first tender (ACCOUNT)
    QTest::keyClick(child<QLineEdit>(w, "txtPaying"), Qt::Key_F2);
    QVERIFY2(f.env.messages().texts().isEmpty(), qPrintable(f.env.messages().texts().join(QLatin1Char('|'))));
    // After a payment no delivery is chosen: the cashier moves to Moyo's
    // (the first row now) and chooses it, 250.00.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    auto* tender = child<QComboBox>(w, "cboTType");
    tender->setFocus();
    tender->setCurrentText(QStringLiteral("CASH"));
    QTest::keyClick(tender, Qt::Key_F2);
    QSqlQuery q = f.env.db().exec(QStringLiteral("SELECT TENDERTYPE FROM TRANSACTIONTOTALS ORDER BY TRANSNO"));
    QList<int> types;
    while (q.next()) types << q.value(0).toInt();
    QCOMPARE(types, (QList<int>{int(test::shop::AccountSale), int(test::shop::Cash)}));
}

// The sale screen's F8 opens COD IN modally over the open deliveries.
void tst_CodWindows::f8OnTheSaleScreen()
{
    Fixture f;
    cod::addDelivery(f.env.db(), 50, "Moyo", "250");
    int rows = -1;
    inNextModal([&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("frmCOD"));
        rows = child<QTableView>(w, "dgCOD")->model()->rowCount();
        w->close();
    });
    SalesScreen screen;
    QVERIFY(screen.codKey());
    QCOMPARE(rows, 1);
}

// F4 on a chosen delivery: the conversion window with its number, the
// account looked up as the box is left, Process converts and empties the
// window, Close goes back to a list without the delivery. A sale that is no
// COD OUT sale is refused as its box is left; an unknown account empties
// every box, the number included.
// At the central branch (3 here), branch 7's cash sale 50 of 55.00 (its
// file brought it under its own number) stands beside Moyo's delivery 50.
// By the keys, as the cashier converts a delivery (Enter on it, F4, the
// account, F2): converted onto A100 (it was refused as "no longer a
// cash-on-delivery sale", whatever was done), A100 owing 212.00, the
// branch's sale as it arrived.
void tst_CodWindows::convertBesideABranchsSaleOfTheSameNumber()
{
    Fixture f;
    DbConnection& db = f.env.db();
    cod::conversionSetup(db);
    cod::addCodOutSale(db, 50);
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, QUANTITY, SELLINGPRICE, LINETOTAL, "
                              "TRANTYPE, TENDER_TYPE, ACCOUNTID, USERID, TIMETRANS) VALUES ('7', 50, 1, 101, 1, 55, 55, ?, ?, 0, 4, ?)"),
               {int(shop::Cash), int(shop::Cash), cod::kToday.addDays(-1)});
    WindowRegistry::instance().registerWindow(kCodToAccount, [] { return new frmCOD_TO_Acc; });
    platform::setRawPrintFolder(f.env.folder());
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(child<QLineEdit>(w, "txtTransNo")->text(), QStringLiteral("50"));
    grid->setFocus();
    QStringList seen;
    inNextModal([&](QWidget* m) {
        QVERIFY(QTest::qWaitForWindowActive(m));
        auto* account = child<QLineEdit>(m, "txtAccountNo");
        seen << child<QLineEdit>(m, "txtTransNo")->text();
        account->setFocus();
        test::userpace::type(QStringLiteral("a100"));
        test::userpace::press(Qt::Key_Tab);
        test::userpace::press(Qt::Key_F2);
        seen << child<QLineEdit>(m, "txtTransNo")->text();
        test::userpace::press(Qt::Key_F7);
    });
    QTest::keyClick(grid, Qt::Key_F4);
    QCOMPARE(seen, (QStringList{QStringLiteral("50"), QString()}));
    QVERIFY2(f.env.messages().texts().isEmpty(), qPrintable(f.env.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(f.paid(50), Money(112));
    QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId})),
             Money(212));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 50 AND BRANCHNO = '7' AND TRANTYPE = ? "
                                      "AND ACCOUNTID = 0 AND USERID = 4"),
                       {int(shop::Cash)})
                 .toInt(),
             1);
    platform::setRawPrintFolder(QString());
}

void tst_CodWindows::convertToAccount()
{
    Fixture f;
    cod::conversionSetup(f.env.db());
    cod::addCodOutSale(f.env.db(), 50);
    cod::addDelivery(f.env.db(), 51, "Banda", "100");
    WindowRegistry::instance().registerWindow(kCodToAccount, [] { return new frmCOD_TO_Acc; });
    platform::setRawPrintFolder(f.env.folder());
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 1));  // Moyo's 50
    QTest::keyClick(grid, Qt::Key_Return);
    QStringList seen;
    inNextModal([&](QWidget* m) {
        QVERIFY(QTest::qWaitForWindowActive(m));
        auto* trans = child<QLineEdit>(m, "txtTransNo");
        auto* account = child<QLineEdit>(m, "txtAccountNo");
        seen << trans->text() << QString::number(m->focusWidget() == account);
        test::userpace::type(QStringLiteral("a100"));
        test::userpace::press(Qt::Key_Tab);
        seen << account->text() << child<QLineEdit>(m, "txtSurname")->text() << child<QLineEdit>(m, "txtCity")->text();
        test::userpace::press(Qt::Key_F2);
        seen << trans->text() + account->text();
        test::userpace::press(Qt::Key_F7);
    });
    QTest::keyClick(grid, Qt::Key_F4);
    QCOMPARE(seen, (QStringList{QStringLiteral("50"), QStringLiteral("1"), QStringLiteral("A100"), QStringLiteral("Moyo"),
                                QStringLiteral("Port Elwin"), QString()}));
    QVERIFY2(f.env.messages().texts().isEmpty(), qPrintable(f.env.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(f.paid(50), Money(112));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(platform::rawPrintJobNames(QStringLiteral("POS")), QStringList{QStringLiteral("DrawerOpen")});

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);  // Banda's 51
    seen.clear();
    inNextModal([&](QWidget* m) {
        QVERIFY(QTest::qWaitForWindowActive(m));
        auto* account = child<QLineEdit>(m, "txtAccountNo");
        auto* trans = child<QLineEdit>(m, "txtTransNo");
        seen << trans->text();
        // 51 is no COD OUT sale: the box is emptied as it is left.
        trans->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(trans, Qt::Key_Tab);
        seen << trans->text();
        trans->setText(QStringLiteral("51"));
        account->setFocus(Qt::TabFocusReason);
        test::userpace::type(QStringLiteral("Z9"));
        test::userpace::press(Qt::Key_Tab);
        seen << child<QLineEdit>(m, "txtTransNo")->text() + account->text();
        test::userpace::press(Qt::Key_F2);
        test::userpace::press(Qt::Key_Escape);
    });
    QTest::keyClick(grid, Qt::Key_F4);
    QCOMPARE(seen, (QStringList{QStringLiteral("51"), QString(), QString()}));
    QCOMPARE(f.env.messages().texts(),
             (QStringList{QStringLiteral("Invalid Transaction Type"), QStringLiteral("Invalid Transaction Number")}));
    QCOMPARE(f.paid(51), Money());
    platform::setRawPrintFolder(QString());
}

// F8's list, the delivery, F4, the account typed, Tab and F2, as the
// operator does it: an account without a balance row yet (one an import
// brought) is converted onto like one with a row, and its row is made with
// the sale's net amount; a delivery partly paid is refused with the reason
// and what to do instead, and nothing is written.
void tst_CodWindows::convertOntoAnyAccount_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("paid");     // the delivery's AMOUNTPAID afterwards
    QTest::addColumn<QString>("balance");  // the account's balance rows afterwards ("" none)
    QTest::newRow("an account with its balance row") << "row" << QStringList{} << "112" << "212.00";
    QTest::newRow("an account without a balance row yet") << "no row" << QStringList{} << "112" << "112.00";
    QTest::newRow("a delivery partly paid")
        << "paid 40" << QStringList{"This delivery cannot be converted: 40.00 of it has already been paid, and the conversion puts the whole "
                                    "sale on the account.\rTake the remaining 72.00 here as a COD IN payment."}
        << "40" << "";
}

void tst_CodWindows::convertOntoAnyAccount()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, said);
    QFETCH(QString, paid);
    QFETCH(QString, balance);
    Fixture f;
    DbConnection& db = f.env.db();
    cod::conversionSetup(db);
    db.execute(QStringLiteral("DELETE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {test::shop::kDebtorId});
    if (setup == QLatin1String("row"))
        db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 100)"),
                   {test::shop::kDebtorId});
    cod::addCodOutSale(db, 50);
    if (setup == QLatin1String("paid 40")) db.execute(QStringLiteral("UPDATE CODTRANS SET AMOUNTPAID = 40 WHERE TRANSNO = 50"));
    WindowRegistry::instance().registerWindow(kCodToAccount, [] { return new frmCOD_TO_Acc; });
    platform::setRawPrintFolder(f.env.folder());
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);  // the one delivery
    QString left;
    inNextModal([&](QWidget* m) {
        QVERIFY(QTest::qWaitForWindowActive(m));
        auto* account = child<QLineEdit>(m, "txtAccountNo");
        account->setFocus();
        test::userpace::type(QStringLiteral("A100"));
        test::userpace::press(Qt::Key_Tab);
        test::userpace::press(Qt::Key_F2);
        left = child<QLineEdit>(m, "txtTransNo")->text();
        test::userpace::press(Qt::Key_F7);
    });
    QTest::keyClick(grid, Qt::Key_F4);
    QCOMPARE(f.env.messages().texts(), said);
    QCOMPARE(left, said.isEmpty() ? QString() : QStringLiteral("50"));  // a conversion empties the window
    QCOMPARE(f.paid(50), Money(paid.toInt()));
    QStringList rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {test::shop::kDebtorId});
    while (q.next()) rows << Money::fromVariant(q.value(0)).toString(2);
    QCOMPARE(rows.join(QLatin1Char(' ')), balance);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 50 AND ACCOUNTID = ?"), {test::shop::kDebtorId}).toInt(),
             said.isEmpty() ? 2 : 0);
    platform::setRawPrintFolder(QString());
}

// F3 shows the frame with the focus on "Zympay Req"; the request hides it,
// the companion's answer lands in the status line, the list and the hidden
// request id; a second request for the delivery is refused.
void tst_CodWindows::zymPayFrame()
{
    Fixture f;
    registerZymPayFrame();
    cod::addDelivery(f.env.db(), 50, "Moyo", "250");
    const QString companion = QDir(f.env.folder()).filePath(QStringLiteral("QelZimPay.exe"));
    QVERIFY(QFile::copy(QStringLiteral(QM_FAKE_ZYMPAY), companion));
    QVERIFY(QFile::setPermissions(companion, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("QM_FAKE_ZYMPAY", "accept");
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    auto* status = child<QLabel>(w, "lblStatus");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_F3);
    auto* frame = child<QFrame>(w, "fmeZymPay");
    auto* request = child<QPushButton>(w, "cmdZympayReq");
    QVERIFY(frame->isVisible());
    QCOMPARE(QApplication::focusWidget(), request);
    QTest::mouseClick(request, Qt::LeftButton);
    QVERIFY(!frame->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Zympay Invoice Status : Pending. "), 15000);
    QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("Zympay Invoice Status : Pending. ")});
    QCOMPARE(cell(grid, 0, 7), QStringLiteral("4711"));
    QCOMPARE(child<QLineEdit>(w, "txtResponseId")->text(), QStringLiteral("4711"));
    f.env.messages().clear();
    QTest::keyClick(grid, Qt::Key_F3);
    QTest::mouseClick(request, Qt::LeftButton);
    QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("This Invoice have been sent for processing already!!!")});
    frmCOD::frames().remove(QStringLiteral("fmeZymPay"));
    qunsetenv("QM_FAKE_ZYMPAY");
}

void tst_CodWindows::deliveryPanel_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Enter in the city box accepts") << "Dube" << int(Qt::Key_Return) << true;
    QTest::newRow("Esc in the city box accepts too") << "Dube" << int(Qt::Key_Escape) << true;
    QTest::newRow("no surname: stays open") << "" << int(Qt::Key_Return) << false;
}

void tst_CodWindows::deliveryPanel()
{
    QFETCH(QString, surname);
    QFETCH(int, key);
    QFETCH(bool, accepted);
    Fixture f;
    bool stayedOpen = false;
    inNextModal([&](QWidget* w) {
        auto closeAnyway = qScopeGuard([w] { if (w->isVisible()) w->close(); });
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(child<QFrame>(w, "fmeDeliveryAddress")->isVisible());
        QVERIFY(!child<QFrame>(w, "fmeCoporateMember")->isVisible());
        QCOMPARE(child<QLineEdit>(w, "txtSurname")->text(), QString());  // the panel starts empty
        QCOMPARE(child<QLineEdit>(w, "txtSurname")->maxLength(), 20);
        child<QLineEdit>(w, "txtSurname")->setText(surname);
        child<QLineEdit>(w, "txtStreet")->setText(QStringLiteral("4 Hill Rd"));
        child<QLineEdit>(w, "txtArea")->setText(QStringLiteral("Northend"));
        auto* city = child<QLineEdit>(w, "txtCity");
        city->setText(QStringLiteral("Harare"));
        city->setFocus();
        QTest::keyClick(city, Qt::Key(key));
        stayedOpen = w->isVisible();
        if (stayedOpen) QCOMPARE(QApplication::focusWidget(), city);
    });
    const auto answer = WindowRegistry::instance().openModal(kDeliveryPrompt, DeliveryPanel::Address);
    QCOMPARE(stayedOpen, !accepted);
    QCOMPARE(answer.has_value(), accepted);
    if (answer) {
        QVERIFY(answer->address);
        QVERIFY(!answer->corporateMember);
        const DeliveryAddress& a = *answer->address;
        const QStringList got{a.surname, a.firstName, a.cellPhoneNo, a.street, a.area, a.city};
        QCOMPARE(got, (QStringList{"Dube", "", "", "4 Hill Rd", "Northend", "Harare"}));
    }
}

void tst_CodWindows::corporatePanel_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("handedBack");
    QTest::newRow("Enter hands the text back") << int(Qt::Key_Return) << true;
    QTest::newRow("Esc gives up") << int(Qt::Key_Escape) << false;
}

void tst_CodWindows::corporatePanel()
{
    QFETCH(int, key);
    QFETCH(bool, handedBack);
    Fixture f;
    inNextModal([&](QWidget* w) {
        auto closeAnyway = qScopeGuard([w] { if (w->isVisible()) w->close(); });
        QVERIFY(child<QFrame>(w, "fmeCoporateMember")->isVisible());
        QVERIFY(!child<QFrame>(w, "fmeDeliveryAddress")->isVisible());
        auto* text = child<QPlainTextEdit>(w, "txtCoporateMember");
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("Order 77"));
        QTest::keyClick(text, Qt::Key(key));
        QVERIFY(!w->isVisible());
    });
    auto& registry = WindowRegistry::instance();
    const auto answer = registry.openModal(kDeliveryPrompt, DeliveryPanel::CorporateMember);
    QVERIFY(!registry.loaded(QStringLiteral("frmDeliveryAddress")));
    QCOMPARE(answer.has_value(), handedBack);
    if (answer) {
        QCOMPARE(answer->corporateMember, std::optional<QString>(QStringLiteral("Order 77")));
        QVERIFY(!answer->address);
    }
}

void tst_CodWindows::listShowsEveryDateAndAmountWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("a few rows") << 3;
    QTest::newRow("rows enough for a scroll bar") << 30;
}

// The open deliveries' dates and amounts show whole inside the list, with a
// few rows and with rows enough for the vertical scroll bar: the surname
// gives way.
void tst_CodWindows::listShowsEveryDateAndAmountWhole()
{
    QFETCH(int, rows);
    Fixture f;
    for (int i = 0; i < rows; ++i)
        cod::addDelivery(f.env.db(), 50 + i, "Mukanyangarwa-Chikomborero", i == rows - 1 ? "1234567.89" : "1227.40", "0", 0, 88120000 + i);
    frmCOD* w = f.openCod();
    auto* grid = child<QTableView>(w, "dgCOD");
    QCOMPARE(grid->model()->rowCount(), rows);
    QCOMPARE(cell(grid, 0, 6), QStringLiteral("13/06/2026"));
    QApplication::processEvents();
    QCOMPARE(test::cutColumns(grid, 2), QString());
    QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible());
    QCOMPARE(grid->verticalScrollBar()->isVisible(), rows > 10);
    test::saveShot(*w, QStringLiteral("cod-list-%1").arg(rows));
}

}  // namespace tst_codwindows

QM_TEST_MAIN(tst_codwindows::tst_CodWindows)
#include "tst_codwindows.moc"
