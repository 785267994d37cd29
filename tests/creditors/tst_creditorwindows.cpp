// The creditor windows driven through their widgets: the supplier pick list
// and the code look-up, the amount box, the saves with their refusals, and
// creditor transactions management's found flags, transfer and deletion.
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "creditorfixture.h"
#include "creditors/creditorledger.h"
#include "creditors/ui/frmcreditormanagement.h"
#include "creditors/ui/frmcreditorpay.h"
#include "suppliers/ui/frmsuppliernames.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace tst_creditorwindows {

using namespace qm;
using namespace qm::creditors;
using test::CreditorEnv;
using test::kToday;

QLineEdit* edit(QWidget* w, const char* name)
{
    auto* e = w->findChild<QLineEdit*>(QLatin1String(name));
    if (!e) qFatal("no box %s", name);
    return e;
}

QPushButton* button(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(QLatin1String(name));
    if (!b) qFatal("no button %s", name);
    return b;
}

void typeAndLeave(QLineEdit* e, const QString& text)
{
    e->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(e->window())) qWarning("window not active");
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
}

int pickerGeneration = 0;

// Acts on the supplier pick list once it is shown modally.
void onPickList(const std::function<void(catalogue::frmSupplierNames*)>& act, bool* driven, int tries = 200, int generation = -1)
{
    if (generation < 0) generation = pickerGeneration;
    QTimer::singleShot(10, [act, driven, tries, generation] {
        if (generation != pickerGeneration) return;
        auto* w = qobject_cast<catalogue::frmSupplierNames*>(QApplication::activeModalWidget());
        if (!w) {
            if (tries > 0) onPickList(act, driven, tries - 1, generation);
            return;
        }
        *driven = true;
        act(w);
        if (w->isVisible()) w->close();
    });
}

// Chooses the list's row with this code.
void chooseCode(bool* driven, int code)
{
    onPickList([code](catalogue::frmSupplierNames* p) {
        for (int r = 0; r < p->grid()->rowCount(); ++r)
            if (p->grid()->item(r, 0) && p->grid()->item(r, 0)->text().toInt() == code) p->grid()->setCurrentCell(r, 1);
        QTest::keyClick(p->grid(), Qt::Key_Enter);
    }, driven);
}

// The supplier of the code chosen from the pick list that the name typed
// into the window's box opens: whether the list came and was driven.
bool chosenFromList(QWidget* w, const char* box, const QString& typed, int code)
{
    bool driven = false;
    chooseCode(&driven, code);
    typeAndLeave(edit(w, box), typed);
    return QTest::qWaitFor([&] { return driven; });
}

// The window shown by its name and active, or null.
QWidget* shownActive(const QString& name)
{
    auto& r = WindowRegistry::instance();
    r.show(name);
    QWidget* w = r.loaded(name);
    return w && QTest::qWaitForWindowActive(w) ? w : nullptr;
}

// The fixture, with the session of the operator who saves (the fixture's
// reset ends any session).
struct WindowEnv : CreditorEnv {
    WindowEnv()
    {
        Session s;
        s.user.id = 7;
        s.tillNo = 2;
        s.branch.branchNo = QStringLiteral("3");
        beginSession(s);
    }
    ~WindowEnv() { endSession(); }
};

template <class T>
T* openWindow(const char* name)
{
    auto& r = WindowRegistry::instance();
    r.show(QString::fromLatin1(name));
    auto* w = r.window<T>(QString::fromLatin1(name));
    if (w && !QTest::qWaitForWindowActive(w)) qWarning("window not active");
    return w;
}

class TstCreditorWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        auto& r = WindowRegistry::instance();
        r.registerWindow(catalogue::kSupplierNames, [] { return new catalogue::frmSupplierNames; });
        r.registerWindow(QStringLiteral("frmCreditorPay"), [] { return new frmCreditorPay; });
        r.registerWindow(QStringLiteral("frmCreditorJournals"), [] { return new frmCreditorJournals; });
        r.registerWindow(QStringLiteral("frmCreditorManagement"), [] { return new frmCreditorManagement; });
        r.installAsOpener();
    }
    void cleanup()
    {
        ++pickerGeneration;
        QApplication::restoreOverrideCursor();
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowRegistry::instance().installAsOpener();
    }

    // The payment window: a supplier chosen by name, the amount shown with two
    // decimals, the payment saved and the window emptied; a pick list left
    // with Esc leaves the code box empty, and Save then asks for a creditor.
    void payment()
    {
        WindowEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        e.supplier(9, QStringLiteral("Acorn"), "0", "0");
        auto* w = openWindow<frmCreditorPay>("frmCreditorPay");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Creditor Payments"));
        QCOMPARE(edit(w, "txtPayment")->text(), QStringLiteral("0.00"));

        QVERIFY(chosenFromList(w, "txtSuppName", QStringLiteral("Ac"), 4));
        QCOMPARE(edit(w, "txtSuppCode")->text(), QStringLiteral("4"));
        QCOMPARE(edit(w, "txtSuppName")->text(), QStringLiteral("Acme"));
        QCOMPARE(edit(w, "txtStreet")->text(), QStringLiteral("Street"));
        QCOMPARE(edit(w, "txtCity")->text(), QStringLiteral("Town"));

        typeAndLeave(edit(w, "txtPayment"), QStringLiteral("abc"));
        QCOMPARE(edit(w, "txtPayment")->text(), QStringLiteral("abc"));
        QVERIFY(edit(w, "txtPayment")->hasFocus());
        QVERIFY(e.messages().boxes.isEmpty());
        typeAndLeave(edit(w, "txtPayment"), QStringLiteral("250.5"));
        QCOMPARE(edit(w, "txtPayment")->text(), QStringLiteral("250.50"));

        QTest::keyClick(w, Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Payment Accepted")});
        QCOMPARE(e.balance(4).toString(), QStringLiteral("749.5000"));
        QCOMPARE(edit(w, "txtSuppCode")->text(), QString());
        QCOMPARE(edit(w, "txtSuppName")->text(), QString());
        QCOMPARE(edit(w, "txtPayment")->text(), QStringLiteral("0.00"));
        QCOMPARE(e.count(QStringLiteral("SELECT USERID FROM TRANSACTIONS")), 7);
        QCOMPARE(e.count(QStringLiteral("SELECT TILLNO FROM TRANSACTIONS")), 2);

        e.messages().clear();
        bool driven = false;
        onPickList([](catalogue::frmSupplierNames* p) { QTest::keyClick(p->grid(), Qt::Key_Escape); }, &driven);
        typeAndLeave(edit(w, "txtSuppName"), QStringLiteral("Ac"));
        QTRY_VERIFY(driven);
        QCOMPARE(edit(w, "txtSuppCode")->text(), QString());
        edit(w, "txtPayment")->setText(QStringLiteral("10"));
        QTest::mouseClick(button(w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Select Creditor")});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 1);

        // A typed code that matches no supplier (the name box emptied first:
        // leaving it with a name would open the list again).
        e.messages().clear();
        edit(w, "txtSuppName")->clear();
        typeAndLeave(edit(w, "txtSuppCode"), QStringLiteral("77"));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Supplier not found")});
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Creditor Payments")});
    }

    // The journal window lists the creditor journal types, the first chosen;
    // an empty name box opens the pick list too; a credit journal saved
    // raises the balance; the window goes back to the first type.
    void journal()
    {
        WindowEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        auto* w = openWindow<frmCreditorJournals>("frmCreditorJournals");
        QVERIFY(w);
        QCOMPARE(w->types()->count(), 2);
        QCOMPARE(w->types()->currentText(), QStringLiteral("CREDITOR DEBIT JOURNAL"));
        QVERIFY(chosenFromList(w, "txtSuppName", QString(), 4));
        QCOMPARE(edit(w, "txtSuppCode")->text(), QStringLiteral("4"));
        w->types()->setCurrentIndex(1);
        edit(w, "txtPayment")->setText(QStringLiteral("60"));
        QTest::mouseClick(button(w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Journal Saved")});
        QCOMPARE(e.count(QStringLiteral("SELECT TRANTYPE FROM TRANSACTIONS")), 35);
        QCOMPARE(w->types()->currentIndex(), 0);
        // The credit journal raises what the supplier is owed.
        QCOMPARE(e.balance(4), Money(1060));
    }

    // A Year-End closes the creditors' year to its last ageing day (here
    // another workstation's run through today, between the operator's
    // choice of the supplier and F2): the payment or the journal is refused
    // in the window with the creditors' words and stop icon, nothing is
    // written (no row, number or ledger row, the balance as it was), and the
    // window keeps what was typed; once the day is open again the same F2
    // saves it. Guards a document dated in a closed period, counted by no
    // listing, ageing or later Year-End.
    void aSaveInAClosedCreditorsPeriod_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("after");
        QTest::newRow("Creditor Payments") << "frmCreditorPay" << -1 << "Payment Accepted" << "940.0000";
        QTest::newRow("Creditor Journals, a debit journal") << "frmCreditorJournals" << 0 << "Journal Saved" << "940.0000";
        QTest::newRow("Creditor Journals, a credit journal") << "frmCreditorJournals" << 1 << "Journal Saved" << "1060.0000";
    }
    void aSaveInAClosedCreditorsPeriod()
    {
        QFETCH(QString, window);
        QFETCH(int, type);
        QFETCH(QString, saved);
        QFETCH(QString, after);
        WindowEnv e;
        e.supplier(4, QStringLiteral("Acme"), "1000", "1000");
        e.paymentSetup();
        QWidget* w = shownActive(window);
        QVERIFY(w);
        QVERIFY(chosenFromList(w, "txtSuppName", QStringLiteral("Ac"), 4));
        if (type >= 0) {
            auto* types = w->findChild<QComboBox*>(QStringLiteral("cboTransType"));
            QVERIFY(types);
            types->setCurrentIndex(type);
        }
        typeAndLeave(edit(w, "txtPayment"), QStringLiteral("60"));
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {kToday});
        const QString before = e.state();
        e.messages().clear();
        QTest::keyClick(w, Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Invalid Transaction Date. Your Date Does Not Fall Into The Current Creditors Period")});
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Creditors Error")});
        QCOMPARE(e.messages().boxes.first().icon, MsgIcon::Stop);
        QCOMPARE(e.state(), before);
        QCOMPARE(e.balance(4).toString(), QStringLiteral("1000.0000"));
        QCOMPARE(edit(w, "txtSuppCode")->text(), QStringLiteral("4"));
        QCOMPARE(edit(w, "txtPayment")->text(), QStringLiteral("60.00"));

        // The period open from today: the same keys save it.
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {kToday.addDays(-1)});
        e.messages().clear();
        QTest::keyClick(w, Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{saved});
        QCOMPARE(e.balance(4).toString(), after);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE SUPPLIERCODE = 4 AND TIMETRANS = ?"), {kToday}), 1);
        // Counted: Creditor Management's total owing is the balance.
        QCOMPARE(CreditorLedger::totals(e.db(), 4, kToday).owing, e.balance(4));
    }

    // Creditor Management listed a supplier's payment; another workstation's
    // Year-End then closed the year through the payment's day. Delete and
    // the transfer (F8, F2) of it are refused in the creditors' words with
    // nothing written (the payment, both balances as they were), and the
    // list is read again as the books now stand: the payment is no longer
    // listed. Guards a correction that changes what the Year-End carried
    // into the opening balance without any listing seeing it.
    void managementAfterAYearEnd_data()
    {
        QTest::addColumn<bool>("transfer");
        QTest::newRow("Delete") << false;
        QTest::newRow("Transfer and Save") << true;
    }
    void managementAfterAYearEnd()
    {
        QFETCH(bool, transfer);
        WindowEnv e;
        e.supplier(4, QStringLiteral("Acme"), "1000", "700");
        e.supplier(9, QStringLiteral("Beta"), "0", "0");
        e.row(300, 1, 4, 21, kToday.addDays(-3), "0", "300");
        auto* w = openWindow<frmCreditorManagement>("frmCreditorManagement");
        QVERIFY(w);
        QVERIFY(chosenFromList(w, "TxtSuppName", QStringLiteral("Ac"), 4));
        QCOMPARE(w->grid()->model()->rowCount(), 1);
        if (transfer) {
            QVERIFY(chosenFromList(w, "TxtSuppName2", QStringLiteral("B"), 9));
            QVERIFY(button(w, "cmdProcess")->isEnabled());
        }
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {kToday.addDays(-1)});
        const QString before = e.state();
        e.messages().clear();
        e.messages().answer(MsgAnswer::Yes);
        w->grid()->setCurrentIndex(w->grid()->model()->index(0, 0));
        if (transfer) {
            // Back at the window from the supplier list (the offscreen
            // platform does not hand the activation back; a desktop does).
            QApplication::setActiveWindow(w->window());
            QVERIFY(QTest::qWaitForWindowActive(w->window()));
            test::userpace::press(Qt::Key_F8);
            test::userpace::press(Qt::Key_F2);
        } else {
            QTest::keyClick(w->grid(), Qt::Key_Delete);
        }
        QCOMPARE(e.messages().texts().last(), QStringLiteral("Invalid Transaction Date. Your Date Does Not Fall Into The Current Creditors Period"));
        QCOMPARE(e.messages().titles().last(), QStringLiteral("Creditors Error"));
        QCOMPARE(e.messages().boxes.last().icon, MsgIcon::Stop);
        QCOMPARE(e.state(), before);
        QCOMPARE(e.count(QStringLiteral("SELECT SUPPLIERCODE FROM TRANSACTIONS WHERE TRANSNO = 300")), 4);
        QCOMPARE(w->grid()->model()->rowCount(), 0);
        QVERIFY(!w->timer()->isActive());
    }

    // An amount that is no number keeps Tab in the box in silence, but a
    // command given from it says why: F2, Alt+S or a click on Save give the
    // save's "Amount paid must be numeric" once (also after Tab held the
    // box), nothing is written, the amount as typed; a good amount then saves
    // once, the same way.
    void aCommandSaysWhyAnAmountStopsIt_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("tabFirst");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("saved");
        for (const char* how : {"F2", "Alt+S", "click"})
            for (const bool tabFirst : {false, true}) {
                QTest::addRow("payment, %s%s", how, tabFirst ? ", after Tab" : "")
                    << "frmCreditorPay" << how << tabFirst << "Creditor Payments" << "Payment Accepted";
                QTest::addRow("journal, %s%s", how, tabFirst ? ", after Tab" : "")
                    << "frmCreditorJournals" << how << tabFirst << "Creditor Journals" << "Journal Saved";
            }
    }
    void aCommandSaysWhyAnAmountStopsIt()
    {
        QFETCH(QString, window);
        QFETCH(QString, how);
        QFETCH(bool, tabFirst);
        QFETCH(QString, title);
        QFETCH(QString, saved);
        WindowEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        QWidget* w = shownActive(window);
        QVERIFY(w);
        QVERIFY(chosenFromList(w, "txtSuppName", QStringLiteral("Ac"), 4));
        QLineEdit* amount = edit(w, "txtPayment");
        const auto give = [&] { test::giveFrom(amount, button(w, "cmdSave"), how); };
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("12x"));
        if (tabFirst) {
            QTest::keyClick(amount, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), amount);
        }
        e.messages().clear();
        give();
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Amount paid must be numeric")});
        QCOMPARE(e.messages().titles(), QStringList{title});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 0);
        QCOMPARE(amount->text(), QStringLiteral("12x"));
        QCOMPARE(QApplication::focusWidget(), amount);

        e.messages().clear();
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("60"));
        give();
        QCOMPARE(e.messages().texts(), QStringList{saved});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 1);
    }

    // Management: the source's listing and totals; the same supplier on both
    // sides keeps Save off, another turns it on; Delete refuses goods
    // received, deletes a payment after Yes, and the list comes back after
    // the timer.
    void management()
    {
        WindowEnv e;
        e.supplier(4, QStringLiteral("Acme"), "1000", "1000");
        e.supplier(9, QStringLiteral("Beta"), "0", "0");
        e.row(200, 1, 4, 9, kToday, "250.50", "0");
        e.row(300, 1, 4, 21, kToday, "0", "300");
        auto* w = openWindow<frmCreditorManagement>("frmCreditorManagement");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Creditor Transactions Management"));
        QVERIFY(!button(w, "cmdProcess")->isEnabled());

        QVERIFY(chosenFromList(w, "TxtSuppName", QStringLiteral("Ac"), 4));
        QVERIFY(w->sourceFound());
        QCOMPARE(edit(w, "txtOpeningBalance")->text(), QStringLiteral("1,000.00"));
        QCOMPARE(edit(w, "txtClosingBalance")->text(), QStringLiteral("950.50"));
        QCOMPARE(w->grid()->model()->rowCount(), 2);
        QCOMPARE(w->grid()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Purchase Cost"));
        // The six columns of the listing; the type's category, read for the
        // total, is not shown.
        for (int c = 0; c < w->grid()->model()->columnCount(); ++c) QCOMPARE(w->grid()->isColumnHidden(c), c >= 6);

        // The same supplier as the target: Save stays off.
        QVERIFY(chosenFromList(w, "TxtSuppName2", QStringLiteral("Ac"), 4));
        QVERIFY(!w->targetFound());
        QVERIFY(!button(w, "cmdProcess")->isEnabled());
        QVERIFY(chosenFromList(w, "TxtSuppName2", QStringLiteral("B"), 9));
        QVERIFY(w->targetFound());
        QVERIFY(button(w, "cmdProcess")->isEnabled());

        // Delete on the goods received: refused, nothing deleted.
        w->grid()->setCurrentIndex(w->grid()->model()->index(0, 0));
        e.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(w->grid(), Qt::Key_Delete);
        QCOMPARE(e.messages().texts(), (QStringList{QStringLiteral("Are you sure you want to \rdelete this transaction"),
                                                    QStringLiteral("You cannot delete purchases and supplier returns")}));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 2);

        // Delete on the payment, answered No: nothing; Yes: deleted.
        e.messages().clear();
        w->grid()->setCurrentIndex(w->grid()->model()->index(1, 0));
        e.messages().answer(MsgAnswer::No);
        QTest::keyClick(w->grid(), Qt::Key_Delete);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 2);
        e.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(w->grid(), Qt::Key_Delete);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 1);
        QCOMPARE(e.balance(4), Money(1300));
        QVERIFY(w->timer()->isActive());
        w->timer()->stop();
        w->timerTick();
        QCOMPARE(w->grid()->model()->rowCount(), 1);
        QCOMPARE(edit(w, "txtClosingBalance")->text(), QStringLiteral("1,250.50"));

        // Transfer the goods received to Beta: the rows move, Save goes off.
        w->grid()->setCurrentIndex(w->grid()->model()->index(0, 0));
        QTest::keyClick(w, Qt::Key_F8);
        QCOMPARE(edit(w, "txtTransNo")->text(), QStringLiteral("200"));
        e.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(w, Qt::Key_F2);
        QCOMPARE(e.count(QStringLiteral("SELECT SUPPLIERCODE FROM TRANSACTIONS WHERE TRANSNO = 200")), 9);
        QVERIFY(!button(w, "cmdProcess")->isEnabled());
        QVERIFY(!w->sourceFound());
        QCOMPARE(edit(w, "txtTransNo")->text(), QString());
        // F2 with Save off does nothing.
        e.messages().clear();
        QTest::keyClick(w, Qt::Key_F2);
        QVERIFY(e.messages().boxes.isEmpty());
        // Delete acts only on a supplier found by the last look-up.
        e.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(w->grid(), Qt::Key_Delete);
        QVERIFY(e.messages().boxes.isEmpty());
    }

    // Management's list shows every date, amount and caption whole inside
    // it ("Creditor Payment", "1,227.40"), with a few rows and with rows
    // enough for the vertical scroll bar; the window may be maximised, and
    // its list then takes the room.
    void managementListShowsEveryAmountWhole_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a few rows") << 3;
        QTest::newRow("rows enough for a scroll bar") << 40;
    }
    void managementListShowsEveryAmountWhole()
    {
        QFETCH(int, rows);
        WindowEnv e;
        e.supplier(4, QStringLiteral("Acme"), "1000", "1000");
        for (int i = 0; i < rows; ++i) e.row(200 + i, 1, 4, i % 2 ? 21 : 9, kToday, i % 2 ? "0" : "1227.40", i % 2 ? (i == rows - 1 ? "250000.00" : "40.00") : "0");
        auto* w = openWindow<frmCreditorManagement>("frmCreditorManagement");
        QVERIFY(w);
        QVERIFY(w->maximisable());
        QVERIFY(w->maximumWidth() > w->minimumWidth() && w->maximumHeight() > w->minimumHeight());
        QVERIFY(chosenFromList(w, "TxtSuppName", QStringLiteral("Ac"), 4));
        QTableView* grid = w->grid();
        QCOMPARE(grid->model()->rowCount(), rows);
        QApplication::processEvents();
        QCOMPARE(test::cutColumns(grid, 3), QString());
        QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible());
        QCOMPARE(grid->verticalScrollBar()->isVisible(), rows > 10);
        test::saveShot(*w, QStringLiteral("creditor-management-%1").arg(rows));
        // Larger, the list takes the room and stays whole.
        const QSize before = grid->size();
        w->resize(w->width() + 300, w->height() + 200);
        QApplication::processEvents();
        QCOMPARE(grid->size(), before + QSize(300, 200));
        QCOMPARE(test::cutColumns(grid, 3), QString());
    }

    // The list is read again 2.5 s after each correction (the timer). The
    // reading keeps the row the operator has chosen since, so Delete takes
    // that one, not the first; while another supplier is being chosen (its
    // code box emptied for the pick list) it reads nothing: the keys are
    // back in the name box after a move, and the next supplier is typed
    // before the timer runs out ("13 Type mismatch" before).
    void theListReadAgainKeepsTheRowChosen()
    {
        WindowEnv e;
        e.supplier(4, QStringLiteral("Acme"), "1000", "1000");
        e.row(300, 1, 4, 21, kToday, "0", "300");
        e.row(301, 1, 4, 21, kToday, "0", "40");
        e.row(302, 1, 4, 21, kToday, "0", "25");
        auto* w = openWindow<frmCreditorManagement>("frmCreditorManagement");
        QVERIFY(w);
        QVERIFY(chosenFromList(w, "TxtSuppName", QStringLiteral("Ac"), 4));
        auto* m = w->grid()->model();
        const auto current = [w] { return w->grid()->currentIndex().siblingAtColumn(1).data().toLongLong(); };
        QCOMPARE(current(), 300);
        e.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(w->grid(), Qt::Key_Delete);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 300")), 0);
        QVERIFY(w->timer()->isActive());
        // The last row chosen in the list as it stood, then the timer.
        w->grid()->setCurrentIndex(m->index(2, 0));
        w->timer()->stop();
        w->timerTick();
        QCOMPARE(w->grid()->model()->rowCount(), 2);
        QCOMPARE(current(), 302);
        e.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(w->grid(), Qt::Key_Delete);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 302")), 0);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 301")), 1);

        // Another supplier typed and its list left with Esc before the
        // timer runs out: nothing is read, no error.
        bool driven = false;
        onPickList([](catalogue::frmSupplierNames* p) { QTest::keyClick(p->grid(), Qt::Key_Escape); }, &driven);
        typeAndLeave(edit(w, "TxtSuppName"), QStringLiteral("Be"));
        QTRY_VERIFY(driven);
        QCOMPARE(edit(w, "txtSuppCode")->text(), QString());
        e.messages().clear();
        w->timer()->stop();
        w->timerTick();
        QVERIFY(e.messages().boxes.isEmpty());
    }

    // A move by the keys alone: the target chosen from its list, Enter saves
    // (Save was off as the keys left the name, so they had gone on to Close,
    // and that Enter closed the window); after the save the keys are where
    // the next move starts, not on Close.
    void aMoveByTheKeys()
    {
        WindowEnv e;
        e.supplier(4, QStringLiteral("Acme"), "1000", "1000");
        e.supplier(9, QStringLiteral("Beta"), "0", "0");
        e.row(200, 1, 4, 9, kToday, "250.50", "0");
        auto* w = openWindow<frmCreditorManagement>("frmCreditorManagement");
        QVERIFY(w);
        QVERIFY(chosenFromList(w, "TxtSuppName", QStringLiteral("Ac"), 4));
        QTRY_COMPARE(QApplication::focusWidget(), w->grid());
        QTest::keyClick(w->grid(), Qt::Key_F8);
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtTransNo"));
        QTest::keyClick(edit(w, "txtTransNo"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit(w, "TxtSuppName2"));
        bool driven = false;
        chooseCode(&driven, 9);
        QTest::keyClicks(edit(w, "TxtSuppName2"), QStringLiteral("B"));
        QTest::keyClick(edit(w, "TxtSuppName2"), Qt::Key_Return);
        QTRY_VERIFY(driven);
        QTRY_VERIFY(w->targetFound());
        QTRY_COMPARE(QApplication::focusWidget(), button(w, "cmdProcess"));
        e.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Are you sure you want to transfer this transaction")});
        QCOMPARE(e.count(QStringLiteral("SELECT SUPPLIERCODE FROM TRANSACTIONS WHERE TRANSNO = 200")), 9);
        // The keys are back at the first step of the next move, the source's
        // name, its text selected: an Enter typed on keeps the window open.
        QTRY_COMPARE(QApplication::focusWidget(), edit(w, "TxtSuppName"));
        QCOMPARE(edit(w, "TxtSuppName")->selectedText(), QStringLiteral("Acme"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->isVisible());
        QCOMPARE(QApplication::focusWidget(), w->grid());
        // The name typed again opens the list: the next move by the keys.
        QVERIFY(chosenFromList(w, "TxtSuppName", QStringLiteral("Ac"), 4));
        QVERIFY(w->sourceFound());
    }

    // At the central branch (3 here), by the keys: Acme's list shows the
    // central's payment 300 (300.00) and branch 7's payment 300 (90.00),
    // which branch 7's file brought under its own number. Delete and
    // Transfer (F8) on the branch's row are refused in words before anything
    // is asked, and change nothing; Delete on the central's row, answered
    // Yes, deletes the central's payment alone: 300.00 back on Acme's
    // balance, the branch's row listed still.
    void aBranchsPaymentByTheKeys()
    {
        WindowEnv e;
        e.supplier(4, QStringLiteral("Acme"), "1000", "1000");
        e.row(300, 1, 4, 21, kToday, "0", "300");
        e.db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, PRODUCTCODE, SUPPLIERCODE, "
                                      "TRANTYPE, TIMETRANS, LINETOTAL, ACC_PAYMENT) VALUES ('7', 300, 1, 0, 12, 4, 21, ?, 0, 90)"),
                       {kToday});
        auto* w = openWindow<frmCreditorManagement>("frmCreditorManagement");
        QVERIFY(w);
        QVERIFY(chosenFromList(w, "TxtSuppName", QStringLiteral("Ac"), 4));
        QTRY_COMPARE(QApplication::focusWidget(), w->grid());
        QCOMPARE(w->grid()->model()->rowCount(), 2);
        QCOMPARE(edit(w, "txtClosingBalance")->text(), QStringLiteral("610.00"));
        const QString words = QStringLiteral("Transaction 300 is branch 7's, taken in from its file: it stays as branch 7 saved it. "
                                             "To correct the supplier's account here, use Creditor Journals");
        const auto state = [&] {
            return QStringList{QString::number(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 300 AND BRANCHNO IS NULL"))),
                               QString::number(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 300 AND BRANCHNO = '7' "
                                                                      "AND SUPPLIERCODE = 4"))),
                               e.balance(4).toString(2)};
        };
        QCOMPARE(state(), (QStringList{"1", "1", "1000.00"}));

        QTest::keyClick(w->grid(), Qt::Key_Down);
        QCOMPARE(w->grid()->currentIndex().row(), 1);
        QTest::keyClick(w->grid(), Qt::Key_Delete);
        QCOMPARE(e.messages().texts(), QStringList{words});
        QCOMPARE(e.messages().boxes.last().title, QStringLiteral("Creditor Management"));
        QTest::keyClick(w->grid(), Qt::Key_F8);
        QCOMPARE(e.messages().texts(), (QStringList{words, words}));
        QCOMPARE(edit(w, "txtTransNo")->text(), QString());
        QCOMPARE(state(), (QStringList{"1", "1", "1000.00"}));

        e.messages().clear();
        QTest::keyClick(w->grid(), Qt::Key_Up);
        QCOMPARE(w->grid()->currentIndex().row(), 0);
        e.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(w->grid(), Qt::Key_Delete);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Are you sure you want to \rdelete this transaction")});
        QCOMPARE(state(), (QStringList{"0", "1", "1300.00"}));
        QVERIFY(w->timer()->isActive());
        w->timer()->stop();
        w->timerTick();
        QCOMPARE(w->grid()->model()->rowCount(), 1);
        QCOMPARE(edit(w, "txtClosingBalance")->text(), QStringLiteral("910.00"));
    }
};

}  // namespace tst_creditorwindows

QM_TEST_MAIN(tst_creditorwindows::TstCreditorWindows)
#include "tst_creditorwindows.moc"
