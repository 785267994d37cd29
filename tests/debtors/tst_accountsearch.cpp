// The account chooser: what it offers, what a look-up shows, what each mode
// hands back to its caller; and the debtor pick list.
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "debtorfixture.h"
#include "debtors/accountsearch.h"
#include "debtors/ui/frmaccountsearch.h"
#include "debtors/ui/frmdebtornames.h"
#include "testsupport.h"
#include "transactions/deliveryprompt.h"
#include "testmain.h"
#include "workarea.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace tst_accountsearch {

using namespace qm;
using namespace qm::debtors;

// Six debtors whose differences the tests rely on: free, on hold (1 and 2), a wildcard in the
// name, no balance row, a system number, another currency. Of A001's rows only those after the
// ageing day may count: the 999 dated on 31 May itself would show at once in the expected balance
// of 85.
void addLedger(DbConnection& db)
{
    fixture::addTypes(db);
    db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 5, 31)});
    fixture::addDebtor(db, 2, "A001", "Smith", "Ann", 0, "1000", "100");
    fixture::addDebtor(db, 3, "A002", "Smithers", "Bob", 1, "500", "0");        // on hold
    fixture::addDebtor(db, 4, "A003", "Sm%th", "Cy", 0, "0", "0");              // a wildcard in the name
    fixture::addDebtor(db, 5, "A004", "Smart", "Di", 0, "300", "0", false);     // no balance row
    fixture::addDebtor(db, 6, "SYS00002", "Smith", "Sys", 0, "0", "0");         // a system account
    fixture::addDebtor(db, 7, "B001", "Brown", "Ed", 2, "200", "-50", true, fixture::Dollar);
    fixture::addRows(db, 2, "2024-05-31 S 999 0 0; 2024-06-10 S 50 20 0; 2024-06-15 P 0 40 0; 2024-06-20 R 10 5 0");
}

// Keeps the order of the rows, so comparing its result also checks how the list is sorted.
QStringList numbers(const QList<ChooserListRow>& rows)
{
    QStringList n;
    for (const auto& r : rows) n << r.accountNo;
    return n;
}

// The delivery prompt as F5 opens it: records the panel asked for and hands
// back corporate details at once.
class CorporatePromptStandIn : public ui::FormWindow,
                               public ui::InputOf<pos::DeliveryPanel>,
                               public ui::ResultOf<pos::DeliveryPromptAnswer> {
public:
    // The caller's optional is held by reference and must outlive the window. It stays empty when
    // the prompt is not opened, which is how a test can tell.
    explicit CorporatePromptStandIn(std::optional<pos::DeliveryPanel>& asked)
        : FormWindow(QStringLiteral("frmDeliveryAddress"), QString()), m_asked(asked)
    {
    }
    void takeInput(const pos::DeliveryPanel& panel) override { m_asked = panel; }

protected:
    void showEvent(QShowEvent* e) override
    {
        FormWindow::showEvent(e);
        // Queued rather than done at once, so that the show event is finished before the window
        // closes. The result is set before close(), so it is there when the opener looks for it.
        QTimer::singleShot(0, this, [this] {
            setResult({std::nullopt, QStringLiteral("Order 77")});
            close();
        });
    }

private:
    std::optional<pos::DeliveryPanel>& m_asked;
};

// Takes what a window opened with an input would be handed.
struct AccountShownCatcher : QObject, ui::InputOf<AccountShown> {
    // Writes through a reference because the catcher itself lives just for the hand-over, while
    // the test reads the value afterwards.
    explicit AccountShownCatcher(std::optional<AccountShown>& to) : m_to(to) {}
    void takeInput(const AccountShown& a) override { m_to = a; }
    std::optional<AccountShown>& m_to;
};

