// The debtor journal and debtor payment windows driven through their
// widgets: the account found on leaving its number, the amount box, the
// journal types, the saves and refusals with the windows emptied after them,
// and the payment window's surname opening the account chooser (a stand-in
// here that answers as told).
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "debtors/accountsearch.h"
#include "debtors/ui/frmaccountsearch.h"
#include "debtors/ui/frmdebtorjournals.h"
#include "debtors/ui/frmdebtorpayments.h"
#include "postingfixture.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace tst_debtorpostingwindows {

using namespace qm;
using namespace qm::debtors;
using test::PostingEnv;

QLineEdit* edit(QWidget* w, const char* name)
{
    auto* e = w->findChild<QLineEdit*>(QLatin1String(name));
    if (!e) qFatal("no box %s", name);
    return e;
}

void focusOn(QWidget* e)
{
    e->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(e->window())) qWarning("window not active");
    e->setFocus();
}

void typeAndLeave(QLineEdit* e, const QString& text)
{
    focusOn(e);
    e->clear();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
}

// The account chooser's stand-in: hands back what it is told, and notes
// the switches it was opened with.
struct ChooserScript {
    std::optional<ChosenAccount> answer;
    int opened = 0;
    bool numberMode = false;
    bool onlyNotOnHold = false;
    QString searchText;  // what its search box held as it closed
};
ChooserScript chooserScript;

class FakeChooser : public ui::FormWindow, public ui::InputOf<ChooserMode>, public ui::ResultOf<ChosenAccount> {
public:
    FakeChooser() : FormWindow(QStringLiteral("frmAccountSearch"), QStringLiteral("Account Search"))
    {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("txtSearch"));
    }
    void takeInput(const ChooserMode& mode) override { m_mode = mode; }

protected:
    void opened() override
    {
        ++chooserScript.opened;
        chooserScript.numberMode = m_mode == ChooserMode::Number;
        chooserScript.onlyNotOnHold = chooserOnlyNotOnHold(m_mode);
        if (chooserScript.answer) setResult(*chooserScript.answer);
        else clearResult();
        m_search->setFocus();
        QTimer::singleShot(30, this, [this] {
            chooserScript.searchText = m_search->text();
            close();
        });
    }

private:
    ChooserMode m_mode = ChooserMode::DebtorAccount;
    QLineEdit* m_search = nullptr;
};

ChosenAccount chosen(const char* accountNo)
{
    ChosenAccount a;
    a.accountNo = QString::fromLatin1(accountNo);
    return a;
}

