// The tendering's windows on the offscreen platform: the tender reference
// prompt (trimming, the refusal of a blank reference by Enter and by the
// close box, the 50-character limit), the price preview opened by F4 and
// re-rated by Enter, and the sale screen's tender row (the tender applied on
// leaving the list, the change worked out on leaving the amount).
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "fixture.h"
#include "modalsteps.h"
#include "sale/ui/frmdiscount.h"
#include "sale/ui/frmreqty.h"
#include "sale/ui/frmsales.h"
#include "sale/ui/frmsalespricepreview.h"
#include "sale/ui/frmsalestenderref.h"
#include "sale/ui/frmsalestenders.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QScrollBar>
#include <QtTest>

namespace tst_tenderwindows {

using namespace qm;
using namespace qm::pos;
using qm::test::child;
using qm::test::inNextModal;
using qm::test::SalesFixture;
using qm::test::shopLine;

struct WindowsFixture : SalesFixture {
    WindowsFixture()
    {
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmSales", [] { return new frmSales; });
        r.registerWindow("frmReQTY", [] { return new frmReQTY; });
        r.registerWindow("frmDiscount", [] { return new frmDiscount; });
        r.registerWindow(kTenderRef, [] { return new frmSalesTenderRef; });
        r.registerWindow(kPricePreview, [] { return new frmSalesPricePreview; });
        r.registerWindow(kSplitTenders, [] { return new frmSalesTenders; });
        r.installAsOpener();
        tenderingServices() = TenderingServices{};
        tenderingServices().askTenderRef = &frmSalesTenderRef::ask;
    }
    ~WindowsFixture()
    {
        setWindowOpener(nullptr);
        WindowRegistry::instance().unloadAll();
        tenderingServices() = TenderingServices{};
    }
    frmSales* openSales()
    {
        auto* sales = WindowRegistry::instance().window<frmSales>("frmSales");
        sales->show();
        sales->activateWindow();
        if (!QTest::qWaitForWindowExposed(sales)) return nullptr;
        return sales;
    }
};

class TstTenderWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tenderReference()
    {
        WindowsFixture f;
        // Spaces around the reference go; Enter closes.
        inNextModal([](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Tender Reference"));
            QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral(" Reference"));
            auto* box = child<QLineEdit>(w, "txtReference");
            QVERIFY(box->text().isEmpty());
            QTest::keyClicks(box, "  REF 42  ");
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(frmSalesTenderRef::ask(QString()), std::optional<QString>(QStringLiteral("REF 42")));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(f.env.messages().boxes.isEmpty());

        // A blank reference is refused by Enter and by the close box; the
        // Enter on blank has stored an empty reference, which the close box
        // with a reference typed then hands back.
        inNextModal([&f](QWidget* w) {
            auto* box = child<QLineEdit>(w, "txtReference");
            QTest::keyClicks(box, "   ");
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(f.env.messages().texts(), QStringList{"This tender need reference info. Please capture it"});
            QCOMPARE(f.env.messages().titles(), QStringList{"Tendering Error"});
            QCOMPARE(f.env.messages().boxes.last().icon, MsgIcon::Warning);
            QVERIFY(w->isVisible());
            w->close();
            QCOMPARE(f.env.messages().boxes.size(), 2);
            QVERIFY(w->isVisible());
            QTest::keyClicks(box, "x");
            w->close();
        });
        QCOMPARE(frmSalesTenderRef::ask(QString()), std::optional<QString>(QString()));

        // The close box with a reference and no Enter stores nothing; the
        // prompt opens with the text given, wholly selected, and takes at
        // most 50 characters.
        f.env.messages().clear();
        inNextModal([](QWidget* w) {
            auto* box = child<QLineEdit>(w, "txtReference");
            QCOMPARE(box->text(), QStringLiteral("OLD"));
            QCOMPARE(box->selectedText(), QStringLiteral("OLD"));
            QTest::keyClicks(box, QString(60, 'A'));
            QCOMPARE(box->text(), QString(50, 'A'));
            w->close();
        });
        QCOMPARE(frmSalesTenderRef::ask(QStringLiteral("OLD")), std::nullopt);
        QVERIFY(f.env.messages().boxes.isEmpty());
    }

