// The window kit after a save, the window staying open for the next
// document: the values every document needs emptied and the keys at the
// first of them; an Enter that reaches a button while the window holds only
// what it put back gives nothing, until the operator types or chooses; a
// save under way (its work on a timer) is not given again, by any way.
#include "core/ui/formwindow.h"
#include "core/ui/nextdocument.h"
#include "core/messages.h"
#include "testmain.h"
#include "testsupport.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <functional>
#include <optional>

namespace tst_nextdocument {

using namespace qm;

// A window that saves and stays open: a list, an amount, a note, Save (F2)
// and Close.
class frmSaving : public ui::FormWindow {
    Q_OBJECT
public:
    int saves = 0, closes = 0;
    ui::PopupComboBox* kind;
    QLineEdit* amount;
    QLineEdit* note;
    std::unique_ptr<ui::CommandRow> commands;
    std::optional<ui::SaveUnderWay> posting;

    frmSaving() : FormWindow(QStringLiteral("frmSaving"), QStringLiteral("Saving"))
    {
        kind = new ui::PopupComboBox(this);
        kind->setObjectName(QStringLiteral("cboKind"));
        kind->addItems({QStringLiteral("Cash"), QStringLiteral("Card")});
        amount = ui::namedEdit(this, QStringLiteral("txtAmount"));
        note = ui::namedEdit(this, QStringLiteral("txtNote"));
        kind->setGeometry(8, 8, 100, 21);
        amount->setGeometry(8, 36, 100, 21);
        note->setGeometry(8, 64, 100, 21);
        commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
            {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
            ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { ++closes; }}),
        });
        commands->place(8, 92, 80, 25, 4);
        ui::tabOrder({kind, amount, note, commands->buttons()[0], commands->buttons()[1]});
    }
    QPushButton* saveButton() const { return commands->button(QStringLiteral("cmdSave")); }
    QPushButton* closeButton() const { return commands->button(QStringLiteral("cmdClose")); }
    // The save asks before it goes on (post what it saved?) instead of
    // starting the next document: each post counted.
    bool asks = false;
    int posts = 0;
    void save()
    {
        ++saves;
        if (asks) {
            if (ui::askToGoOn(this, QStringLiteral("Saved. Post it"), QStringLiteral("Saving"))) ++posts;
            return;
        }
        note->setText(QStringLiteral("kept"));
        ui::nextDocument(kind, {kind, amount});
    }
};