// Some tests call the look-up functions directly, others drive the windows with keys and clicks.
// Each test fills its own TestEnv with addLedger, so the expected ids, counts and amounts are to
// be read against that ledger: one more debtor there would shift row counts such as 3 or 453.
class TstAccountSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each data row too. The fixed day is the "today" up to which balances are worked
    // out: A001's last row is of 20 June, so an earlier day than that would no longer give 85.
    void init()
    {
        test::resetTestSession();
        Clock::setFixed(QDateTime(QDate(2024, 6, 30), QTime(10, 0)));
    }
    void cleanup() { Clock::setFixed({}); }

    // The mode the chooser is handed decides whether it finds an account on
    // hold and whether F5's corporate details are offered; the mode of one
    // opening does not carry over to the next.
    void modes_data()
    {
        // The two expectations are opposites in every row: a mode that passes over accounts on
        // hold offers the corporate details, and the other way round.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("onHoldFound");
        QTest::addColumn<bool>("corporate");
        QTest::newRow("point-of-sale screen") << int(ChooserMode::Sales) << false << true;
        QTest::newRow("debtor payments") << int(ChooserMode::Number) << false << true;
        QTest::newRow("quotation") << int(ChooserMode::Quotation) << true << false;
        QTest::newRow("debtor accounts window") << int(ChooserMode::DebtorAccount) << true << false;
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, onHoldFound);
        QFETCH(bool, corporate);
        test::TestEnv env(fixture::modules());
        addLedger(env.db());
        frmAccountSearch w;
        // Opened by one caller, then by the caller under test.
        w.takeInput(ChooserMode(mode) == ChooserMode::Sales ? ChooserMode::DebtorAccount : ChooserMode::Sales);
        w.show();
        w.close();
        w.takeInput(ChooserMode(mode));
        w.show();
        // A mode left over from the first opening would flip both expectations in three of the
        // rows. For debtor payments the mode before was Sales, which expects the same, so this
        // comparison is what tells the two apart.
        QCOMPARE(w.mode(), ChooserMode(mode));
        QCOMPARE(w.findChild<QLabel*>("lblCorporate")->isVisible(), corporate);
        w.findChild<QLineEdit*>("txtAccountNo")->setText("B001");  // on hold
        w.LoadAccountByNumber();
        QCOMPARE(w.itemFound(), onHoldFound);
        // This prefix fits A002 alone, so a hit or a miss depends on the hold. The shorter "Smith"
        // would find the free A001 in every mode.
        w.findChild<QLineEdit*>("txtSurname")->setText("Smithe");  // Smithers, on hold
        w.searchSurname();
        QCOMPARE(w.itemFound(), onHoldFound);
    }

    void whatIsOffered()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        QStringList offered = numbers(chooserList(db, "", true));
        // The list comes in surname order; sorting by number leaves that order out of this check.
        offered.sort();
        QCOMPARE(offered, (QStringList{"A001", "A003", "A004"}));
        const QStringList all = numbers(chooserList(db, "", false));
        // Without the on-hold filter both held accounts appear, but the system account stays out
        // with either setting of the flag.
        QVERIFY(all.contains("A002") && all.contains("B001") && !all.contains("SYS00002"));
        QVERIFY(!numbers(chooserList(db, "", true)).contains("A002"));
        QVERIFY(!numbers(chooserList(db, "", true)).contains("B001"));  // ONHOLD 2 is on hold too
        // The surname text is a plain prefix: "%" matches only itself.
        QCOMPARE(numbers(chooserList(db, "Sm%", false)), QStringList{"A003"});
        // Here the order counts, Smith before Smithers. SYS00002 has the surname Smith too and is
        // still left out.
        QCOMPARE(numbers(chooserList(db, "smith", false)), (QStringList{"A001", "A002"}));
        // The first surname match, one without a balance row too.
        QCOMPARE(firstSurnameMatch(db, "Sma", true), std::optional<QString>(QStringLiteral("A004")));
        // The one match is on hold, so with the filter the answer is empty and not the next
        // surname that is free.
        QCOMPARE(firstSurnameMatch(db, "Smithe", true), std::nullopt);
        QCOMPARE(*firstSurnameMatch(db, "Smithe", false), QStringLiteral("A002"));
    }

    void pagesFollowTheSurnameOrder()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        // Equal surnames in every letter case, so that pages split ties.
        for (int i = 0; i < 7; ++i)
            fixture::addDebtor(db, 10 + i, QStringLiteral("T%1").arg(i), i % 2 ? "TWIN" : "twin", "X", 0, "0", "0");
        // Begins with a letter outside A-Z for the case checks at the end, and takes part in the
        // paging as well.
        fixture::addDebtor(db, 20, "U001", "\u00d6lafsson", "Ann", 0, "0", "0");
        const QList<ChooserListRow> all = chooserList(db, "", false);
        QList<ChooserListRow> paged;
        // Each page starts after the last row of the one before, and null asks for the first.
        // Thirteen accounts (five from the ledger, seven twins, U001) come as 3, 3, 3, 3 and 1,
        // and the short page ends the loop. If the total were a multiple of 3, an empty page would
        // end it.
        for (;;) {
            const auto page = chooserPage(db, "", false, paged.isEmpty() ? nullptr : &paged.last(), 3);
            paged << page;
            if (page.size() < 3) break;
        }
        // Seven equal surnames do not fit into a page of 3, so at least one page edge falls among
        // them. A position kept by surname alone would skip or repeat rows there.
        QCOMPARE(numbers(paged), numbers(all));
        QCOMPARE(numbers(chooserList(db, QString(), false)), numbers(all));  // no text at all: every account
        QStringList twins;
        for (const auto& r : all)
            if (r.surname.compare("twin", Qt::CaseInsensitive) == 0) twins << r.accountNo;
        // A sort that told the cases apart would put T1, T3 and T5 together. Folded, all seven are
        // equal and their ids 10 to 16 decide.
        QCOMPARE(twins, (QStringList{"T0", "T1", "T2", "T3", "T4", "T5", "T6"}));  // ties by account id
        // Every letter folds, not only A-Z, on both engines.
        QCOMPARE(numbers(chooserList(db, "\u00f6la", false)), QStringList{"U001"});
        QCOMPARE(numbers(chooserList(db, "\u00d6LA", false)), QStringList{"U001"});
    }

    void lookUp_data()
    {
        QTest::addColumn<QString>("typed");
        // Passed on as the on-hold filter: true leaves out accounts on hold, whatever their
        // number.
        QTest::addColumn<bool>("salesFlag");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("available");
        // The available amount is the credit limit less the balance: 1000 - 85 = 915.
        QTest::newRow("balance from the ageing day to today") << "A001" << true << true << "85" << "915";
        QTest::newRow("number in any letter case") << "a001" << false << true << "85" << "915";
        // Taken as a pattern, this text would fit A001 to A004.
        QTest::newRow("wildcard is no pattern") << "A00%" << false << false << "" << "";
        QTest::newRow("on hold, from sales") << "A002" << true << false << "" << "";
        QTest::newRow("on hold, elsewhere") << "A002" << false << true << "0" << "500";
        // A limit of 0 means no credit, not credit without a limit.
        QTest::newRow("credit limit 0") << "A003" << false << true << "0" << "0";
        QTest::newRow("no balance row: from 0") << "A004" << true << true << "0" << "300";
        QTest::newRow("system account") << "SYS00002" << false << false << "" << "";
        // A negative balance adds to what is available: 200 - (-50) = 250.
        QTest::newRow("in the account's favour") << "B001" << false << true << "-50" << "250";
    }
    void lookUp()
    {
        QFETCH(QString, typed);
        QFETCH(bool, salesFlag);
        QFETCH(bool, found);
        QFETCH(QString, balance);
        QFETCH(QString, available);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        const auto a = lookUpChooserAccount(db, typed, salesFlag);
        QCOMPARE(a.has_value(), found);
        // Rows that expect no account carry empty amounts, so the test has to end before these are
        // parsed and dereferenced.
        if (!found) return;
        QCOMPARE(a->currentBalance, *Money::parse(balance));
        QCOMPARE(a->available, *Money::parse(available));
    }

    void tenderRate()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        // B001 is the one ledger account set up in Dollar, so it is the one whose rate differs
        // from 1.
        QCOMPARE(lookUpChooserAccount(db, "B001", false)->tenderRate, *Rate::parse("0.5"));
        // No ledger account has this number; the rate falls back to 1, which leaves an amount
        // unchanged when multiplied.
        QCOMPARE(GetTenderExchangeRate(db, 4711), Rate(1));
    }

    void okHandsBack_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("account");  // "" = none shown
        QTest::newRow("sales") << int(ChooserMode::Sales) << "A001";
        QTest::newRow("sales, none shown") << int(ChooserMode::Sales) << "";
        QTest::newRow("number") << int(ChooserMode::Number) << "A001";
        QTest::newRow("number, none shown") << int(ChooserMode::Number) << "";
        QTest::newRow("quotation") << int(ChooserMode::Quotation) << "A001";
        QTest::newRow("quotation, none shown") << int(ChooserMode::Quotation) << "";
        QTest::newRow("debtor accounts") << int(ChooserMode::DebtorAccount) << "A001";
    }
    void okHandsBack()
    {
        QFETCH(int, mode);
        QFETCH(QString, account);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        // The filter is derived from the mode, so the look-up here works under the same on-hold
        // rule as the mode that then accepts the account.
        const bool onlyNotOnHold = chooserOnlyNotOnHold(ChooserMode(mode));
        const ChosenAccount c = chooserAccepted(db, ChooserMode(mode),
                                                account.isEmpty() ? std::nullopt : lookUpChooserAccount(db, account, onlyNotOnHold));
        QCOMPARE(c.none(), account.isEmpty());
        if (!account.isEmpty()) {
            QCOMPARE(c.accountId, 2);
            QCOMPARE(c.glAccountId, 102);
            QCOMPARE(c.accountNo, QStringLiteral("A001"));
            // The spacing is part of the expected text: two spaces between the names here, four
            // within the address line below.
            QCOMPARE(c.nameLine(), QStringLiteral("Smith  Ann"));
            QCOMPARE(c.addressLine(), QStringLiteral("1 Main Rd    Hill"));
            QCOMPARE(c.city, QStringLiteral("Town"));
            QCOMPARE(c.email, QStringLiteral("a@b.c"));
            QCOMPARE(c.currentBalance, *Money::parse("85"));
            QCOMPARE(c.available, *Money::parse("915"));
            QCOMPARE(c.tenderRate, Rate(1));
        } else {
            QCOMPARE(c.accountId, 0);
            // Without an account the rate is 1 and not 0, the same as for A001.
            QCOMPARE(c.tenderRate, Rate(1));
        }
        // Pressing OK with no account shown is a valid answer, so it raises no message either.
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void chooserListFetchesAsItScrolls()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        {
            Transaction tx(db);
            // The ids 100 to 549 keep clear of the ledger's. With i % 7 there are just seven
            // surnames, each shared by 64 or 65 accounts, so the order rests largely on the
            // tie-break. None of these accounts gets a balance row.
            for (int i = 0; i < 450; ++i)
                db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, SURNAME, FIRSTNAME, ONHOLD) VALUES (?, ?, 1, ?, 'X', 0)",
                           {100 + i, QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Many %1").arg(i % 7)});
            tx.commit();
        }
        frmAccountSearch w;
        w.takeInput(ChooserMode::DebtorAccount);
        w.show();
        auto* list = w.findChild<QTableView*>("dgDebtor");
        QAbstractItemModel* model = list->model();
        // The empty search shows a first page, not every account.
        QVERIFY(model->rowCount() < 453);
        // The model must report that rows are left, since a view asks this before it fetches the
        // next ones on scrolling.
        QVERIFY(model->canFetchMore({}));
        QStringList seen;
        while (model->canFetchMore({})) model->fetchMore({});
        // 450 new accounts plus A001, A003 and A004. This mode finds an account on hold by its
        // number, yet the list of the empty search leaves A002 and B001 out.
        QCOMPARE(model->rowCount(), 453);
        // Column 0 shows the account number, which makes the rows comparable with numbers().
        for (int r = 0; r < model->rowCount(); ++r) seen << model->index(r, 0).data().toString();
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), 453);  // each once
        // The set above rules out repeats; this checks that fetching in steps gives the same order
        // as reading the whole list at once.
        QCOMPARE(seen, numbers(chooserList(db, "", true)));
    }

    void onHoldIsCheckedAgainWhenChosen()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        // Taken while the account is still free, this is the copy a chooser would have on screen
        // when the block comes in from elsewhere.
        const auto shown = lookUpChooserAccount(db, "A001", true);
        QVERIFY(shown);
        db.execute("UPDATE DEBTORS SET ONHOLD = 1 WHERE ACCOUNTID = 2");  // blocked at another workstation
        // The hold is read again from the database at this point; the copy in "shown" still passes
        // as free.
        const ChosenAccount c = chooserAccepted(db, ChooserMode::Sales, shown);
        QCOMPARE(env.messages().texts(), QStringList{"This account is on hold and may not have sales processed"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Account Search Error"));
        QCOMPARE(env.messages().boxes[0].icon, MsgIcon::Warning);
        QVERIFY(c.none());
        QCOMPARE(c.accountId, 0);
        // The 915 that had been shown must not reach the caller along with the refusal.
        QCOMPARE(c.available, Money());
    }

    void openedModallyHandsBackTheTypedAccount()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        auto& r = WindowRegistry::instance();
        r.registerWindow(kAccountSearch, [] { return new frmAccountSearch; });
        // Once the chooser is open: type B001's number and press F2.
        auto typeB001AndF2 = [this, &r] {
            // openModal does not return until the chooser closes, so the keys are queued
            // beforehand and run inside its event loop. The timer fires once, which is why the
            // helper is called again before the second opening.
            QTimer::singleShot(0, this, [&r] {
                auto* w = qobject_cast<frmAccountSearch*>(r.loaded(QStringLiteral("frmAccountSearch")));
                QVERIFY(w);
                auto* no = w->findChild<QLineEdit*>("txtAccountNo");
                // Set in lower case and not looked up yet, so F2 itself has to do the look-up
                // before it hands the account back.
                no->setText("b001");
                QTest::keyClick(no, Qt::Key_F2);
            });
        };
        typeB001AndF2();
        // B001 is on hold: the sales mode does not offer it, and OK hands back none.
        std::optional<ChosenAccount> c = r.openModal(kAccountSearch, ChooserMode::Sales);
        // The optional holds a value, and that value says "none": OK was pressed without a usable
        // account. This differs from an empty optional, where nothing is handed back.
        QVERIFY(c && c->none());
        typeB001AndF2();
        // The same keys under another mode now find the account, so the mode alone makes the
        // difference.
        c = r.openModal(kAccountSearch, ChooserMode::Quotation);
        QVERIFY(c && !c->none());
        QCOMPARE(c->accountId, 7);
        QCOMPARE(c->currentBalance, *Money::parse("-50"));
        QCOMPARE(c->available, *Money::parse("250"));
        QCOMPARE(c->tenderRate, *Rate::parse("0.5"));
        // Esc is Cancel: nothing comes back.
        QTimer::singleShot(0, this, [&r] {
            auto* w = r.loaded(QStringLiteral("frmAccountSearch"));
            QVERIFY(w);
            QTest::keyClick(w->findChild<QLineEdit*>("txtSurname"), Qt::Key_Escape);
        });
        // Opened through a second key whose result also says how the chooser was ended. Only
        // kAccountSearch was registered above, and the same window answers to both.
        const std::optional<ChooserEnding> ending = r.openModal(kAccountSearchEnding, ChooserMode::Quotation);
        QVERIFY(ending);
        QCOMPARE(ending->end, ChooserEnd::Cancel);
        QVERIFY(!ending->account);
        // Once the modal call is over, the registry no longer lists the window as loaded.
        QVERIFY(!r.loaded(QStringLiteral("frmAccountSearch")));
    }

    // At the till F5 captures the corporate member details in the delivery
    // prompt; the chooser hands them back with the account, and also when the
    // operator then gives up; without F5 there are none. The prompt is
    // opened on its corporate panel.
    void tillTakesCorporateDetailsWithTheChoice_data()
    {
        QTest::addColumn<bool>("pressF5");
        QTest::addColumn<bool>("choose");
        QTest::newRow("F5, then OK on an account") << true << true;
        QTest::newRow("F5, then Cancel") << true << false;
        QTest::newRow("OK without F5") << false << true;
    }
    void tillTakesCorporateDetailsWithTheChoice()
    {
        QFETCH(bool, pressF5);
        QFETCH(bool, choose);
        test::TestEnv env(fixture::modules());
        addLedger(env.db());
        auto& r = WindowRegistry::instance();
        r.registerWindow(kTillAccountSearch, [] { return new frmAccountSearch; });
        std::optional<pos::DeliveryPanel> panelAsked;
        // Takes the place of the prompt that F5 opens and notes the requested panel in the local
        // above.
        r.registerWindow(pos::kDeliveryPrompt, [&panelAsked] { return new CorporatePromptStandIn(panelAsked); });
        QTimer::singleShot(0, this, [&r, pressF5, choose] {
            auto* w = r.loaded(QStringLiteral("frmAccountSearch"));
            QVERIFY(w);
            auto* no = w->findChild<QLineEdit*>("txtAccountNo");
            if (pressF5) QTest::keyClick(no, Qt::Key_F5);
            if (!choose) {
                QTest::keyClick(w->findChild<QLineEdit*>("txtSurname"), Qt::Key_Escape);
                return;
            }
            no->setText("a001");
            QTest::keyClick(no, Qt::Key_F2);
        });
        const std::optional<TillAccountChoice> c = r.openModal(kTillAccountSearch, ChooserMode::Sales);
        QVERIFY(c);
        // The result has a value after Esc as well; just the account in it is missing. That is how
        // details already captured survive a cancelled choice.
        QCOMPARE(c->account.has_value(), choose);
        if (choose) QCOMPARE(c->account->accountId, 2);
        QCOMPARE(c->corporateMember, pressF5 ? std::optional<QString>(QStringLiteral("Order 77")) : std::nullopt);
        // An empty value here shows that the prompt was not opened at all without F5.
        QCOMPARE(panelAsked, pressF5 ? std::optional(pos::DeliveryPanel::CorporateMember) : std::nullopt);
        test::unloadAllAndWait();
    }

    // An account without a balance row (made by an import, or by SQL), as
    // the chooser lists it in every mode: picked in the list (a click, then
    // OK) or typed by its number it is shown with a balance of 0 and handed
    // back like any other, for the first document on it (a sale, a payment)
    // to make its balance row.
    void anAccountWithoutABalanceRowIsChosen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("typed");  // typed by number, else clicked in the list after a surname search
        QTest::newRow("till, clicked in the list") << int(ChooserMode::Sales) << false;
        QTest::newRow("till, typed by number") << int(ChooserMode::Sales) << true;
        QTest::newRow("debtor payments, clicked in the list") << int(ChooserMode::Number) << false;
        QTest::newRow("debtor payments, typed by number") << int(ChooserMode::Number) << true;
        QTest::newRow("quotation") << int(ChooserMode::Quotation) << true;
        QTest::newRow("debtor account window") << int(ChooserMode::DebtorAccount) << false;
    }
    void anAccountWithoutABalanceRowIsChosen()
    {
        QFETCH(int, mode);
        QFETCH(bool, typed);
        test::TestEnv env(fixture::modules());
        addLedger(env.db());
        auto& r = WindowRegistry::instance();
        r.registerWindow(kAccountSearch, [] { return new frmAccountSearch; });
        // Filled inside the modal call and compared after it, because the fields can be read only
        // while the chooser is open.
        QStringList shown;
        QTimer::singleShot(0, this, [&r, &shown, typed] {
            auto* w = r.loaded(QStringLiteral("frmAccountSearch"));
            QVERIFY(w);
            // A step that fails leaves the chooser closed, not waiting.
            const auto closed = qScopeGuard([w] {
                if (w->isVisible()) w->close();
            });
            // The focus changes below (Tab, Return, the focus widget) need an active window to
            // work.
            QApplication::setActiveWindow(w);
            // A failed check leaves just this lambda, not the test. The guard then closes the
            // chooser, and that is what lets openModal return.
            QVERIFY(QTest::qWaitForWindowActive(w));
            auto* no = w->findChild<QLineEdit*>("txtAccountNo");
            if (typed) {
                QTest::keyClicks(no, "A004");
                QTest::keyClick(no, Qt::Key_Return);  // looked up, the keys on OK
            } else {
                auto* surname = w->findChild<QLineEdit*>("txtSurname");
                surname->setFocus();
                QTest::keyClicks(surname, "Smart");
                // Leaving the field starts the search, so the list is already narrowed when its
                // rows are counted.
                QTest::keyClick(surname, Qt::Key_Tab);  // the search lists Smart alone
                auto* list = w->findChild<QTableView*>("dgDebtor");
                QCOMPARE(list->model()->rowCount(), 1);
                // visualRect gives viewport coordinates, so the click has to go to the viewport
                // and not to the table itself.
                const QRect row = list->visualRect(list->model()->index(0, 1));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
            }
            shown << no->text() << w->findChild<QLineEdit*>("txtCurrentBal")->text() << w->findChild<QLineEdit*>("txtAvailable")->text();
            // Sent to whatever has the focus, since that differs between the two ways: F2 has to
            // work after Return as well as after a click in the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        });
        const std::optional<ChosenAccount> c = r.openModal(kAccountSearch, ChooserMode(mode));
        // The limit of 300 less a balance of 0. Both ways of choosing must fill the fields alike.
        QCOMPARE(shown, (QStringList{"A004", "0.00", "300.00"}));
        QVERIFY(c);
        // On failure the texts of the boxes are printed, which tells more than a bare count.
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join(QLatin1Char('|'))));
        QCOMPARE(c->accountId, 5);
        QCOMPARE(c->accountNo, QStringLiteral("A004"));
        QCOMPARE(c->currentBalance, Money());
        QCOMPARE(c->available, Money(300));
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 5").toInt(), 0);  // the chooser writes nothing
        test::unloadAllAndWait();
    }

    void windowInNumberMode()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        frmAccountSearch w;
        w.takeInput(ChooserMode::Number);
        w.show();
        QVERIFY(w.findChild<QLabel*>("lblCorporate")->isVisible());
        auto* list = w.findChild<QTableView*>("dgDebtor");
        QCOMPARE(list->model()->rowCount(), 3);  // not on hold, no system account
        auto* surname = w.findChild<QLineEdit*>("txtSurname");
        surname->setText("Smi");
        w.searchSurname();
        QVERIFY(w.itemFound());
        // "Smi" fits A001 and the held A002. The first free match fills the number and the amounts
        // just as a look-up by number would.
        QCOMPARE(w.findChild<QLineEdit*>("txtAccountNo")->text(), QStringLiteral("A001"));
        QCOMPARE(w.findChild<QLineEdit*>("txtCurrentBal")->text(), QStringLiteral("85.00"));
        QCOMPARE(w.findChild<QLineEdit*>("txtAvailable")->text(), QStringLiteral("915.00"));
        // Shown with a thousands separator and two decimals, unlike the plain "1000" given to the
        // fixture.
        QCOMPARE(w.findChild<QLineEdit*>("txtCreditLimit")->text(), QStringLiteral("1,000.00"));
        // Cancel keeps the caller's text.
        QTest::keyClick(surname, Qt::Key_F7);
        // F7 ends the chooser like Esc does elsewhere: an ending is recorded, but there is no
        // result to hand back.
        QVERIFY(w.ending());
        QCOMPARE(w.ending()->end, ChooserEnd::Cancel);
        QVERIFY(!w.result());

        w.show();
        // The same window object is shown again and must start blank, although A001 was on screen
        // when it was cancelled.
        QCOMPARE(w.findChild<QLineEdit*>("txtAccountNo")->text(), QString());
        auto* no = w.findChild<QLineEdit*>("txtAccountNo");
        no->setText("a001");
        w.LoadAccountByNumber();
        // The typed text is replaced by the number as it is stored.
        QCOMPARE(no->text(), QStringLiteral("A001"));
        // A001 is still the account on screen when the text changes. If F2 relied on that, the
        // caller would get A001 for a number that does not exist.
        no->setText("zz9");
        QTest::keyClick(no, Qt::Key_F2);  // a typed number is looked up before it is handed on
        QVERIFY(w.result() && w.result()->none());
    }

    void windowHistoryNeedsAnAccount()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        QStringList opened;
        setWindowOpener([&](const QString& name, WindowMode) { opened << name; });
        // The account the history is handed.
        std::optional<AccountShown> handed;
        // The catcher exists just during this call, so the hand-over has to run at once; "handed"
        // keeps the account for the checks below.
        setWindowInputOpener([&](const QString& name, WindowMode, const InputHandOver& handOver) {
            opened << name;
            AccountShownCatcher catcher(handed);
            handOver(&catcher);
        });
        frmAccountSearch w;
        w.takeInput(ChooserMode::DebtorAccount);
        w.show();
        // Nothing has been chosen yet, so a message comes up and no window opens.
        QTest::mouseClick(w.findChild<QPushButton*>("cmdHistory"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Select account number"});
        w.findChild<QLineEdit*>("txtAccountNo")->setText("A002");  // on hold is found outside sales
        w.LoadAccountByNumber();
        QVERIFY(w.itemFound());
        QTest::mouseClick(w.findChild<QPushButton*>("cmdHistory"), Qt::LeftButton);
        // The list has exactly one entry after two clicks, which also proves that the first one
        // opened nothing.
        QCOMPARE(opened, QStringList{"frmAccHistory"});
        QVERIFY(handed);
        QCOMPARE(handed->accountNo, QStringLiteral("A002"));
        QCOMPARE(handed->accountId, 3);
        // The claim export asks for an administrator first.
        env.messages().clear();
        // The openers set above merely record names, so no administrator ever signs in and the
        // export ends with the refusal.
        QTest::mouseClick(w.findChild<QPushButton*>("cmdExportEdi"), Qt::LeftButton);
        QCOMPARE(opened.last(), QStringLiteral("frmAuthorise"));
        QCOMPARE(env.messages().texts(), QStringList{"User account does not have administrative rights"});
        setWindowOpener({});
    }

    void debtorPickList()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        addLedger(db);
        // The highest id with the lowest first name, so that a list sorted by id within a surname
        // would be noticed.
        fixture::addDebtor(db, 8, "A009", "Smith", "Aaron");
        // The surname goes in typed and the chosen row comes back typed.
        frmDebtorNames w;
        w.takeInput(DebtorSearch{QStringLiteral("smith")});
        w.show();
        auto* grid = w.grid();
        // Unlike the chooser, the pick list also shows the system account and the one on hold.
        // A003 is missing because "Sm%th" does not begin with the typed text.
        QCOMPARE(grid->rowCount(), 4);  // Aaron, Ann, Sys (same surname), then Smithers
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("Aaron"));
        QCOMPARE(grid->item(3, 3)->text(), QStringLiteral("Smithers"));
        // Row 1 is account 2. Its row decides what Return hands back, whichever column the cursor
        // is in.
        grid->setCurrentCell(1, 2);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(w.result());
        QCOMPARE(w.result()->accountId, 2);
        QCOMPARE(w.result()->firstName, QStringLiteral("Ann"));

        // The same window is used again, so the choice made before must not turn up as the result
        // of this search.
        w.takeInput(DebtorSearch{QStringLiteral("Nobody")});
        w.show();
        QCOMPARE(grid->rowCount(), 0);
        // With no row to choose, Return hands back nothing and leaves the window open for the
        // operator.
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!w.result());
        QVERIFY(w.isVisible());
        // Esc closes the window, again without a result.
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!w.result());
        QVERIFY(!w.isVisible());
    }
};

}  // namespace tst_accountsearch

// The moc output is included below because the test class with Q_OBJECT is declared in this source
// and not in a header.
QM_TEST_MAIN(tst_accountsearch::TstAccountSearch)
#include "tst_accountsearch.moc"
