// The general journal window driven through its widgets: lines captured by
// leaving the credit box, the balance caption, editing and deleting lines,
// the save with its question, the unposted list with its preview and reload,
// F2 posting from an entry field, and the line's date typed by keys.
#include "core/dataenvironment.h"
#include "core/formats.h"
#include "core/ui/windowregistry.h"
#include "debtors/ui/frmdebtornames.h"
#include "ledger/ui/frmaccglsearch.h"
#include "columnscheck.h"
#include "journalfixture.h"
#include "journalwindowdriver.h"
#include "ledger/ui/frmaccjournals.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_journalwindow {

using namespace qm;
using namespace qm::ledger;

struct Window : test::JournalWindowDriver<frmAccJournals> {
    QString caption() { return w.findChild<QLabel*>("lblIsBalanced")->text(); }
    // Every pick list answers with the account the test names, unless the
    // window keeps its own lists.
    explicit Window(bool ownPickers = true)
    {
        if (ownPickers) w.setPickers(pickers());
        show();
    }
    QStringList rows() { return JournalWindowDriver::rows({0, 3, 4, 5, 6, 7, 8, 9, 10, 11}); }
    // Two lines that balance, saved; the question of posting answered.
    void saveTwoLines(test::JournalEnv& e, const QString& debitDetails, const QString& creditDetails, const QString& amount,
                      MsgAnswer answer = MsgAnswer::No)
    {
        typeLine("GL", "100-001", debitDetails, amount, "");
        typeLine("GL", "600-002", creditDetails, "", amount);
        e.messages().answer(answer);
        w.findChild<QPushButton*>("cmdSave")->click();
    }
    // Journals 500 and 501 saved, not posted; 501 stays in the window.
    void saveTwoJournals(test::JournalEnv& e)
    {
        saveTwoLines(e, "Takings", "Rent", "80");
        w.findChild<QPushButton*>("cmdCancel")->click();
        saveTwoLines(e, "Float", "Float", "5");
    }
};

class TstJournalWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captureEditDelete()
    {
        test::JournalEnv e;
        Window t;
        QCOMPARE(t.w.windowTitle(), QStringLiteral("Post Journals"));
        QCOMPARE(t.date()->text(), QStringLiteral("15/06/2026"));
        QCOMPARE(t.w.findChild<QComboBox*>("cboJNLTypes")->currentText(), QStringLiteral("AP"));
        t.typeLine("GL", "100-001", "Takings", "150", "");
        QCOMPARE(t.rows(), QStringList{"01|GL|100-001|10|Takings||150.00|0.00|0|0"});
        QCOMPARE(t.caption(), QStringLiteral("Not Balanced"));
        // Details and reference stay for the next line; the account goes.
        QCOMPARE(t.edit("txtDetails")->text(), QStringLiteral("Takings"));
        QVERIFY(t.edit("txtAccountNo")->text().isEmpty());
        QCOMPARE(t.edit("txtAccountID")->text(), QStringLiteral("0"));
        t.pick = 5;
        t.typeLine("AR", "Smi", "Smith", "", "150");
        QCOMPARE(t.rows().last(), QStringLiteral("02|AR|1100-001|12|Smith||0.00|150.00|5|0"));
        QCOMPARE(t.w.findChild<QLineEdit*>("txtAccountName")->text(), QStringLiteral("John Smith"));
        QCOMPARE(t.caption(), QStringLiteral("Balanced"));
        // Both sides on one line: refused, nothing added.
        t.typeLine("GL", "600-002", "Rent", "150", "20");
        QCOMPARE(e.messages().texts(), QStringList{"You can not post both the debit and the credit side on one line"});
        QCOMPARE(t.rows().size(), 2);
        // Line 02 edited in place.
        QTableWidget* g = t.grid("dgClaims");
        g->setFocus();
        g->setCurrentCell(1, 0);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(t.edit("txtClaimLine")->text(), QStringLiteral("02"));
        t.edit("txtDetails")->setFocus();
        t.edit("txtDetails")->setText("Smith paid");
        t.edit("txtCRAmount")->setFocus();
        g->setFocus();
        QCOMPARE(t.rows().size(), 2);
        QCOMPARE(t.rows().last(), QStringLiteral("02|AR|1100-001|12|Smith paid||0.00|150.00|5|0"));
        // Delete on line 02 of three renumbers; on line 01 it takes all.
        t.typeLine("GL", "600-002", "Rent", "5", "");
        g->setFocus();
        g->setCurrentCell(1, 0);
        QTest::keyClick(g, Qt::Key_Delete);
        QCOMPARE(t.rows().size(), 2);
        QVERIFY(t.rows().last().startsWith("02|GL|600-002"));
        g->setFocus();
        g->setCurrentCell(0, 0);
        QTest::keyClick(g, Qt::Key_Delete);
        QCOMPARE(g->rowCount(), 0);
        QVERIFY(t.w.lines().isEmpty());
    }

    // The line's date typed by keys over the date the box shows, with
    // slashes or as digits: the date the date box takes is the date stored
    // (a two-digit year is this century's); a text that is no date is
    // refused as the box is left, and the date shown before stays.
    void theLineDateTypedByKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QDate>("stored");  // invalid: refused
        const int tab = Qt::Key_Tab, enter = Qt::Key_Return;
        const QDate dec15(2026, 12, 15);
        QTest::newRow("slashes, two-digit year") << "15/12/26" << tab << dec15;
        QTest::newRow("six digits") << "151226" << enter << dec15;
        QTest::newRow("slashes, four-digit year") << "15/12/2026" << enter << dec15;
        QTest::newRow("eight digits") << "15122026" << tab << dec15;
        QTest::newRow("one-digit day") << "1/12/26" << tab << QDate(2026, 12, 1);
        QTest::newRow("31 November, two-digit year, refused") << "31/11/26" << tab << QDate();
        QTest::newRow("31 November in six digits, refused") << "311126" << enter << QDate();
    }
    void theLineDateTypedByKeys()
    {
        QFETCH(QString, typed);
        QFETCH(int, leaveKey);
        QFETCH(QDate, stored);
        test::JournalEnv e;
        Window t;
        QVERIFY(QTest::qWaitForWindowActive(&t.w));
        // Back into the date from the type, as the operator comes back to it.
        t.combo("cboJNLTypes")->setFocus();
        QTest::keyClick(t.combo("cboJNLTypes"), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), t.date());
        QTest::keyClicks(t.date(), typed);
        QTest::keyClick(t.date(), Qt::Key(leaveKey));
        if (!stored.isValid()) {
            QCOMPARE(e.messages().titles(), QStringList{"Date"});
            QVERIFY(e.messages().texts().constFirst().startsWith("\"" + typed + "\" is not a date"));
            QCOMPARE(QApplication::focusWidget(), t.date());
            QCOMPARE(t.date()->date(), QDate(2026, 6, 15));
            QVERIFY(t.w.lines().isEmpty());
            return;
        }
        QCOMPARE(e.messages().texts(), QStringList{});
        QCOMPARE(QApplication::focusWidget(), t.combo("cboJNLTypes"));
        QCOMPARE(t.date()->text(), fmt::date(stored));
        QCOMPARE(t.edit("txtPeriodID")->text(), QString::number(stored.month()));
        // Both lines keep the date typed; the saved journal holds it.
        t.saveTwoLines(e, "Takings", "Rent", "80");
        QCOMPARE(e.messages().texts(), QStringList{"Journal saved successfully.\rDo you want to post the journals"});
        QSqlQuery q = e.db().exec("SELECT TRANSDATE, ACCPERIODID FROM ACC_JOURNALS WHERE JOURNALID = 500 ORDER BY JOURNAL_LINENO");
        int rows = 0;
        for (; q.next(); ++rows) {
            QCOMPARE(q.value(0).toDate(), stored);
            QCOMPARE(q.value(1).toInt(), stored.month());
        }
        QCOMPARE(rows, 2);
    }

    // The entry boxes stand over the columns they fill and the labels over
    // them are the grid's headings, at the usual font and a large one, at
    // the design size and a large window, before and after a line is added
    // and as the window is resized; the details column takes the room to
    // the grid's right edge.
    void theEntryRowStandsOverItsColumns_data()
    {
        QTest::addColumn<int>("points");  // 0: the usual font
        QTest::addColumn<QSize>("size");
        QTest::newRow("usual font, design size") << 0 << QSize(900, 560);
        QTest::newRow("usual font, 1600 x 1000") << 0 << QSize(1600, 1000);
        QTest::newRow("20 points, design size") << 20 << QSize(900, 560);
        QTest::newRow("20 points, 1600 x 1000") << 20 << QSize(1600, 1000);
    }
    void theEntryRowStandsOverItsColumns()
    {
        QFETCH(int, points);
        QFETCH(QSize, size);
        test::JournalEnv e;
        test::AppFont font(points);
        Window t;
        t.w.resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(&t.w));
        const struct {
            const char* box;
            int column;
            const char* heading;
        } kColumns[] = {{"txtClaimLine", 0, " Line"}, {"txtTransDate", 1, " Date"},   {"cboJNLTypes", 3, " A/Type"},
                        {"txtAccountNo", 4, " Account"}, {"txtDetails", 6, " Details"}, {"txtRef", 7, " Ref"},
                        {"txtDRAmount", 8, " DR Amount"}, {"txtCRAmount", 9, " CR Amount"}};
        const auto check = [&](const QString& where) {
            QApplication::processEvents();
            test::saveShot(t.w, QStringLiteral("journal-") + where);
            for (const auto& c : kColumns) {
                QWidget* box = t.w.findChild<QWidget*>(QLatin1String(c.box));
                QVERIFY(box);
                const QString off = test::offColumn(t.w, box, c.column);
                QVERIFY2(off.isEmpty(), qPrintable(where + ": " + off));
                QLabel* label = t.w.columnLabels()->label(c.column);
                QVERIFY2(label, qPrintable(where + ": no label over " + QLatin1String(c.box)));
                QCOMPARE(label->text(), QLatin1String(c.heading));
            }
            const QStringList off = test::offTheirColumns(t.w);
            QVERIFY2(off.isEmpty(), qPrintable(where + ": " + off.join("; ")));
            QTableView* grid = t.grid("dgClaims");
            QCOMPARE(test::columnsEnd(grid), grid->viewport()->width());
        };
        const QString at = QStringLiteral("%1pt-%2x%3").arg(points).arg(size.width()).arg(size.height());
        check(at);
        if (QTest::currentTestFailed()) return;
        t.typeLine("GL", "100-001", "Takings", "150", "");
        QCOMPARE(t.rows().size(), 1);
        check(at + "-a-line");
        if (QTest::currentTestFailed()) return;
        t.w.resize(t.w.size() + QSize(120, 40));
        check(at + "-resized");
    }

    // Save, No to the question, then the list: the preview, Enter reloads
    // with the stored references and the branch in front; F2 posts it.
    void saveListReloadPost()
    {
        test::JournalEnv e;
        DataEnvironment::instance().setConnection(g().DbConnection);
        Window t;
        t.saveTwoLines(e, "Takings", "Rent", "80");
        QCOMPARE(e.messages().texts(), QStringList{"Journal saved successfully.\rDo you want to post the journals"});
        QCOMPARE(t.edit("txtJournalID")->text(), QStringLiteral("500"));
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 0"), 2);

        t.w.findChild<QPushButton*>("cmdCancel")->click();
        QVERIFY(t.w.lines().isEmpty());
        t.w.findChild<QPushButton*>("cmdSearch")->click();
        QVERIFY(t.w.findChild<QFrame*>("fmeUnPosted")->isVisible());
        QTableWidget* list = t.grid("dgJNList");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("500"));
        auto* preview = qobject_cast<QSqlQueryModel*>(t.w.findChild<QTableView*>("dgJnlPreview")->model());
        QVERIFY(preview);
        QCOMPARE(preview->rowCount(), 2);
        QCOMPARE(preview->record(0).value("ACCOUNTNO").toString(), QStringLiteral("3-100-001"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!t.w.findChild<QFrame*>("fmeUnPosted")->isVisible());
        QCOMPARE(t.rows(), (QStringList{"01|GL|3-100-001|10|Takings|GL-500|80.00|0.00|0|0", "02|GL|3-600-002|14|Rent|GL-500|0.00|80.00|0|0"}));

        e.messages().clear();
        t.edit("txtDetails")->setFocus();
        QTest::keyClick(t.edit("txtDetails"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{"Journal posted successfully"});
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE REF = 'GL-500' AND BRANCHNO = 3").toInt(), 2);
        QVERIFY(t.edit("txtJournalID")->text().isEmpty());
        QCOMPARE(t.grid("dgClaims")->rowCount(), 0);
    }

    // The unposted list by the keys: only the journals this window
    // reloads (a cash-book journal waiting in the store is the cash book's),
    // the preview under readable headings with its dates as the window
    // writes them, Enter loads the journal and its account numbers show
    // whole, branch in front.
    void searchByTheKeys()
    {
        test::JournalEnv e;
        DataEnvironment::instance().setConnection(g().DbConnection);
        Window t;
        t.saveTwoJournals(e);
        t.w.findChild<QPushButton*>("cmdCancel")->click();
        e.db().execute("UPDATE ACC_JOURNALS SET CASHACCOUNTID = 14, CASHJOURNALID = 3 WHERE JOURNALID = 501");
        e.messages().clear();

        QVERIFY(QTest::qWaitForWindowActive(&t.w));
        // Search by Tab from the journal number and Enter on its button.
        t.edit("txtJournalID")->setFocus();
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), t.w.findChild<QPushButton*>("cmdSearch"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(t.w.findChild<QFrame*>("fmeUnPosted")->isVisible());
        QTableWidget* list = t.grid("dgJNList");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("500"));
        auto* view = t.w.findChild<QTableView*>("dgJnlPreview");
        QAbstractItemModel* preview = view->model();
        QVERIFY(preview);
        QStringList headings;
        for (int c = 0; c < preview->columnCount(); ++c) headings << preview->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"Journal", "Line", "Date", "Period", "Account No", "Details", "Debit", "Credit"}));
        const auto shown = [&](int column) {
            auto* d = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForColumn(column));
            return d ? d->displayText(preview->data(preview->index(0, column)), QLocale()).trimmed() : QString();
        };
        QCOMPARE(shown(2), QStringLiteral("15/06/2026"));
        QCOMPARE(shown(6), QStringLiteral("80.00"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!t.w.findChild<QFrame*>("fmeUnPosted")->isVisible());
        QVERIFY(e.messages().texts().isEmpty());
        QCOMPARE(t.rows().size(), 2);
        QTableWidget* g = t.grid("dgClaims");
        QCOMPARE(g->item(0, 4)->text(), QStringLiteral("3-100-001"));
        QVERIFY(g->columnWidth(4) >= static_cast<QAbstractItemView*>(g)->sizeHintForColumn(4));
    }

    // The unposted list is never out of date: with it open, the journal in
    // the window posted leaves it and its preview; the other stays, current,
    // with its own preview, and Enter loads it without a message. A journal
    // saved while the list shows joins it.
    void aJournalPostedLeavesTheOpenList()
    {
        test::JournalEnv e;
        DataEnvironment::instance().setConnection(g().DbConnection);
        Window t;
        t.saveTwoJournals(e);
        QCOMPARE(t.edit("txtJournalID")->text(), QStringLiteral("501"));
        t.w.findChild<QPushButton*>("cmdSearch")->click();
        QTableWidget* list = t.grid("dgJNList");
        const auto listed = [list] {
            QStringList ids;
            for (int r = 0; r < list->rowCount(); ++r) ids << list->item(r, 0)->text();
            return ids;
        };
        const auto previewed = [&t] {
            QAbstractItemModel* m = t.w.findChild<QTableView*>("dgJnlPreview")->model();
            QStringList journals;
            for (int r = 0; m && r < m->rowCount(); ++r) journals << m->data(m->index(r, 0)).toString();
            return journals;
        };
        QCOMPARE(listed(), (QStringList{"501", "500"}));
        QCOMPARE(previewed(), (QStringList{"501", "501"}));

        // Posted from the window with the list open (its Post key).
        e.messages().clear();
        t.w.findChild<QPushButton*>("cmdPost")->click();
        QCOMPARE(e.messages().texts(), QStringList{"Journal posted successfully"});
        QVERIFY(t.w.findChild<QFrame*>("fmeUnPosted")->isVisible());
        QCOMPARE(listed(), QStringList{"500"});
        QCOMPARE(ui::currentNumber(list), std::optional<qint64>(500));
        QCOMPARE(previewed(), (QStringList{"500", "500"}));

        // A journal saved while the list shows joins it.
        e.messages().clear();
        t.saveTwoLines(e, "Till", "Till", "3");
        QCOMPARE(listed(), (QStringList{"502", "500"}));
        t.w.findChild<QPushButton*>("cmdCancel")->click();

        e.messages().clear();
        list->setCurrentCell(1, 0);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(e.messages().texts(), QStringList{});
        QCOMPARE(t.edit("txtJournalID")->text(), QStringLiteral("500"));
        QCOMPARE(t.rows().size(), 2);
    }

    // The account and debtor lists open with the typed text and hand their
    // choice back typed.
    void realPickLists()
    {
        test::JournalEnv e;
        auto& r = WindowRegistry::instance();
        r.registerWindow(kAccGLSearchFor, [] { return new frmAccGLSearch; });
        r.registerWindow(debtors::kDebtorNames, [] { return new debtors::frmDebtorNames; });
        Window t(false);
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* list = qobject_cast<frmAccGLSearch*>(QApplication::activeModalWidget());
            QVERIFY(list);
            shown << list->grid()->item(1, 2)->text();
            QTest::keyClick(list->grid(), Qt::Key_Return);
        });
        t.w.findChild<QComboBox*>("cboJNLTypes")->setCurrentText("GL");
        t.edit("txtAccountNo")->setFocus();
        t.edit("txtAccountNo")->setText("Ren");
        t.edit("txtDetails")->setFocus();
        QCOMPARE(shown, QStringList{"600-002"});
        QCOMPARE(t.w.entryAccount().accountId, 14);
        QCOMPARE(t.edit("txtAccountNo")->text(), QStringLiteral("600-002"));

        QTimer::singleShot(0, [&] {
            auto* list = qobject_cast<debtors::frmDebtorNames*>(QApplication::activeModalWidget());
            QVERIFY(list);
            shown << list->grid()->item(0, 3)->text();
            list->grid()->setCurrentCell(0, 2);
            QTest::keyClick(list->grid(), Qt::Key_Return);
        });
        QApplication::setActiveWindow(&t.w);
        t.w.findChild<QComboBox*>("cboJNLTypes")->setCurrentText("AR");
        t.edit("txtAccountNo")->setFocus();
        t.edit("txtAccountNo")->setText("3-Smi");
        t.edit("txtDetails")->setFocus();
        QCOMPARE(shown, (QStringList{"600-002", "Smith"}));
        QCOMPARE(t.w.entryAccount().debtorAccountId, 5);
        QCOMPARE(t.w.entryAccount().accountId, 12);
        QCOMPARE(t.edit("txtAccountName")->text(), QStringLiteral("John Smith"));
        QVERIFY(e.messages().texts().isEmpty());
    }

    // The posting declined after the save: the keys typed on at once (an
    // Enter on Save, a double-tapped Enter) neither save the journal again
    // nor post it; a save given again on purpose writes nothing and asks
    // with No as the default; only a command given on purpose (Post, a Yes
    // chosen) posts it. Typed as the operator types, into the program's own
    // boxes.
    void aDeclinedPostingIsPostedByNoEnter_data() { test::declinedPostingRows(); }
    void aDeclinedPostingIsPostedByNoEnter()
    {
        test::JournalEnv e;
        Window t;
        t.typeLine("GL", "100-001", "Takings", "80", "");
        t.typeLine("GL", "600-002", "Rent", "", "80");
        test::verifyDeclinedPosting(e, t, QStringLiteral("Journal saved successfully.\rDo you want to post the journals"), 2,
                                    QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 2);
    }

    // A line typed into the entry boxes and not yet added (the credit box not
    // left) is what the screen shows: Save and Post take it first, by every
    // way, or stop on its refusal in words with nothing written.
    void aLineInEntryIsTakenByTheCommand_data()
    {
        QTest::addColumn<QString>("account");  // of the second line, typed
        QTest::addColumn<QString>("how");      // the save's way, or "post"
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("stored");  // lines of journal 500
        const QString asked = "Journal saved successfully.\rDo you want to post the journals";
        QTest::newRow("Save clicked") << "100-001" << "click" << QStringList{asked} << 2;
        QTest::newRow("Save by its letter") << "100-001" << "Alt+S" << QStringList{asked} << 2;
        QTest::newRow("no account: refused") << "" << "click" << QStringList{"Select the account"} << 0;
        QTest::newRow("F2 posts: the line is no saved one") << "100-001" << "post" << QStringList{"First save the journal before you post"}
                                                            << 0;
    }
    void aLineInEntryIsTakenByTheCommand()
    {
        QFETCH(QString, account);
        QFETCH(QString, how);
        QFETCH(QStringList, boxes);
        QFETCH(int, stored);
        test::JournalEnv e;
        Window t;
        t.typeLine("GL", "600-002", "Rent", "", "80");
        // The second line's account and debit typed, the keys still in the
        // debit box.
        t.combo("cboJNLTypes")->setCurrentText("GL");
        t.edit("txtAccountNo")->setFocus();
        QTest::keyClicks(t.edit("txtAccountNo"), account);
        t.edit("txtDRAmount")->setFocus();
        QTest::keyClicks(t.edit("txtDRAmount"), "80");
        e.messages().answer(MsgAnswer::No);
        if (how == "post") QTest::keyClick(t.edit("txtDRAmount"), Qt::Key_F2);
        else test::giveFrom(t.edit("txtDRAmount"), t.button("cmdSave"), how);
        QCOMPARE(e.messages().texts(), boxes);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS"), stored);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(int(t.w.lines().size()), account.isEmpty() ? 1 : 2);
    }

    // Yes to the question posts at once, with the references typed.
    void saveAndPost()
    {
        test::JournalEnv e;
        Window t;
        t.w.findChild<QLineEdit*>("txtRef")->setText("INV9");
        t.saveTwoLines(e, "Takings", "Rent", "80", MsgAnswer::Yes);
        QCOMPARE(e.messages().texts(), (QStringList{"Journal saved successfully.\rDo you want to post the journals", "Journal posted successfully"}));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE REF = 'INV9'").toInt(), 2);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 7"), 2);
    }
};

}  // namespace tst_journalwindow

QM_TEST_MAIN(tst_journalwindow::TstJournalWindow)
#include "tst_journalwindow.moc"
