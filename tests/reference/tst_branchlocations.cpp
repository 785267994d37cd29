// Branches (one local branch at most) and stock locations (counter, names as
// values, delete with its question), with their windows.
#include "core/counters.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "reference/branches.h"
#include "reference/locations.h"
#include "reference/referenceschema.h"
#include "reference/ui/frmaddbranch.h"
#include "reference/ui/frmlocations.h"
#include "testsupport.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

// Tests branches and stock locations twice over: first the functions that save, find and remove
// rows, then the windows on top of them, driven by real key presses and clicks. Each test builds
// its own database from the reference schema, so none depends on rows another left behind. Results
// are checked in three places: the returned value, the recorded message boxes and the table
// itself. Answers to questions must be queued before the step that asks them. The declaration here
// lets SaveResult be a column of the test data.
Q_DECLARE_METATYPE(qm::reference::Branches::SaveResult)

namespace tst_branchlocations {

using namespace qm;
using reference::BranchRecord;
using reference::Branches;
using reference::Locations;

// Qt Test runs the slots in the order declared; branchSave_data is not a test of its own but
// supplies the rows branchSave is run with.
class TstBranchLocations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void branchSave_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("local");
        QTest::addColumn<Branches::SaveResult>("result");
        QTest::addColumn<QString>("message");
        // Branch 1 is local, branch 2 is not, before each row.
        QTest::newRow("second local refused") << "2" << "" << true << Branches::SaveResult::LocalExists << "Local Branch Already Exists";
        // The search for another local branch must leave out the one being saved, or the local
        // branch could never be edited.
        QTest::newRow("local itself") << "1" << "Home" << true << Branches::SaveResult::Updated << "Branch Information Updated";
        // Unticking leaves no local branch at all, which is allowed: the rule is one at most, not
        // exactly one.
        QTest::newRow("untick local") << "1" << "Home" << false << Branches::SaveResult::Updated << "Branch Information Updated";
        QTest::newRow("new branch") << "3" << "Hillside" << false << Branches::SaveResult::Created << "New Branch Created";
        // The number is judged before the local tick: branch 1 is local already, yet the answer is
        // about the number.
        QTest::newRow("empty number") << "" << "X" << true << Branches::SaveResult::InvalidNumber << "Enter Numeric Branch Number";
        QTest::newRow("letters") << "3b" << "X" << false << Branches::SaveResult::InvalidNumber << "Enter Numeric Branch Number";
        // Letters or a number beyond a branch's, local ticked: words, never a coded error.
        QTest::newRow("letters, local") << "3b" << "X" << true << Branches::SaveResult::InvalidNumber << "Enter Numeric Branch Number";
        // 32,767 is the largest signed 16-bit number; 99999 is all digits but lies above it, so
        // the message names the limit instead of asking for a number.
        QTest::newRow("beyond a branch's number") << "99999" << "X" << false << Branches::SaveResult::InvalidNumber
                                                  << "Branch No must not be above 32,767";
        // Thirteen digits do not fit a 32-bit number either, so the limit has to hold for input
        // that an ordinary conversion to int would reject.
        QTest::newRow("a scan, local") << "2000000000268" << "X" << true << Branches::SaveResult::InvalidNumber
                                       << "Branch No must not be above 32,767";
        QTest::newRow("no name") << "3" << "" << false << Branches::SaveResult::NoName << "Branch Name is mandatory";
        // 31 characters is one above the limit. Branch names are refused when too long, while
        // location names are cut.
        QTest::newRow("name too long") << "3" << QString(31, 'n') << false << Branches::SaveResult::BadText
                                       << "Branch Name is too long: at most 30 characters (31 typed)";
        QTest::newRow("control character") << "3" << "Hill\tside" << false << Branches::SaveResult::BadText
                                           << "Branch Name holds a control character (such as a NUL or a line break) that cannot be stored. Type it again without it";
    }
    void branchSave()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(bool, local);
        QFETCH(Branches::SaveResult, result);
        QFETCH(QString, message);
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        // Branch 1 carries values in columns that BranchRecord does not set, so a save that
        // replaced the whole row would lose them and be noticed below.
        db.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL, PHARMREGNO, EMAILADDRESS, CLIENTID) VALUES (1, 'Home', 1, 'P9', 'a@b', 3)");
        db.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (2, 'Riverside', 0)");
        BranchRecord r{name, "Street", "Area", "City", "555", local};
        QCOMPARE(Branches::save(db, number, r), result);
        // Exactly one box per save, whether it succeeds or fails; the checks on boxes[0] rely on
        // that.
        QCOMPARE(env.messages().texts(), QStringList{message});
        const bool ok = result == Branches::SaveResult::Created || result == Branches::SaveResult::Updated;
        QCOMPARE(env.messages().boxes[0].title, ok ? QStringLiteral("New Branch") : QStringLiteral("New Branch Error"));
        // A second local branch gets the Stop icon, the other refusals a Warning.
        QCOMPARE(env.messages().boxes[0].icon, ok ? MsgIcon::Information
                                                 : result == Branches::SaveResult::LocalExists ? MsgIcon::Stop : MsgIcon::Warning);
        if (ok) {
            // Read back through find with the number as typed, so saving and finding have to agree
            // on how the text becomes a number.
            const auto back = Branches::find(db, number);
            QCOMPARE(back->name, name);
            QCOMPARE(back->city, QStringLiteral("City"));
            QCOMPARE(back->local, local);
        }
        // Columns the window does not own are kept; a new branch gets an empty registration number.
        QCOMPARE(db.scalar("SELECT PHARMREGNO FROM BRANCHES WHERE BRANCHNO = 1").toString(), QStringLiteral("P9"));
        QCOMPARE(db.scalar("SELECT CLIENTID FROM BRANCHES WHERE BRANCHNO = 1").toInt(), 3);
        if (result == Branches::SaveResult::Created)
            QCOMPARE(db.scalar("SELECT PHARMREGNO FROM BRANCHES WHERE BRANCHNO = 3").toString(), QString());
        // Holds after each row, refused or saved. Zero is a valid count, as when the local tick is
        // taken off.
        QVERIFY(db.scalar("SELECT COUNT(*) FROM BRANCHES WHERE LOCAL <> 0").toInt() <= 1);
    }

    void branchWindow()
    {
        test::TestEnv env({reference::schemaModule()});
        env.db().execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, STREET, LOCAL) VALUES (5, 'Central', 'Main Rd', 1)");
        reference::frmAddBranch w;
        w.show();
        // Keyboard focus works only in an active window, and the lookups below hang on focus and
        // key events.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Branch "));
        auto* no = w.findChild<QLineEdit*>("txtNo");
        auto* name = w.findChild<QLineEdit*>("txtName");
        no->setFocus();
        QTest::keyClicks(no, "5");
        // Return in the number box looks the branch up and fills the other boxes.
        QTest::keyClick(no, Qt::Key_Return);
        QCOMPARE(name->text(), QStringLiteral("Central"));
        QCOMPARE(w.findChild<QLineEdit*>("txtStreet")->text(), QStringLiteral("Main Rd"));
        QVERIFY(w.findChild<QCheckBox*>("cheLocal")->isChecked());
        // A number that has no row keeps the boxes; F2 saves them as a new branch.
        no->setFocus();
        // Set without key presses; it is the move to the name box that makes the window deal with
        // number 6.
        no->setText("6");
        // The tick came from branch 5, which is the local one. Left on, the save of 6 would be
        // refused as a second local branch.
        w.findChild<QCheckBox*>("cheLocal")->setChecked(false);
        name->setFocus();
        name->setText("Copy");
        QTest::keyClick(name, Qt::Key_F2);
        QCOMPARE(env.messages().texts(), QStringList{"New Branch Created"});
        // The street was never typed for branch 6: it is what stayed in the box from branch 5.
        QCOMPARE(env.db().scalar("SELECT STREET FROM BRANCHES WHERE BRANCHNO = 6").toString(), QStringLiteral("Main Rd"));
        QVERIFY(no->text().isEmpty());
        QVERIFY(name->text().isEmpty());
        // Letters in the number box are refused on leaving it.
        env.messages().clear();
        no->setFocus();
        // The box lets the letter in; the refusal comes only when the focus leaves.
        QTest::keyClicks(no, "1a");
        name->setFocus();
        QCOMPARE(env.messages().texts(), QStringList{"Branch No must be numeric"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Add Branch Error"));
        QVERIFY(no->text().isEmpty());
        name->setText("typed");
        // F6 empties the boxes without saving, and Esc then closes the window.
        QTest::keyClick(name, Qt::Key_F6);
        QVERIFY(name->text().isEmpty());
        QTest::keyClick(name, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // As the program shows it: inside the main window's work area, under a
    // menu bar with an Alt+S of its own.
    void branchWindowInsideTheWorkArea()
    {
        test::TestEnv env({reference::schemaModule()});
        QMainWindow main;
        int menuOpened = 0;
        QMenu* stock = main.menuBar()->addMenu(QStringLiteral("&Stocktake"));
        stock->addAction(QStringLiteral("Anything"));
        // Counts each opening of the menu, to prove later that Alt+S did not reach it.
        connect(stock, &QMenu::aboutToShow, this, [&menuOpened] { ++menuOpened; });
        auto* mdi = new QMdiArea(&main);
        main.setCentralWidget(mdi);
        main.resize(900, 700);
        auto& r = WindowRegistry::instance();
        // The registry gets a function that makes the window, so each opening after an unload
        // builds a fresh one.
        r.registerWindow(QStringLiteral("frmAddBranch"), [] { return new reference::frmAddBranch; });
        // The area must be set before show is called, or the window would not be placed inside it.
        r.setMdiArea(mdi);
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        r.show(QStringLiteral("frmAddBranch"));
        QWidget* w = r.loaded(QStringLiteral("frmAddBranch"));
        QVERIFY(w);
        // A widget's window() is its top-level window. Getting the main window here proves that
        // the form is embedded and does not float on its own.
        QCOMPARE(w->window(), &main);
        auto* no = w->findChild<QLineEdit*>("txtNo");
        auto* name = w->findChild<QLineEdit*>("txtName");
        no->setFocus();
        QTest::keyClicks(no, "7");
        QTest::keyClick(no, Qt::Key_Return);  // moves on as Tab does
        // Number 7 has no row, so Return loads nothing and only passes the focus on to the next
        // field, the local box.
        QCOMPARE(QApplication::focusWidget(), w->findChild<QCheckBox*>("cheLocal"));
        name->setText("West");
        name->setFocus();
        // Both the Stocktake menu and the Save button answer to Alt+S, and the form's own key has
        // to win while it has the focus.
        QTest::keyClick(name, Qt::Key_S, Qt::AltModifier);  // the window's Save, not the menu
        // Retried for a while, since the save may run only once the event loop gets its turn.
        QTRY_COMPARE(env.messages().texts(), QStringList{"New Branch Created"});
        QCOMPARE(menuOpened, 0);
        QVERIFY(name->text().isEmpty());
        no->setText("8");
        name->setText("North");
        QTest::keyClick(name, Qt::Key_F2);
        // The list of messages was not cleared, so the second save makes it two.
        QCOMPARE(env.messages().texts().size(), 2);
        QCOMPARE(env.db().scalar("SELECT BRANCHNAME FROM BRANCHES WHERE BRANCHNO = 8").toString(), QStringLiteral("North"));
        // F7 closes the window and its frame; the next opening starts empty.
        name->setText("half typed");
        QTest::keyClick(name, Qt::Key_F7);
        QApplication::processEvents();
        QVERIFY(!r.loaded(QStringLiteral("frmAddBranch")));
        // The frame around the form is a widget of its own and may go a little later than the
        // form, hence the retry.
        QTRY_COMPARE(mdi->subWindowList().size(), 0);
        r.show(QStringLiteral("frmAddBranch"));
        QCOMPARE(r.loaded(QStringLiteral("frmAddBranch"))->findChild<QLineEdit*>("txtName")->text(), QString());
        r.unload(QStringLiteral("frmAddBranch"));
        // The registry outlives this test while the area dies with the main window, so it must not
        // keep the pointer.
        r.setMdiArea(nullptr);
    }

    void locations()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        // A fixed clock makes the time stamp written by save predictable.
        Clock::setFixed(QDateTime(QDate(2026, 9, 9), QTime(9, 9)));
        // A database is delivered with location 1, and Add hands out 2 next.
        QCOMPARE(Locations::names(db), QStringList{Locations::kDeliveredName});
        QCOMPARE(Locations::numberOf(db, Locations::kDeliveredName), std::optional<int>(1));
        QCOMPARE(Counters::peek(db, "NEXTLOCATIONNO"), 2);
        // The delivered row was not saved by a user and carries no time stamp, unlike the row
        // saved further down.
        QVERIFY(db.scalar("SELECT TIMETRANS FROM STOCKLOCATIONS WHERE LOCATIONID = 1").isNull());
        db.execute("DELETE FROM STOCKLOCATIONS");
        // Sets the counter back along with the emptied table, so the first number handed out is 1.
        db.execute("UPDATE CONTROLS SET NEXTLOCATIONNO = 1");
        QCOMPARE(Locations::takeNextNumber(db), std::optional<int>(1));
        // Taking a number moves the counter at once, before any location is saved under it.
        QCOMPARE(Counters::peek(db, "NEXTLOCATIONNO"), 2);
        QCOMPARE(Locations::save(db, "1", "Aisle one with a very long name", 6), Locations::SaveResult::Saved);
        // The name is cut to its first 20 characters without a message, ending in the middle of
        // "very".
        QCOMPARE(Locations::nameOf(db, "1"), std::optional<QString>("Aisle one with a ver"));
        QCOMPARE(db.scalar("SELECT USERID FROM STOCKLOCATIONS WHERE LOCATIONID = 1").toInt(), 6);
        QCOMPARE(db.scalar("SELECT TIMETRANS FROM STOCKLOCATIONS WHERE LOCATIONID = 1").toDate(), QDate(2026, 9, 9));
        Locations::save(db, "7", "Back_Store", 6);  // a typed number leaves the counter alone
        QCOMPARE(Counters::peek(db, "NEXTLOCATIONNO"), 2);
        // Letter case is ignored when a name is looked up.
        QCOMPARE(Locations::numberOf(db, "back_store"), std::optional<int>(7));
        // As a LIKE pattern this would match Back_Store, the percent sign standing for any ending.
        QCOMPARE(Locations::numberOf(db, "Back%"), std::optional<int>());   // names are values, not patterns
        // The same trap from the other side: the underscore in the stored name would match the X
        // if that name were used as a pattern.
        QCOMPARE(Locations::numberOf(db, "BackXStore"), std::optional<int>());
        // An apostrophe ends a text literal in SQL; put into the statement unquoted it would break
        // it, whereas here the name is simply not found.
        QCOMPARE(Locations::numberOf(db, "O'Brien's"), std::optional<int>());
        // The names come back in alphabetical order, which the list in the window relies on.
        QCOMPARE(Locations::names(db), (QStringList{"Aisle one with a ver", "Back_Store"}));
        QCOMPARE(Locations::save(db, "8", "", 6), Locations::SaveResult::NoName);
        QCOMPARE(env.messages().texts(), QStringList{"Enter Location name"});
        env.messages().clear();
        // The NUL is joined on as a QChar because a C string literal would end at it and "Store"
        // would be lost.
        QCOMPARE(Locations::save(db, "8", QString("Back") + QChar(0) + "Store", 6), Locations::SaveResult::BadText);
        QCOMPARE(env.messages().texts(), QStringList{"Location name holds a control character (such as a NUL or a line break) that cannot be stored. Type it again without it"});
        // A refused save leaves no row behind, not even under a name cut short at the bad
        // character.
        QVERIFY(!Locations::nameOf(db, "8"));
        // A number that is none, or a scan, is refused in words; none is looked up.
        for (const auto& [typed, said] : std::initializer_list<std::pair<QString, QString>>{
                 {"", "Location ID must be a whole number"},
                 {"x", "Location ID must be a whole number"},
                 {"2000000000268", "Location ID must not be above 999,999,999"},
                 {"99999999999999999999999", "Location ID must not be above 999,999,999"}}) {
            // Cleared on each pass, so that the comparison sees this input's message alone.
            env.messages().clear();
            // The last input has 23 digits, more than a 64-bit number holds, and still has to be
            // reported as too large and not as something that is no number.
            QCOMPARE(Locations::save(db, typed, "Nowhere", 6), Locations::SaveResult::BadNumber);
            QCOMPARE(env.messages().texts(), QStringList{said});
            // Looking up text that is no valid number gives an empty result, not an error.
            QVERIFY(!Locations::nameOf(db, typed));
        }
        // Checked by name as well, in case one of the refused numbers had been turned into another
        // and saved under that.
        QCOMPARE(Locations::numberOf(db, "Nowhere"), std::optional<int>());

        env.messages().clear();
        // Answering No leaves the row in place, which the successful delete right after confirms.
        env.messages().answer(MsgAnswer::No);
        QCOMPARE(Locations::remove(db, "7", "Back_Store"), Locations::DeleteResult::Cancelled);
        env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(Locations::remove(db, "7", "Back_Store"), Locations::DeleteResult::Deleted);
        env.messages().answer(MsgAnswer::Yes);
        // The row is gone by now: a delete that touches nothing is reported as NotFound and not as
        // a success.
        QCOMPARE(Locations::remove(db, "7", "Back_Store"), Locations::DeleteResult::NotFound);
        QCOMPARE(env.messages().texts().last(), QStringLiteral("Location not found"));
        // Location 1 exists, but without a name the delete is refused, and no answer is queued
        // because no question is expected.
        QCOMPARE(Locations::remove(db, "1", ""), Locations::DeleteResult::NoName);
        QCOMPARE(env.messages().texts().last(), QStringLiteral("Enter Location"));

        db.execute("DELETE FROM CONTROLS");
        // Without a CONTROLS row there is no counter to take from, so the result is empty and not
        // a made-up number.
        QCOMPARE(Locations::takeNextNumber(db), std::optional<int>());
    }

    void locationWindow()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        test::editSession([&](Session& edited) { edited.user.id = 2; });
        db.execute("DELETE FROM STOCKLOCATIONS");
        db.execute("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME) VALUES (1, 'Front')");
        // The counter is put behind the table on purpose: it offers 1, which Front already holds.
        db.execute("UPDATE CONTROLS SET NEXTLOCATIONNO = 1");
        reference::frmLocations w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Locations"));
        auto* no = w.findChild<QLineEdit*>("txtLocationNo");
        auto* add = w.findChild<QPushButton*>("cmdAdd");
        auto* name = w.findChild<QComboBox*>("cboLocationName");
        // Add passes over the numbers locations hold (1, which the counter
        // still names): 2, and Save adds the location under it, made here;
        // location 1 stays as it was.
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(no->text(), QStringLiteral("2"));
        // A number handed out by Add cannot be edited, and Add stays off until the save is done,
        // so a second press cannot use up another number.
        QVERIFY(no->isReadOnly());
        QVERIFY(!add->isEnabled());
        QVERIFY(name->currentText().isEmpty());
        name->setEditText("Counter");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(db.scalar("SELECT LOCATIONNAME FROM STOCKLOCATIONS WHERE LOCATIONID = 1").toString(), QStringLiteral("Front"));
        QCOMPARE(db.scalar("SELECT LOCATIONNAME FROM STOCKLOCATIONS WHERE LOCATIONID = 2").toString(), QStringLiteral("Counter"));
        QCOMPARE(db.scalar("SELECT MADEHERE FROM STOCKLOCATIONS WHERE LOCATIONID = 2").toInt(), 1);
        // Number 2 was taken, so the counter now stands at 3, past both the number skipped and the
        // one used.
        QCOMPARE(db.scalar("SELECT NEXTLOCATIONNO FROM CONTROLS").toInt(), 3);
        // A successful save empties the form for the next entry and turns Add on again.
        QVERIFY(no->text().isEmpty());
        QVERIFY(!no->isReadOnly());
        QVERIFY(add->isEnabled());
        // Saving a location is silent when it works, unlike saving a branch, which confirms with a
        // box.
        QVERIFY(env.messages().boxes.isEmpty());

        // A number typed that loads nothing stands for a new location; one
        // another workstation adds under it meanwhile is not changed: Save
        // is refused naming it, the name typed stays, and Add (on again)
        // takes a free number for it.
        no->setFocus();
        QTest::keyClicks(no, "7");
        // Leaving the number box looks up 7. It must happen before the row is added below, so that
        // the window takes 7 for a free number.
        name->setFocus();
        name->setEditText("Yard");
        // Written straight to the table, as another workstation would do it between the lookup and
        // the save.
        db.execute("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME) VALUES (7, 'Back Store')");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(),
                 QStringList{"Location 7 is already used by \"Back Store\": nothing was saved. Press Add for a new number"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Location Error"));
        // The row of the other workstation is intact: a save meant as new must not turn into an
        // update.
        QCOMPARE(db.scalar("SELECT LOCATIONNAME FROM STOCKLOCATIONS WHERE LOCATIONID = 7").toString(), QStringLiteral("Back Store"));
        QCOMPARE(name->currentText(), QStringLiteral("Yard"));
        QVERIFY(add->isEnabled());
        // The focus goes to Add, the button the message tells the user to press.
        QCOMPARE(QApplication::focusWidget(), add);
        env.messages().clear();
        QTest::mouseClick(add, Qt::LeftButton);
        // The counter still stood at 3 from the first save, since the typed 7 never moved it, and
        // no location holds 3.
        QCOMPARE(no->text(), QStringLiteral("3"));
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QVERIFY(env.messages().boxes.isEmpty());
        // The name typed before the refusal was kept through the press of Add and is saved under
        // the new number.
        QCOMPARE(db.scalar("SELECT LOCATIONNAME FROM STOCKLOCATIONS WHERE LOCATIONID = 3").toString(), QStringLiteral("Yard"));

        // Typing a name brings up its number, fixed; Save then renames it.
        name->setFocus();
        name->setEditText("counter");
        // Return in the name box starts the lookup; "counter" finds Counter, whatever the case.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(no->text(), QStringLiteral("2"));
        // With the number fixed, an edited name can only mean a rename of location 2, not a new
        // location.
        QVERIFY(no->isReadOnly());
        name->setEditText("Till Counter");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(db.scalar("SELECT LOCATIONNAME FROM STOCKLOCATIONS WHERE LOCATIONID = 2").toString(), QStringLiteral("Till Counter"));
        name->setFocus();
        name->setEditText("till counter");
        QTest::keyClick(name, Qt::Key_Return);
        // The new name leads to the same number, and location 2 is loaded again for the delete
        // further down.
        QCOMPARE(no->text(), QStringLiteral("2"));
        // Opening the list reads the names again.
        db.execute("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME) VALUES (9, 'Aisle')");
        name->showPopup();
        // Front, Till Counter, Yard, Back Store and the Aisle just added make five; Aisle is first
        // by name although its number is the highest.
        QCOMPARE(name->count(), 5);
        QCOMPARE(name->itemText(0), QStringLiteral("Aisle"));
        name->hidePopup();

        // Queued before the click, because the question is asked and answered while the click is
        // being handled.
        env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Are you sure you want to delete this Location"});
        QVERIFY(!db.exists("SELECT 1 FROM STOCKLOCATIONS WHERE LOCATIONID = 2"));
        QVERIFY(no->text().isEmpty());
        // The list is emptied too, so the deleted name cannot be picked from it.
        QCOMPARE(name->count(), 0);

        // A number typed by hand that is not a number is refused in words,
        // the keys kept in the box with the letter selected.
        env.messages().clear();
        no->setFocus();
        QTest::keyClicks(no, "x");
        name->setFocus();
        QCOMPARE(env.messages().texts(), QStringList{"Location ID must be a whole number"});
        QCOMPARE(env.messages().titles(), QStringList{"Location Error"});
        // The focus is sent back to the number box, so the user cannot go on with a number that is
        // none.
        QCOMPARE(w.focusWidget(), no);
        // Retried, since the selection may be made only after the change of focus has been dealt
        // with.
        QTRY_COMPARE(no->selectedText(), QStringLiteral("x"));
        // Esc does not close this window.
        QTest::keyClick(no, Qt::Key_Escape);
        // The branch window does close on Esc; here the key must leave the window and the refused
        // entry open.
        QVERIFY(w.isVisible());
    }
};

}  // namespace tst_branchlocations

// This main is the one with widgets, which the window tests need. The moc output follows because
// the test class is declared in this source file.
QM_TEST_MAIN(tst_branchlocations::TstBranchLocations)
#include "tst_branchlocations.moc"
