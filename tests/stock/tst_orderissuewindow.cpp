// The fulfilment window on the offscreen platform: opened from the order
// control by a double-click with the chosen order, its lines a second after
// it opens, a line taken and its quantity typed with the keyboard alone (a
// figure above what is outstanding lowered, letters replaced), the question
// before the save, the rows written, one save per opening and the note two
// seconds later; an issue another workstation overtook; Close before the note.
#include "core/globals.h"
#include "core/session.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "orderissuefixture.h"
#include "platform/reporttemplate.h"
#include "stock/ui/frmmnuorderfullfillment.h"
#include "stock/ui/frmmnuordermain.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace tst_orderissuewindow {

using namespace qm;
using namespace qm::stock;
using namespace orderissuefixture;
using test::control;
using test::typeInto;

struct Printed {
    QStringList pages;
    Printed()
    {
        ReportTemplate::setPrintHandler([this](const QString& title, const QString& html) { pages << title + "|" + html; });
    }
    ~Printed() { ReportTemplate::setPrintHandler({}); }
};

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules(), ordersSeed()};
    ScopedClock clock{QDateTime(kToday, QTime(15, 0))};
    DbConnection& db() { return env.db(); }
    Env()
    {
        Session s;
        s.user.id = kUser;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
    }
    ~Env() { endSession(); }
};

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

QLineEdit* box(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

// The window as the order control hands it the order, its lines listed.
void openOn(frmMnuOrderFullFillMent& w, qint32 orderNo)
{
    w.takeInput(MnuOrderOpening{orderNo});
    activate(w);
    QVERIFY(w.refreshTimer().isActive());
    QCOMPARE(w.refreshTimer().interval(), 1000);
    QCOMPARE(w.lines().rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(w.lines().rowCount() > 0, 5000);
}

// Enter on the current row, Enter past the date, the quantity, Enter.
void enterQuantity(frmMnuOrderFullFillMent& w, const QString& typed)
{
    QCOMPARE(QApplication::focusWidget(), control<QTableView>(w, "dgOrderLines"));
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), control<QDateEdit>(w, "dtpIssueDate"));
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box(w, "txtQtyIssued"));
    typeInto(box(w, "txtQtyIssued"), typed);
    key(Qt::Key_Return);
}

class TstOrderIssueWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void issueWithTheKeyboard()
    {
        Env e;
        Printed printed;
        frmMnuOrderFullFillMent w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Order Fullfilment"));
        openOn(w, kTwoLines);
        const OrderIssueLineModel& lines = w.lines();
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(lines.index(0, 0).data().toString(), QStringLiteral("57"));
        QCOMPARE(lines.index(0, 1).data().toString(), QStringLiteral("Aqueous Cream"));
        QCOMPARE(lines.index(0, 4).data().toString(), QStringLiteral("4"));
        QCOMPARE(lines.index(0, 6).data().toString(), QStringLiteral("4"));
        QCOMPARE(lines.index(1, 4).data().toString(), QStringLiteral("24"));
        auto* grid = control<QTableView>(w, "dgOrderLines");
        QVERIFY(grid->isColumnHidden(2));
        QVERIFY(grid->isColumnHidden(3));
        QCOMPARE(grid->currentIndex().row(), 0);

        // The first line taken: the entry row holds it, "Order Qty" only shows.
        QCOMPARE(QApplication::focusWidget(), grid);
        key(Qt::Key_Return);
        QCOMPARE(w.editRow(), 0);
        QCOMPARE(box(w, "txtOrderNo")->text(), QStringLiteral("57"));
        QVERIFY(!box(w, "txtOrderNo")->isEnabled());
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Aqueous Cream"));
        QCOMPARE(box(w, "txtOrderQty")->text(), QStringLiteral("4"));
        QVERIFY(box(w, "txtOrderQty")->isReadOnly());
        QCOMPARE(box(w, "txtProductCode")->text(), QString::number(kCream));
        QCOMPARE(box(w, "txtQtyIssued")->text(), QStringLiteral("4"));
        // Nine asked of four: four go; the next line is current.
        key(Qt::Key_Return);
        typeInto(box(w, "txtQtyIssued"), "9");
        key(Qt::Key_Return);
        QCOMPARE(lines.index(0, 6).data().toString(), QStringLiteral("4"));
        QVERIFY(box(w, "txtProduct")->text().isEmpty());
        QCOMPARE(grid->currentIndex().row(), 1);
        // Letters: the figure the box had stays.
        enterQuantity(w, "ten");
        QCOMPARE(lines.index(1, 6).data().toString(), QStringLiteral("24"));
        // After the last line the focus is on Save.
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(w, "cmdSave"));
        grid->setFocus();
        grid->setCurrentIndex(lines.index(1, 0));
        enterQuantity(w, "10");
        QCOMPARE(lines.index(1, 6).data().toString(), QStringLiteral("10"));
        QVERIFY(e.env.messages().boxes.isEmpty());

        // No to the question: nothing written.
        e.env.messages().answer(MsgAnswer::No);
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Are you sure you want to close this invoice"});
        QCOMPARE(e.env.messages().boxes[0].icon, MsgIcon::Question);
        QCOMPARE(e.env.messages().boxes[0].buttons, MsgButtons::YesNo);
        QCOMPARE(e.env.messages().boxes[0].defaultButton, 1);
        QCOMPARE(e.env.messages().boxes[0].title, QString());
        QVERIFY(issueRowsOf(e.db(), kTwoLines).isEmpty());

        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Are you sure you want to close this invoice", "Order Issued Successfully"}));
        QCOMPARE(e.env.messages().boxes[1].title, QStringLiteral("Order Processing"));
        QCOMPARE(e.env.messages().boxes[1].icon, MsgIcon::Information);
        QCOMPARE(issueRowsOf(e.db(), kTwoLines), (QStringList{"301:1:4", "301:2:10"}));
        QCOMPARE(givenOf(e.db(), kTwoLines), (QStringList{"4", "10"}));
        QVERIFY(isMnuOrderOpen(e.db(), kTwoLines));
        QCOMPARE(w.issueId(), std::optional<qint32>(kFirstIssue));
        // One save per opening.
        QVERIFY(!control<QPushButton>(w, "cmdSave")->isEnabled());
        QVERIFY(!grid->isEnabled());
        e.env.messages().clear();
        key(Qt::Key_F2);
        QVERIFY(e.env.messages().boxes.isEmpty());
        // The note two seconds later, once.
        QVERIFY(w.printTimer().isActive());
        QCOMPARE(w.printTimer().interval(), 2000);
        QVERIFY(printed.pages.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!w.printTimer().isActive(), 5000);
        QCOMPARE(printed.pages.size(), 1);
        QVERIFY(printed.pages[0].startsWith("Collection Note|"));
        QVERIFY(printed.pages[0].contains("Issue No: 301"));
        QVERIFY(printed.pages[0].contains("Vitamin C Tablets"));
        w.close();
    }

    // F2 pressed in the issued quantity leaves the box first, as a click on
    // Save does: the figure typed is taken into its line, and the issue
    // carries it.
    void saveFromTheQuantityBoxTakesTheFigureTyped()
    {
        Env e;
        Printed printed;
        frmMnuOrderFullFillMent w;
        openOn(w, kTwoLines);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtQtyIssued"));
        typeInto(box(w, "txtQtyIssued"), "3");
        e.env.messages().answer(MsgAnswer::Yes);
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Are you sure you want to close this invoice", "Order Issued Successfully"}));
        QCOMPARE(issueRowsOf(e.db(), kTwoLines), (QStringList{"301:1:3", "301:2:24"}));
        QTRY_VERIFY_WITH_TIMEOUT(!w.printTimer().isActive(), 5000);
        w.close();
    }

    void fromTheOrderControlToTheClosing()
    {
        Env e;
        Printed printed;
        WindowRegistry::instance().unload(kMnuOrderFullFillMent.name());
        WindowRegistry::instance().registerWindow(kMnuOrderFullFillMent, [] { return new frmMnuOrderFullFillMent; });
        frmMNUOrderMain list;
        activate(list);
        QCOMPARE(list.orders().rowCount(), 2);
        // The lower order chosen; the fulfilment is handed it, issues all of
        // it and is closed before its note prints.
        auto* grid = control<QTableView>(list, "dgOrders");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
        QCOMPARE(list.chosenOrder(), std::optional<qint32>(kTwoLines));
        qint32 handed = 0;
        int listed = 0;
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<frmMnuOrderFullFillMent*>(WindowRegistry::instance().loaded(kMnuOrderFullFillMent.name()));
            QVERIFY(w);
            handed = w->orderNo();
            QTRY_VERIFY_WITH_TIMEOUT(w->lines().rowCount() > 0, 5000);
            listed = w->lines().rowCount();
            e.env.messages().answer(MsgAnswer::Yes);
            w->save();
            w->close();
        });
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
        QCOMPARE(handed, kTwoLines);
        QCOMPARE(listed, 2);
        QCOMPARE(givenOf(e.db(), kTwoLines), (QStringList{"4", "24"}));
        QCOMPARE(closingRows(e.db(), kTwoLines), 1);
        // The list is built again without the closed order.
        QCOMPARE(list.orders().rowCount(), 1);
        QCOMPARE(list.chosenOrder(), std::optional<qint32>(kWithGone));
        // Closed within two seconds of the save: no note.
        QTest::qWait(2500);
        QVERIFY(printed.pages.isEmpty());
        WindowRegistry::instance().unload(kMnuOrderFullFillMent.name());
    }

    void overtakenByAnotherWorkstation()
    {
        Env e;
        frmMnuOrderFullFillMent w;
        openOn(w, kWithGone);
        QCOMPARE(w.lines().rowCount(), 2);
        // Another workstation hands over two of the three creams meanwhile.
        QVERIFY(std::holds_alternative<OrderIssued>(IssueOrder(e.db(), issueOf(e.db(), kWithGone, {"2", "0"}))));
        e.env.messages().answer(MsgAnswer::Yes);
        w.save();
        QCOMPARE(e.env.messages().texts(), (QStringList{"Are you sure you want to close this invoice", "This order was changed by another workstation"}));
        QCOMPARE(e.env.messages().titles()[1], QStringLiteral("Order Fullfilment"));
        QCOMPARE(givenOf(e.db(), kWithGone), (QStringList{"2", "0", "0"}));
        QCOMPARE(issueRowsOf(e.db(), kWithGone), QStringList{"301:1:2"});
        QCOMPARE(Counters::peek(e.db(), "NEXT_ORDERISSUEID"), qint64(kFirstIssue + 1));
        // The list shows what is left, and the save is still there.
        QCOMPARE(w.lines().index(0, 4).data().toString(), QStringLiteral("1"));
        QVERIFY(control<QPushButton>(w, "cmdSave")->isEnabled());
        QVERIFY(!w.issueId());
        w.close();
    }
};

}  // namespace tst_orderissuewindow

QM_TEST_MAIN(tst_orderissuewindow::TstOrderIssueWindow)
#include "tst_orderissuewindow.moc"