struct WindowEnv : PostingEnv {
    WindowEnv()
    {
        Session s;
        s.user.id = test::kPostingOperator;
        s.user.fullName = QStringLiteral("Tess Teller");
        s.tillNo = 2;
        s.branch.branchNo = QStringLiteral("3");
        s.branch.name = QStringLiteral("Quillo Pharmacy");
        beginSession(s);
        debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"), "100");
        debtor(12, QStringLiteral("ACC2"), QStringLiteral("Otieno"), "0");
        debtor(13, QStringLiteral("ACC3"), QStringLiteral("Banda"), nullptr);  // no balance row yet, as an import leaves it
        journalSetups();
        WindowRegistry::instance().installAsOpener();
        chooserScript = {};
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

class TstDebtorPostingWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmDebtorJournals"), [] { return new frmDebtorJournals; });
        r.registerWindow(QStringLiteral("frmDebtorPayments"), [] { return new frmDebtorPayments; });
        r.registerWindow(kAccountSearch, [] { return new FakeChooser; });
    }
    void cleanup()
    {
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The journal window: the types listed, the account found on leaving its
    // number, the amount shown with two decimals, F2 saving and the window
    // emptied with its type kept; an unknown number empties the account.
    void journalWindow()
    {
        WindowEnv e;
        auto* w = openWindow<frmDebtorJournals>("frmDebtorJournals");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Account Journals"));
        QCOMPARE(w->types()->itemText(0), QStringLiteral("DEBIT JOURNAL"));
        QVERIFY(w->types()->findText(QStringLiteral("DEBTOR DEBIT JOURNAL")) >= 0);

        typeAndLeave(edit(w, "txtAccountNo"), QStringLiteral("acc1"));
        QCOMPARE(edit(w, "txtAccountNo")->text(), QStringLiteral("ACC1"));
        QCOMPARE(edit(w, "txtSurname")->text(), QStringLiteral("Moyo"));
        QCOMPARE(edit(w, "txtCity")->text(), QStringLiteral("Town"));
        QCOMPARE(edit(w, "txtAccountID")->text(), QStringLiteral("11"));
        // After the number comes the journal type.
        QCOMPARE(QApplication::focusWidget(), w->types());

        typeAndLeave(edit(w, "txtAmount"), QStringLiteral("1234.5"));
        QCOMPARE(edit(w, "txtAmount")->text(), QStringLiteral("1,234.50"));
        typeAndLeave(edit(w, "txtAmount"), QStringLiteral("abc"));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Amount must be numeric")});
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Journals Error")});
        QCOMPARE(edit(w, "txtAmount")->text(), QStringLiteral("0.00"));
        e.messages().clear();

        w->types()->setCurrentIndex(w->types()->findText(QStringLiteral("DEBTOR DEBIT JOURNAL")));
        focusOn(edit(w, "txtAmount"));
        edit(w, "txtAmount")->setText(QStringLiteral("40"));
        QTest::keyClick(edit(w, "txtAmount"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Account Journalised Successfully")});
        QCOMPARE(e.balance(11), Money(140));
        QCOMPARE(edit(w, "txtAccountNo")->text(), QString());
        QCOMPARE(edit(w, "txtAccountID")->text(), QStringLiteral("0"));
        QCOMPARE(edit(w, "txtAmount")->text(), QStringLiteral("0.00"));
        QCOMPARE(w->types()->currentText(), QStringLiteral("DEBTOR DEBIT JOURNAL"));

        // An unknown number empties the account silently.
        typeAndLeave(edit(w, "txtAccountNo"), QStringLiteral("ACC1"));
        typeAndLeave(edit(w, "txtAccountNo"), QStringLiteral("NOPE"));
        QCOMPARE(edit(w, "txtAccountNo")->text(), QString());
        QCOMPARE(edit(w, "txtSurname")->text(), QString());
        QCOMPARE(edit(w, "txtAccountID")->text(), QStringLiteral("0"));
        QCOMPARE(e.messages().texts().size(), 1);
    }

    // Saving right after typing the number (F2 in the box): the box is left
    // first, so the number is looked up and the journal saved on it; an
    // unknown number empties the account and the save refuses; a typed type
    // naming none is refused.
    void journalRefusals()
    {
        WindowEnv e;
        auto* w = openWindow<frmDebtorJournals>("frmDebtorJournals");
        QVERIFY(w);
        edit(w, "txtAmount")->setText(QStringLiteral("10"));
        focusOn(edit(w, "txtAccountNo"));
        QTest::keyClicks(edit(w, "txtAccountNo"), QStringLiteral("ACC1"));
        QTest::keyClick(edit(w, "txtAccountNo"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Account Journalised Successfully")});
        const int journalised = e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS"));
        QVERIFY(journalised > 0);
        e.messages().clear();
        edit(w, "txtAmount")->setText(QStringLiteral("10"));
        focusOn(edit(w, "txtAccountNo"));
        QTest::keyClicks(edit(w, "txtAccountNo"), QStringLiteral("NOPE"));
        QTest::keyClick(edit(w, "txtAccountNo"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Select Debtor's Account")});
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtAccountNo"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), journalised);
        e.messages().clear();
        QTest::keyClicks(edit(w, "txtAccountNo"), QStringLiteral("ACC1"));
        QTest::keyClick(edit(w, "txtAccountNo"), Qt::Key_Tab);
        w->types()->setEditText(QStringLiteral("NO SUCH JOURNAL"));
        edit(w, "txtAmount")->setText(QStringLiteral("10"));
        QTest::keyClick(edit(w, "txtAmount"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Tender Type Not Found")});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), journalised);
    }

    // A command given from an amount that is no number never saves the 0.00
    // that leaving it by Tab puts back: by F2 (the journal's key), Alt+S or
    // a click the save says its own "Amount must be numeric" once, nothing
    // is written, the amount stays as typed with the focus in it; a good
    // amount then saves once, the same way.
    void aCommandNeverSavesTheAmountPutBack_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("saved");
        for (const char* how : {"F2", "Alt+S", "click"})
            QTest::addRow("journal, %s", how) << "frmDebtorJournals" << how << "Journal Capture Error" << "Account Journalised Successfully";
        for (const char* how : {"Alt+S", "click"})
            QTest::addRow("payment, %s", how) << "frmDebtorPayments" << how << "Debtor Payment Error" << "Debtor Account Payment Saved";
    }
    void aCommandNeverSavesTheAmountPutBack()
    {
        QFETCH(QString, window);
        QFETCH(QString, how);
        QFETCH(QString, title);
        QFETCH(QString, saved);
        WindowEnv e;
        auto& r = WindowRegistry::instance();
        r.show(window);
        QWidget* w = r.loaded(window);
        QVERIFY(w && QTest::qWaitForWindowActive(w));
        typeAndLeave(edit(w, "txtAccountNo"), QStringLiteral("ACC1"));
        QLineEdit* amount = edit(w, "txtAmount");
        const auto give = [&] { test::giveFrom(amount, w->findChild<QPushButton*>(QStringLiteral("cmdSave")), how); };
        const int rows = e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS"));
        focusOn(amount);
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("12x"));
        e.messages().clear();
        give();
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Amount must be numeric")});
        QCOMPARE(e.messages().titles(), QStringList{title});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), rows);
        QCOMPARE(e.balance(11), Money(100));
        QCOMPARE(amount->text(), QStringLiteral("12x"));
        QCOMPARE(QApplication::focusWidget(), amount);

        e.messages().clear();
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("40"));
        give();
        QCOMPARE(e.messages().texts(), QStringList{saved});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), rows + 1);
    }

    // An account number that finds no account: leaving it by Tab empties it
    // (no word); a command given from it stops once with the save's "Select
    // Debtor's Account", the number as typed, so no journal of 0.00 or less
    // goes to no account.
    void aCommandStopsOnAnAccountNotFound()
    {
        WindowEnv e;
        auto* w = openWindow<frmDebtorJournals>("frmDebtorJournals");
        QVERIFY(w);
        edit(w, "txtAmount")->setText(QStringLiteral("-5"));
        const int rows = e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS"));
        typeAndLeave(edit(w, "txtAccountNo"), QStringLiteral("ACC1"));
        focusOn(edit(w, "txtAccountNo"));
        edit(w, "txtAccountNo")->selectAll();
        QTest::keyClicks(edit(w, "txtAccountNo"), QStringLiteral("NOPE"));
        QTest::keyClick(edit(w, "txtAccountNo"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Select Debtor's Account")});
        QCOMPARE(edit(w, "txtAccountNo")->text(), QStringLiteral("NOPE"));
        QCOMPARE(edit(w, "txtAccountID")->text(), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtAccountNo"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), rows);
    }

    // The payment window: leaving the surname opens the chooser in number
    // mode and the chosen account is looked up; Cancel keeps the number; the
    // payment is saved, its slip printed and the window emptied.
    void paymentWindow()
    {
        WindowEnv e;
        auto* w = openWindow<frmDebtorPayments>("frmDebtorPayments");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Debtor Payments"));
        typeAndLeave(edit(w, "txtAccountNo"), QStringLiteral("ACC1"));
        QCOMPARE(edit(w, "txtSurname")->text(), QStringLiteral("Moyo"));
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtSurname"));

        chooserScript.answer = chosen("ACC2");
        QTest::keyClick(edit(w, "txtSurname"), Qt::Key_Tab);
        QTRY_COMPARE(chooserScript.opened, 1);
        QVERIFY(chooserScript.numberMode);
        QVERIFY(chooserScript.onlyNotOnHold);
        QTRY_COMPARE(edit(w, "txtAccountNo")->text(), QStringLiteral("ACC2"));
        QCOMPARE(edit(w, "txtSurname")->text(), QStringLiteral("Otieno"));
        QCOMPARE(edit(w, "txtAccountId")->text(), QStringLiteral("12"));

        // Cancel: the number stays and is looked up again.
        chooserScript.answer.reset();
        typeAndLeave(edit(w, "txtSurname"), QStringLiteral("x"));
        QTRY_COMPARE(chooserScript.opened, 2);
        QTRY_COMPARE(edit(w, "txtSurname")->text(), QStringLiteral("Otieno"));
        QCOMPARE(edit(w, "txtAccountNo")->text(), QStringLiteral("ACC2"));

        edit(w, "txtRef")->setText(QStringLiteral("CHQ 5"));
        typeAndLeave(edit(w, "txtAmount"), QStringLiteral("250.5"));
        QCOMPARE(edit(w, "txtAmount")->text(), QStringLiteral("250.50"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Debtor Account Payment Saved")});
        QCOMPARE(e.balance(12), Money() - *Money::parse(QStringLiteral("250.50")));
        const QByteArray slip = e.env->readFile(QStringLiteral("Payment.txt"));
        QVERIFY(slip.contains("Account:ACC2\r\nOtieno A\r\n1 Main Rd\r\n"));
        QVERIFY(slip.contains("Till Operator : Tess Teller\r\nTill Number : 2\r\n"));
        QVERIFY(slip.contains("Cheque No: CHQ 5\r\n"));
        QCOMPARE(edit(w, "txtAccountNo")->text(), QString());
        QCOMPARE(edit(w, "txtAccountId")->text(), QString());
        QCOMPARE(edit(w, "txtRef")->text(), QString());
        QCOMPARE(edit(w, "txtAmount")->text(), QStringLiteral("00.00"));

        // A text that is no number: the payment window's own title.
        e.messages().clear();
        typeAndLeave(edit(w, "txtAmount"), QStringLiteral("abc"));
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Debtor Payment Error")});
        QCOMPARE(edit(w, "txtAmount")->text(), QStringLiteral("0.00"));
    }

    // By the keys alone: Enter after the number finds the account, Enter
    // after the surname opens the chooser once; keys typed on while it
    // opens do not land in its search box, and the focus goes on to the
    // first name, so the next Enters reach the cheque number and the amount
    // without the chooser again; Enter on Save saves and prints the slip.
    void paymentByTheKeys()
    {
        WindowEnv e;
        auto* w = openWindow<frmDebtorPayments>("frmDebtorPayments");
        QVERIFY(w);
        focusOn(edit(w, "txtAccountNo"));
        QTest::keyClicks(edit(w, "txtAccountNo"), QStringLiteral("ACC1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtSurname"));
        QCOMPARE(edit(w, "txtSurname")->text(), QStringLiteral("Moyo"));

        chooserScript.answer = chosen("ACC2");
        // The operator types on while the chooser is opening.
        QTimer::singleShot(0, [] {
            QWidget* chooser = QApplication::activeModalWidget();
            if (QWidget* f = chooser ? chooser->focusWidget() : QApplication::focusWidget()) QTest::keyClicks(f, QStringLiteral("CHQ 7"));
        });
        QTest::keyClick(edit(w, "txtSurname"), Qt::Key_Return);
        QTRY_COMPARE(chooserScript.opened, 1);
        QTRY_COMPARE(edit(w, "txtSurname")->text(), QStringLiteral("Otieno"));
        QCOMPARE(chooserScript.searchText, QString());
        // The window takes the focus back where the operator sent it (the
        // offscreen platform has no window manager to hand activation back).
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w->focusWidget(), edit(w, "txtFirstName"));
        focusOn(edit(w, "txtFirstName"));

        for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtRef"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("CHQ 7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtAmount"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("80"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(edit(w, "txtAmount")->text(), QStringLiteral("80.00"));
        QCOMPARE(QApplication::focusWidget(), w->findChild<QPushButton*>(QStringLiteral("cmdSave")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(chooserScript.opened, 1);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Debtor Account Payment Saved")});
        QCOMPARE(e.balance(12), Money() - Money(80));
        QVERIFY(e.env->readFile(QStringLiteral("Payment.txt")).contains("Cheque No: CHQ 7\r\n"));
    }

    // An account without a balance row yet is found by its number like any
    // other, by the operator's keys: the number typed and Tab show it, the
    // amount typed and the window's save key save on it, and the save makes
    // its balance row with the amount, once.
    void anAccountWithoutABalanceRowByItsNumber_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("balance");
        QTest::newRow("payment, Alt+S") << "frmDebtorPayments" << "Alt+S" << "Debtor Account Payment Saved" << "-40.00";
        QTest::newRow("journal, F2") << "frmDebtorJournals" << "F2" << "Account Journalised Successfully" << "40.00";
        QTest::newRow("journal, Alt+S") << "frmDebtorJournals" << "Alt+S" << "Account Journalised Successfully" << "40.00";
    }
    void anAccountWithoutABalanceRowByItsNumber()
    {
        QFETCH(QString, window);
        QFETCH(QString, how);
        QFETCH(QString, saved);
        QFETCH(QString, balance);
        WindowEnv e;
        auto& r = WindowRegistry::instance();
        r.show(window);
        QWidget* w = r.loaded(window);
        QVERIFY(w && QTest::qWaitForWindowActive(w));
        QLineEdit* no = edit(w, "txtAccountNo");
        focusOn(no);
        QTest::keyClicks(no, QStringLiteral("acc3"));
        QTest::keyClick(no, Qt::Key_Tab);
        QCOMPARE(no->text(), QStringLiteral("ACC3"));
        QCOMPARE(edit(w, "txtSurname")->text(), QStringLiteral("Banda"));
        QVERIFY(e.messages().boxes.isEmpty());
        // On to the amount (the payment window's surname opens the chooser
        // on its way, which hands nothing back).
        QLineEdit* amount = edit(w, "txtAmount");
        focusOn(amount);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(no->text(), QStringLiteral("ACC3"));
        focusOn(amount);
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("40"));
        test::giveFrom(amount, w->findChild<QPushButton*>(QStringLiteral("cmdSave")), how);
        QCOMPARE(e.messages().texts(), QStringList{saved});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 13")), 1);
        QCOMPARE(e.balance(13).toString(2), balance);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = 13")), 1);
    }

    // After a year-end has closed the debtors' period through today (as one
    // run in December closes the year to 31 December), a journal and a
    // payment dated today are refused by the operator's keys with the
    // till's words, and nothing is written: no row, no totals, no ledger
    // row, no number taken, the balance as it was. The day after the close
    // they save as before.
    void aDocumentDatedInAClosedPeriodIsRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("balance");
        QTest::newRow("debit journal, F2") << "frmDebtorJournals" << "F2" << "Account Journalised Successfully" << "120.00";
        QTest::newRow("payment, Alt+S") << "frmDebtorPayments" << "Alt+S" << "Debtor Account Payment Saved" << "80.00";
    }
    void aDocumentDatedInAClosedPeriodIsRefused()
    {
        QFETCH(QString, window);
        QFETCH(QString, how);
        QFETCH(QString, saved);
        QFETCH(QString, balance);
        WindowEnv e;
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {Clock::today()});
        auto& r = WindowRegistry::instance();
        r.show(window);
        QWidget* w = r.loaded(window);
        QVERIFY(w && QTest::qWaitForWindowActive(w));
        if (auto* types = window == QLatin1String("frmDebtorJournals") ? w->findChild<QComboBox*>() : nullptr)
            types->setCurrentIndex(types->findText(QStringLiteral("DEBTOR DEBIT JOURNAL")));
        const auto enter = [&] {
            QLineEdit* no = edit(w, "txtAccountNo");
            focusOn(no);
            no->clear();
            QTest::keyClicks(no, QStringLiteral("acc1"));
            QTest::keyClick(no, Qt::Key_Tab);
            QCOMPARE(edit(w, "txtSurname")->text(), QStringLiteral("Moyo"));
            QLineEdit* amount = edit(w, "txtAmount");
            focusOn(amount);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(no->text(), QStringLiteral("ACC1"));
            focusOn(amount);
            amount->selectAll();
            QTest::keyClicks(amount, QStringLiteral("20"));
            test::giveFrom(amount, w->findChild<QPushButton*>(QStringLiteral("cmdSave")), how);
        };
        const QString before = e.state();
        enter();
        QCOMPARE(e.messages().texts(),
                 QStringList{QStringLiteral("Invalid Transaction Date. Your Date Does Not Fall Into The Current Debtors Period")});
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Debtors Error")});
        QCOMPARE(e.state(), before);
        QCOMPARE(e.balance(11).toString(2), QStringLiteral("100.00"));

        // The period closed the day before: the same keys save.
        e.messages().clear();
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {Clock::today().addDays(-1)});
        enter();
        QCOMPARE(e.messages().texts(), QStringList{saved});
        QCOMPARE(e.balance(11).toString(2), balance);
    }

    // The payment window's account chooser (the real one here), opened by
    // leaving the surname: an account without a balance row yet, typed in
    // the chooser and taken with OK, comes back like any other and is paid
    // into; the payment makes its balance row.
    void anAccountWithoutABalanceRowFromTheChooser()
    {
        WindowEnv e;
        auto& r = WindowRegistry::instance();
        r.registerWindow(kAccountSearch, [] { return new frmAccountSearch; });
        const auto fake = qScopeGuard([&r] { r.registerWindow(kAccountSearch, [] { return new FakeChooser; }); });
        auto* w = openWindow<frmDebtorPayments>("frmDebtorPayments");
        QVERIFY(w);
        focusOn(edit(w, "txtSurname"));
        QStringList shown;
        // The steps in the chooser, once it is up (leaving the surname opens
        // it after the key is handled).
        std::function<void()> inChooser = [&shown, &inChooser] {
            QWidget* chooser = QApplication::activeModalWidget();
            if (!chooser) {
                QTimer::singleShot(10, inChooser);
                return;
            }
            const auto closed = qScopeGuard([chooser] {
                if (chooser->isVisible()) chooser->close();
            });
            QVERIFY(QTest::qWaitForWindowActive(chooser));
            auto* no = chooser->findChild<QLineEdit*>(QStringLiteral("txtAccountNo"));
            no->setFocus();
            // Keys typed while the chooser opens are dropped (they were
            // meant for the payment window): typed again until they land.
            QTRY_VERIFY([no] {
                no->clear();
                QTest::keyClicks(no, QStringLiteral("ACC3"));
                return no->text() == QLatin1String("ACC3");
            }());
            QTest::keyClick(no, Qt::Key_Return);  // looked up
            shown << no->text() << chooser->findChild<QLineEdit*>(QStringLiteral("txtCurrentBal"))->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        };
        QTimer::singleShot(0, this, inChooser);
        QTest::keyClick(edit(w, "txtSurname"), Qt::Key_Tab);
        QTRY_COMPARE(edit(w, "txtAccountNo")->text(), QStringLiteral("ACC3"));
        QCOMPARE(shown, (QStringList{QStringLiteral("ACC3"), QStringLiteral("0.00")}));
        QVERIFY2(e.messages().boxes.isEmpty(), qPrintable(e.messages().texts().join(QLatin1Char('|'))));
        QCOMPARE(edit(w, "txtSurname")->text(), QStringLiteral("Banda"));
        QCOMPARE(edit(w, "txtAccountId")->text(), QStringLiteral("13"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QLineEdit* amount = edit(w, "txtAmount");
        focusOn(amount);
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("25"));
        test::giveFrom(amount, w->findChild<QPushButton*>(QStringLiteral("cmdSave")), QStringLiteral("Alt+S"));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Debtor Account Payment Saved")});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 13")), 1);
        QCOMPARE(e.balance(13), Money(-25));
    }

    // The 32-column switch of the settings is read as the window opens.
    void paymentSlipWidth()
    {
        WindowEnv e;
        e.db().execute(QStringLiteral("UPDATE SETUP SET IS32COLTILLPRINTER = 1"));
        auto* w = openWindow<frmDebtorPayments>("frmDebtorPayments");
        QVERIFY(w);
        typeAndLeave(edit(w, "txtAccountNo"), QStringLiteral("ACC1"));
        edit(w, "txtAmount")->setText(QStringLiteral("5"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
        QVERIFY(e.env->readFile(QStringLiteral("Payment.txt")).startsWith("      Account Payment\r\n"));
    }
};

}  // namespace tst_debtorpostingwindows

QM_TEST_MAIN(tst_debtorpostingwindows::TstDebtorPostingWindows)
#include "tst_debtorpostingwindows.moc"
