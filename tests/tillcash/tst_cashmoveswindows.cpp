// The cash movement windows driven as the till's staff drive them: the pick-up
// with its tender list, amount formatting and reset; the float with its
// operator look-up; the no-sale drawer's password box. All three open by name.
#include "windowtest.h"
#include "cashmovesfixture.h"
#include "core/authorisation.h"
#include "core/ui/windowregistry.h"
#include "testmain.h"
#include "workarea.h"
#include "tillcash/ui/frmcashdrawerlog.h"
#include "tillcash/ui/frmcashout.h"
#include "tillcash/ui/frmopendrawernosale.h"
#include "tillcash/ui/frmtillfloat.h"
#include "tillcash/ui/module.h"

#include <QApplication>
#include <QDateEdit>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace tst_cashmoveswindows {

using namespace qm;
using namespace qm::tillcash;

using qm::test::control;
using qm::test::typeInto;

class TstCashMovesWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickUpWindow()
    {
        test::CashMovesFixture f;
        frmCashOut w;
        // Opened behind its gate: Sue authorised it. An authoriser left
        // program-wide by something later is not the pick-up's.
        w.takeInput(Authorisation{3, 1, false, true, QDateTime(), true});
        nameAuthoriser(9, 0);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* tender = control<ui::PopupComboBox>(w, "cboTType");
        auto* amount = control<QLineEdit>(w, "txtAmountOut");
        auto* docNo = control<QLineEdit>(w, "txtDocNo");
        auto* comment = control<QLineEdit>(w, "txtComment");
        QCOMPARE(w.windowTitle(), "Cashing Out");
        QCOMPARE(tender->currentText(), "Cash");
        QCOMPARE(docNo->text(), "0");
        QCOMPARE(comment->maxLength(), 50);

        // A name that matches nothing: the box, and the name kept, selected,
        // the keys in the list; no other tender is put in its place.
        tender->setFocus();
        tender->setEditText("Bitcoin");
        amount->setFocus();
        QCOMPARE(f.env.messages().texts(), QStringList{"Tender Type Not Found"});
        QCOMPARE(tender->currentText(), "Bitcoin");
        QCOMPARE(w.focusWidget(), tender);
        QTRY_COMPARE(tender->lineEdit()->selectedText(), "Bitcoin");
        f.env.messages().clear();

        tender->setEditText("us dollar");
        typeInto(amount, "1250");
        QCOMPARE(f.env.messages().texts(), QStringList());
        docNo->setFocus();
        QCOMPARE(amount->text(), "1,250.00");
        typeInto(docNo, "17");
        typeInto(comment, "To bank");
        control<QPushButton>(w, "cmdProcess")->click();
        QCOMPARE(f.env.messages().texts(), QStringList());
        const auto row = f.db().firstRow("SELECT TENDER_TYPE, ACC_PAYMENT, DOCNO, COMMENT, AUTHORIZEDBY FROM TRANSACTIONS");
        QCOMPARE(row->value(0).toInt(), test::kDollarTender);
        QCOMPARE(Money::fromVariant(row->value(1)), Money(1250));
        QCOMPARE(row->value(2).toInt(), 17);
        QCOMPARE(row->value(3).toString(), "To bank");
        QCOMPARE(row->value(4).toInt(), 3);  // the opening's authoriser
        QCOMPARE(f.db().scalar("SELECT AUTHORIZEDBY FROM TRANSACTIONTOTALS").toInt(), 3);
        const auto glRow = f.db().firstRow("SELECT ACCOUNTID, CR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE JOURNAL_LINENO = 1");
        QCOMPARE(glRow->value(0).toInt(), 400);  // the cash control account
        QCOMPARE(Money::fromVariant(glRow->value(1)), Money(625));
        // The status line tells what was saved, without a box.
        const qint64 transNo = f.db().scalar("SELECT TRANSNO FROM TRANSACTIONS").toLongLong();
        QCOMPARE(control<QLabel>(w, "lblStatus")->text(),
                 "Pick-up 1,250.00 US Dollar saved as transaction " + QString::number(transNo) + ", Document No 17");
        // Ready for the next pick-up: the keys are where it starts, at the
        // tender, and its tender and amount are chosen and typed again (a
        // code typed at once is no tender: see the test below); the
        // document number is 0 again.
        QCOMPARE(amount->text(), "");
        QCOMPARE(w.focusWidget(), tender);
        QCOMPARE(tender->currentText(), "");
        QCOMPARE(tender->currentIndex(), -1);
        QCOMPARE(docNo->text(), "0");
        QCOMPARE(comment->text(), "");
        // No tender chosen is none: the last one is not taken again.
        QTest::keyClick(tender, Qt::Key_Tab);
        QCOMPARE(w.focusWidget(), amount);
        typeInto(amount, "5");
        control<QPushButton>(w, "cmdProcess")->click();
        QCOMPARE(f.env.messages().texts(), QStringList{"System failed to get Tender Type"});
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 1);
        f.env.messages().clear();
        tender->setEditText("us dollar");
        // A refusal keeps what was typed (shown as the box shows amounts,
        // Process leaving it first), and the status line says nothing.
        typeInto(amount, "-1");
        control<QPushButton>(w, "cmdProcess")->click();
        QCOMPARE(f.env.messages().texts(), QStringList{"Amount Out Must Be Greater Than Zero"});
        QCOMPARE(amount->text(), "-1.00");
        QCOMPARE(control<QLabel>(w, "lblStatus")->text(), "");
    }

    // A pick-up given out by the keys, then, straight after it, what the
    // next customer's keys type into the window left open over the till:
    // no second pick-up; a code typed at once is no tender, said so, and
    // never an amount out.
    void theNextCustomersKeysGiveNoCashOut_data()
    {
        test::addNextCustomersKeys();
    }
    void theNextCustomersKeysGiveNoCashOut()
    {
        QFETCH(QStringList, keys);
        test::CashMovesFixture f;
        frmCashOut w;
        w.takeInput(Authorisation{3, 1, false, true, QDateTime(), true});
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* tender = control<ui::PopupComboBox>(w, "cboTType");
        tender->setFocus();
        test::keysAtTheFocus({"<Tab>", "40", "<Tab>", "7", "<Tab>", "To bank", "<Tab>", "<Return>"});
        QCOMPARE(f.env.messages().texts(), QStringList());
        const auto pickUps = [&] { return f.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(); };
        QCOMPARE(pickUps(), 1);
        const int ledgerRows = f.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS").toInt();

        test::keysAtTheFocus(keys);

        QCOMPARE(pickUps(), 1);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS").toInt(), ledgerRows);
        QCOMPARE(f.jobs().count(QStringLiteral("OpenDrawer")), 1);
        // A code typed where the keys were left is said to be no tender, and
        // never becomes an amount out.
        if (!keys.first().startsWith(QLatin1Char('<'))) {
            QVERIFY(f.env.messages().texts().contains(QStringLiteral("Tender Type Not Found")));
            if (!keys.contains("<Tab>") && w.isVisible()) QCOMPARE(control<QLineEdit>(w, "txtAmountOut")->text(), "");
        }
    }

    // The drawer log lists the no-sale openings of the days asked for,
    // newest first, with the names of the operator and the supervisor; its
    // Alt+R reloads before the menu bar's Reports menu opens; F7 closes it.
    void drawerLogWindow()
    {
        test::CashMovesFixture f;
        const auto opening = [&](const QDate& day, const QTime& time, int till, int user, int by) {
            f.db().execute("INSERT INTO CASHDRAWER_LOG (USERID, AUTHORIZEDBY, TILLNO, TIMETRANS, TTIME) VALUES (?, ?, ?, ?, ?)",
                           {user, by, till, day, time});
        };
        opening(QDate(2026, 3, 10), QTime(9, 15), 2, 2, 3);
        opening(QDate(2026, 3, 9), QTime(10, 0), 4, 1, 3);
        opening(QDate(2026, 3, 10), QTime(17, 40, 5), 4, 1, 3);
        opening(QDate(2026, 3, 1), QTime(8, 0), 4, 1, 3);
        opening(QDate(2026, 3, 10), QTime(12, 0), 4, 1, 77);  // a supervisor since removed
        WindowRegistry::instance().registerWindow(QStringLiteral("frmCashDrawerLog"), [] { return new frmCashDrawerLog; });
        test::WorkArea area({QStringLiteral("&Reports")});
        QWidget* w = area.open(QStringLiteral("frmCashDrawerLog"), "dtpSDate");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), "Cash Drawer Log");
        auto* grid = w->findChild<QTableWidget*>("dgLog");
        const auto rows = [grid] {
            QStringList out;
            for (int r = 0; r < grid->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->columnCount(); ++c) cells << grid->item(r, c)->text();
                out << cells.join('|');
            }
            return out;
        };
        QCOMPARE(rows(), (QStringList{"10/03/2026|17:40:05|4|Anna Banda|Sue Mwale", "10/03/2026|12:00:00|4|Anna Banda|",
                                      "10/03/2026|09:15:00|2|Ben Phiri|Sue Mwale"}));
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        w->findChild<QDateEdit*>("dtpSDate")->setDate(QDate(2026, 3, 9));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(grid->rowCount(), 4);
        QCOMPARE(rows().last(), "09/03/2026|10:00:00|4|Anna Banda|Sue Mwale");
        QCOMPARE(area.menusOpened, 0);
        QVERIFY(area.closesWith(w, "dtpEDate", Qt::Key_F7));
    }

    void floatWindow()
    {
        test::CashMovesFixture f;
        f.db().execute("INSERT INTO TILLFLOAT (TILLOPERATOR, AMOUNT, USERID, TIMETRANS) VALUES (2, 1500, 1, ?)", {QDate(2026, 3, 9)});
        frmTillFloat w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* op = control<ui::PopupComboBox>(w, "cboOperator");
        auto* name = control<QLineEdit>(w, "txtName");
        auto* amount = control<QLineEdit>(w, "txtAmount");
        auto* save = control<QPushButton>(w, "cmdSave");
        QCOMPARE(op->currentText(), "ANNA");
        QCOMPARE(amount->text(), "0.00");
        // No operator named: Save leaves the list first, its look-up finds
        // nobody, and nothing is saved (no float under operator 0).
        op->setEditText(QString());
        save->click();
        QCOMPARE(f.env.messages().texts(), QStringList{"Till Operator not found"});
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TILLFLOAT").toInt(), 1);
        f.env.messages().clear();

        // Choosing an operator shows the float held, formatted.
        op->setFocus();
        op->setEditText("ben");
        name->setFocus();
        QCOMPARE(name->text(), "Ben Phiri");
        QCOMPARE(amount->text(), "1,500.00");
        op->setFocus();
        op->setCurrentIndex(op->findText("SUE"));
        name->setFocus();
        QCOMPARE(amount->text(), "0.00");
        typeInto(amount, "250");
        save->click();
        QCOMPARE(f.env.messages().texts(), QStringList());
        QCOMPARE(TillFloat_amount(f, 3), Money(250));
        // Cleared for the next operator, who is chosen again: nobody is put
        // back in the list that has the keys.
        QCOMPARE(name->text(), "");
        QCOMPARE(amount->text(), "");
        QCOMPARE(op->currentText(), "");
        QCOMPARE(f.jobs(), QStringList{"Till Float"});
        QCOMPARE(QApplication::focusWidget(), op);
        // The operator is forgotten too: Save looks up the one named before
        // it stores anything, and none named is nobody.
        save->click();
        QCOMPARE(f.env.messages().texts(), QStringList{"Till Operator not found"});
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TILLFLOAT").toInt(), 2);
        f.env.messages().clear();
        op->setEditText(QStringLiteral("nobody"));
        save->click();
        QCOMPARE(f.env.messages().texts(), QStringList{"Till Operator not found"});
        QCOMPARE(TillFloat_amount(f, 3), Money(250));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TILLFLOAT").toInt(), 2);
    }

    void noSaleWindow()
    {
        test::CashMovesFixture f;
        auto* w = new frmOpenDrawerNoSale;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmOpenDrawerNoSale> alive(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* user = control<QLineEdit>(*w, "txtUserName");
        auto* password = control<QLineEdit>(*w, "txtPassword");
        auto* open = control<QPushButton>(*w, "cmdOpen");
        QCOMPARE(user->echoMode(), QLineEdit::Password);
        open->click();
        QVERIFY(QApplication::focusWidget() == password);
        typeInto(user, "sue");
        typeInto(password, "wrong1");
        open->click();
        QCOMPARE(f.env.messages().texts(), QStringList{"Invalid Password, try again"});
        QCOMPARE(password->text(), "");
        QVERIFY(QApplication::focusWidget() == password);
        typeInto(password, "secret1");
        open->click();
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(f.db().scalar("SELECT AUTHORIZEDBY FROM CASHDRAWER_LOG").toInt(), 3);
        QCOMPARE(f.jobs(), QStringList{"OpenDrawer"});
    }

    // The main menu's items open the windows by these names.
    void windowsOpenByName()
    {
        test::CashMovesFixture f;
        tillcash::module().windows();
        auto& r = WindowRegistry::instance();
        for (const char* name : {"frmCashOut", "frmTillFloat", "frmOpenDrawerNoSale"}) {
            QVERIFY2(r.isRegistered(QString::fromLatin1(name)), name);
            QWidget* w = r.window(QString::fromLatin1(name));
            QCOMPARE(w->objectName(), QString::fromLatin1(name));
            r.unload(QString::fromLatin1(name));
        }
    }

private:
    static Money TillFloat_amount(test::CashMovesFixture& f, int op)
    {
        return Money::fromVariant(f.db().scalar("SELECT AMOUNT FROM TILLFLOAT WHERE TILLOPERATOR = ?", {op}));
    }
};

}  // namespace tst_cashmoveswindows

QM_TEST_MAIN(tst_cashmoveswindows::TstCashMovesWindows)
#include "tst_cashmoveswindows.moc"