    void pricePreview()
    {
        WindowsFixture f;
        f.env.db().execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 13.5 WHERE TENDERTYPE = 'US Dollar'");
        f.env.db().execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 2 WHERE MODULE = 'POS' AND TENDERTYPE <> 'US Dollar'");
        frmSales* sales = f.openSales();
        QVERIFY(sales);
        sales->addLine(shopLine("100", "20.00", "1"));
        sales->addLine(shopLine("200", "1234.50", "2"));
        const QString first = sales->state().tenders.first();

        // F4 shows the preview application-modal and waits until it closes:
        // the checks run inside it.
        bool checked = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            auto closeAnyway = qScopeGuard([w] { if (w->isVisible()) w->close(); });
            QCOMPARE(w->windowTitle(), QStringLiteral("Rated Price Preview"));
            auto* grid = child<QTableWidget>(w, "dgProducts");
            auto* combo = child<QComboBox>(w, "cmbTType");
            auto* rate = child<QLineEdit>(w, "txtExchangeRate");
            auto* total = child<QLineEdit>(w, "txtTotal");
            // The opening: the first tender's rate, the rate box empty, the
            // tender's name selected in the list with the keys.
            QCOMPARE(combo->currentText(), first);
            QTRY_COMPARE(QApplication::focusWidget(), combo);
            QCOMPARE(combo->lineEdit()->selectedText(), first);
            QCOMPARE(combo->count(), sales->state().tenders.size());
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("Item 200"));
            QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("2"));
            QCOMPARE(grid->item(1, 4)->text(), QStringLiteral("2,469.00"));
            QCOMPARE(grid->item(1, 5)->text(), QStringLiteral("4,938.00"));
            QCOMPARE(total->text(), QStringLiteral("4,978.00"));
            QVERIFY(rate->text().isEmpty());
            QVERIFY(grid->item(1, 5)->textAlignment() & Qt::AlignRight);