void activate(QWidget& w)
{
    w.resize(200, 130);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

class TstNextDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The values the next document needs are emptied, a list showing no
    // choice, and the keys are at the first of them.
    void theNextDocumentStartsEmptyAtItsFirstBox()
    {
        frmSaving w;
        activate(w);
        w.kind->setCurrentIndex(1);
        w.amount->setFocus();
        test::keysAtTheFocus({"50", "<F2>"});
        QCOMPARE(w.saves, 1);
        QCOMPARE(w.kind->currentIndex(), -1);
        QCOMPARE(w.kind->currentText(), QString());
        QCOMPARE(w.amount->text(), QString());
        QCOMPARE(w.note->text(), QStringLiteral("kept"));
        QCOMPARE(QApplication::focusWidget(), w.kind);
        QVERIFY(ui::holdsOnlyWhatItPutBack(&w));
    }

    // What the window put back carries no Enter on to a command: Enter moves
    // on from box to box as ever, and on a button that takes what the boxes
    // hold it presses nothing; its key, its letter and a click still give
    // it, and a button that abandons still runs.
    void anEnterReachingAButtonGivesNothingUntilSomethingIsTyped_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("saves");
        QTest::newRow("Enter through the boxes to Save") << QStringList{"<Return>", "<Return>", "<Return>", "<Return>", "<Return>"} << 0;
        QTest::newRow("Tab to Save, Enter") << QStringList{"<Tab>", "<Tab>", "<Tab>", "<Return>"} << 0;
        QTest::newRow("the save's key") << QStringList{"<F2>"} << 1;
        QTest::newRow("the save's letter") << QStringList{"<Alt+S>"} << 1;
        QTest::newRow("a code typed, then Enter to Save") << QStringList{"72", "<Return>", "<Return>", "<Return>", "<Return>"} << 1;
        QTest::newRow("a list choice by the keys, then Enter to Save") << QStringList{"<Down>", "<Return>", "<Return>", "<Return>", "<Return>"} << 1;
    }
    void anEnterReachingAButtonGivesNothingUntilSomethingIsTyped()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, saves);
        frmSaving w;
        activate(w);
        w.amount->setFocus();
        test::keysAtTheFocus({"50", "<F2>"});
        QCOMPARE(w.saves, 1);
        w.saves = 0;
        test::keysAtTheFocus(keys);
        QCOMPARE(w.saves, saves);
    }

    // A save's question declined (or its next step failed): the window
    // keeps what it holds, and until the operator types or chooses in it the
    // question a save given again asks has No as its default, by whichever
    // way the save is given (Enter on Save, its key, a click): Enter, Enter
    // changes nothing. A Yes chosen on purpose goes on; once the operator
    // types, Yes is the default again. Its other commands work as ever.
    void aSaveStoppedShortGoesOnOnlyOnPurpose()
    {
        auto messages = std::make_shared<test::ScriptedMessages>();
        setMessageService(messages);
        const auto restore = qScopeGuard([] { setMessageService(nullptr); });
        frmSaving w;
        w.asks = true;
        activate(w);
        w.amount->setFocus();
        messages->answer(MsgAnswer::No);
        test::keysAtTheFocus({"50", "<F2>"});
        QCOMPARE(w.saves, 1);
        QCOMPARE(messages->boxes.last().defaultButton, 0);
        QVERIFY(ui::holdsOnlyWhatItPutBack(&w));
        struct Way {
            const char* name;
            std::function<void()> give;
        };
        const Way ways[] = {
            {"Enter on Save", [&] { w.saveButton()->setFocus(); test::keysAtTheFocus({"<Return>"}); }},
            {"its key", [&] { test::keysAtTheFocus({"<F2>"}); }},
            {"its letter", [&] { test::keysAtTheFocus({"<Alt+S>"}); }},
            {"a click", [&] { QTest::mouseClick(w.saveButton(), Qt::LeftButton); }},
        };
        for (const Way& way : ways) {
            const int before = w.saves;
            messages->answer(MsgAnswer::No);
            way.give();
            QVERIFY2(w.saves == before + 1, way.name);
            QVERIFY2(messages->boxes.last().defaultButton == 1, way.name);
            QCOMPARE(w.posts, 0);
        }
        // Yes chosen on purpose goes on.
        messages->answer(MsgAnswer::Yes);
        test::keysAtTheFocus({"<F2>"});
        QCOMPARE(messages->boxes.last().defaultButton, 1);
        QCOMPARE(w.posts, 1);
        // Something typed: the window is worked as ever, Yes the default.
        w.amount->setFocus();
        messages->answer(MsgAnswer::Yes);
        test::keysAtTheFocus({"6", "<F2>"});
        QCOMPARE(messages->boxes.last().defaultButton, 0);
        QCOMPARE(w.posts, 2);
        QVERIFY(!ui::holdsOnlyWhatItPutBack(&w));
        // A step after the question that failed keeps the window so too.
        ui::keptAfterSave(&w);
        messages->answer(MsgAnswer::No);
        test::keysAtTheFocus({"<F2>"});
        QCOMPARE(messages->boxes.last().defaultButton, 1);
        // After a document the window still gives nothing on Enter.
        ui::nextDocument(w.amount);
        const int saves = w.saves;
        w.saveButton()->setFocus();
        test::keysAtTheFocus({"<Return>"});
        QCOMPARE(w.saves, saves);
    }

    // Typed or chosen in, by the keys or the mouse, the window is worked as
    // ever.
    void aKeyOrAClickInABoxEndsIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a code typed") << "typed";
        QTest::newRow("a click in a box") << "click";
        QTest::newRow("Backspace") << "backspace";
    }
    void aKeyOrAClickInABoxEndsIt()
    {
        QFETCH(QString, how);
        frmSaving w;
        activate(w);
        w.amount->setFocus();
        test::keysAtTheFocus({"50", "<F2>"});
        QVERIFY(ui::holdsOnlyWhatItPutBack(&w));
        // Keys that type nothing leave it so.
        test::keysAtTheFocus({"<Tab>", "<F5>", "<Shift+Tab>"});
        QVERIFY(ui::holdsOnlyWhatItPutBack(&w));
        if (how == "typed") test::keysAtTheFocus({"7"});
        else if (how == "click") QTest::mouseClick(w.note, Qt::LeftButton);
        else test::keysAtTheFocus({"<Backspace>"});
        QVERIFY(!ui::holdsOnlyWhatItPutBack(&w));
        w.saveButton()->setFocus();
        QTest::keyClick(w.saveButton(), Qt::Key_Return);
        QCOMPARE(w.saves, 2);
    }

    void aClickAndAnAbandoningButtonStillRun()
    {
        frmSaving w;
        activate(w);
        w.amount->setFocus();
        test::keysAtTheFocus({"50", "<F2>"});
        w.saves = 0;
        w.closeButton()->setFocus();
        QTest::keyClick(w.closeButton(), Qt::Key_Return);
        QCOMPARE(w.closes, 1);
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        QCOMPARE(w.saves, 1);
    }

    // Before any save the window works as ever: Enter on Save saves.
    void beforeAnySaveEnterOnAButtonPressesIt()
    {
        frmSaving w;
        activate(w);
        QVERIFY(!ui::holdsOnlyWhatItPutBack(&w));
        w.saveButton()->setFocus();
        QTest::keyClick(w.saveButton(), Qt::Key_Return);
        QCOMPARE(w.saves, 1);
    }

    // While a save is under way (its work done later on a timer) no command
    // that takes what the boxes hold is given, by any way; the keys go into
    // the boxes as ever, and a command that abandons runs. Once it is done,
    // the save is given again.
    void aSaveUnderWayIsNotGivenAgain()
    {
        frmSaving w;
        activate(w);
        w.posting.emplace(&w);
        QVERIFY(ui::saveUnderWay(w.amount));
        QCOMPARE(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor, Qt::WaitCursor);
        w.amount->setFocus();
        test::keysAtTheFocus({"72", "<F2>", "<Alt+S>"});
        QCOMPARE(w.amount->text(), QStringLiteral("72"));
        w.saveButton()->setFocus();
        QTest::keyClick(w.saveButton(), Qt::Key_Return);
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        QCOMPARE(w.saves, 0);
        QTest::mouseClick(w.closeButton(), Qt::LeftButton);
        QCOMPARE(w.closes, 1);
        w.posting.reset();
        QVERIFY(!ui::saveUnderWay(&w));
        QVERIFY(!QApplication::overrideCursor());
        QTest::keyClick(w.saveButton(), Qt::Key_F2);
        QCOMPARE(w.saves, 1);
    }
};

}  // namespace tst_nextdocument

QM_TEST_MAIN(tst_nextdocument::TstNextDocument)
#include "tst_nextdocument.moc"