            // Another tender, typed at once in any case over the one shown.
            QTest::keyClicks(combo, "us dollar");
            QCOMPARE(combo->currentText().toLower(), QStringLiteral("us dollar"));
            QTest::keyClick(combo, Qt::Key_Return);
            QCOMPARE(rate->text(), QStringLiteral("13.5"));
            QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("270.00"));
            QCOMPARE(grid->item(1, 5)->text(), QStringLiteral("33,331.50"));
            QCOMPARE(total->text(), QStringLiteral("33,601.50"));
            QCOMPARE(static_cast<frmSalesPricePreview*>(w)->TenderExchange(), *Rate::parse("13.5"));
            QVERIFY(f.env.messages().boxes.isEmpty());

            // A name no tender has is said so; the lines keep the rate they
            // were shown at (not the base prices as if they were that
            // tender's) and the name is selected to type again.
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo, "US%");
            QTest::keyClick(combo, Qt::Key_Return);
            QCOMPARE(f.env.messages().texts(), QStringList{"Tender Type Not Found"});
            QCOMPARE(f.env.messages().titles(), QStringList{"Sales Error"});
            QCOMPARE(rate->text(), QStringLiteral("13.5"));
            QCOMPARE(grid->item(1, 5)->text(), QStringLiteral("33,331.50"));
            QCOMPARE(total->text(), QStringLiteral("33,601.50"));
            QCOMPARE(static_cast<frmSalesPricePreview*>(w)->TenderExchange(), *Rate::parse("13.5"));
            QTRY_COMPARE(combo->lineEdit()->selectedText(), QStringLiteral("US%"));
            f.env.messages().clear();
            checked = true;
            QTest::keyClick(combo, Qt::Key_Escape);
        });
        QTest::keyClick(sales->findChild<QLineEdit*>("txtCode"), Qt::Key_F4);
        QVERIFY(checked);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!WindowRegistry::instance().loaded("frmSalesPricePreview"));
        // The sale is as it was.
        QCOMPARE(sales->state().totals.sum, *Money::parse("2489"));
        QVERIFY(f.env.messages().boxes.isEmpty());
    }

    void tenderRow()
    {
        WindowsFixture f;
        f.env.db().execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 2 WHERE TENDERTYPE = 'US Dollar'");
        f.env.db().execute("UPDATE SETUP SET AUTOFILLAMOUNTTENDERED = 1");
        frmSales* sales = f.openSales();
        QVERIFY(sales);
        sales->addLine(shopLine("100", "10.00"));
        sales->state().tenderedEnabled = true;
        sales->refresh();
        auto* combo = sales->findChild<QComboBox*>("cmbTType");
        auto* tendered = sales->findChild<QLineEdit*>("txtTendered");

        // The Tender button puts the focus in the list; choosing a tender
        // and leaving the list applies it.
        QTest::mouseClick(sales->findChild<QPushButton*>("cmdTenderedType"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), combo);
        const int dollar = sales->state().tenders.indexOf("US Dollar");
        while (combo->currentIndex() < dollar) QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > dollar) QTest::keyClick(combo, Qt::Key_Up);
        QTest::keyClick(combo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tendered);
        QCOMPARE(tendered->text(), QStringLiteral("20.00"));
        QCOMPARE(tendered->selectedText(), QStringLiteral("20.00"));
        QCOMPARE(sales->state().tenderTranType, 3);
        QCOMPARE(sales->state().tenderExchange, QStringLiteral("2"));

        // Typing over the amount and leaving it: change in both currencies.
        QTest::keyClicks(tendered, "50");
        QVERIFY(sales->state().tenderedTyped);
        QTest::keyClick(tendered, Qt::Key_Tab);
        QCOMPARE(sales->findChild<QLineEdit*>("txtChange")->text(), QStringLiteral("15.00"));
        QVERIFY(sales->findChild<QLineEdit*>("txtChange")->isVisible());
        QCOMPARE(sales->findChild<QLabel*>("lblOtherChange")->text(), QStringLiteral("US Dollar : 30.00"));
        QCOMPARE(tendered->text(), QStringLiteral("50.00"));

        // A negative amount is refused on leaving the box.
        tendered->setFocus();
        tendered->selectAll();
        QTest::keyClicks(tendered, "-50");
        QTest::keyClick(tendered, Qt::Key_Tab);
        QCOMPARE(f.env.messages().texts(), QStringList{"Amount tendered must be above zero"});
        QCOMPARE(tendered->text(), QStringLiteral("0.00"));

        // Back in the list: the other change goes.
        combo->setFocus(Qt::TabFocusReason);
        QVERIFY(sales->findChild<QLabel*>("lblOtherChange")->text().isEmpty());
    }

    // An amount short of the sale opens the split tenders; OK hands the sale
    // each tender by its id, and the amount tendered becomes the total.
    void shortAmountOpensTheSplit()
    {
        WindowsFixture f;
        f.env.db().execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 2 WHERE TENDERTYPE = 'US Dollar'");
        frmSales* sales = f.openSales();
        QVERIFY(sales);
        sales->addLine(shopLine("100", "10.00"));
        sales->state().tenderedEnabled = true;
        sales->state().tenderIndex = sales->state().tenders.indexOf("Cash");
        sales->refresh();
        QCOMPARE(sales->SelectTenderType(), TenderChoice::Applied);
        auto* tendered = sales->findChild<QLineEdit*>("txtTendered");
        tendered->setFocus();
        tendered->selectAll();
        QTest::keyClicks(tendered, "4");
        inNextModal([](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("frmSalesTenders"));
            QApplication::setActiveWindow(w);
            auto* grid = child<QTableWidget>(w, "dgBanking");
            // Every column shows, with no scroll bar across.
            QVERIFY(!grid->horizontalScrollBar()->isVisible());
            for (int c = 0; c < grid->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    QVERIFY2(grid->columnViewportPosition(c) + grid->columnWidth(c) <= grid->viewport()->width(), qPrintable(QStringLiteral("%1: %2+%3 > %4 (grid %5)").arg(c).arg(grid->columnViewportPosition(c)).arg(grid->columnWidth(c)).arg(grid->viewport()->width()).arg(grid->width())));
            int dollar = -1;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 2)->text() == QLatin1String("US Dollar")) dollar = r;
            grid->setFocus();
            grid->setCurrentCell(dollar, 2);
            QTest::keyClick(grid, Qt::Key_Return);
            QCOMPARE(child<QLineEdit>(w, "txtTenderAmount")->text(), QStringLiteral("12.00"));
            child<QPushButton>(w, "cmdOK")->setFocus();
            QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        });
        QTest::keyClick(tendered, Qt::Key_Tab);
        const SaleState& s = sales->state();
        QCOMPARE(s.splitTenders.size(), 2);
        QStringList ids;
        for (const SplitTender& t : s.splitTenders) ids << QStringLiteral("%1=%2").arg(t.tender).arg(t.tenderId);
        const int cash = s.tenderIds.at(s.tenders.indexOf("Cash"));
        const int dollar = s.tenderIds.at(s.tenders.indexOf("US Dollar"));
        QCOMPARE(ids, (QStringList{QStringLiteral("Cash=%1").arg(cash), QStringLiteral("US Dollar=%1").arg(dollar)}));
        QCOMPARE(tendered->text(), QStringLiteral("10.00"));
        QCOMPARE(s.tenderExchange, QStringLiteral("1"));
    }
};

}  // namespace tst_tenderwindows

QM_TEST_MAIN(tst_tenderwindows::TstTenderWindows)
#include "tst_tenderwindows.moc"
