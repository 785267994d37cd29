// The pricing windows on the offscreen platform: a line handed over, edited
// and saved with F2; a line saved as it holds its prices writes nothing; the second authoriser who may not be the first; a
// selling price below the cost refused when F2 is pressed in its box; the
// pricing structure's question before the markups are reset.
#include "answering.h"
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/windows.h"
#include "pricefixture.h"
#include "stock/ui/frmcostpricechange.h"
#include "stock/ui/frmpricingstructure.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

namespace tst_pricewindows {

using namespace qm;
using namespace qm::stock;
using namespace pricefixture;
using test::control;
using test::typeInto;

struct Env {
    // The program-wide values first: the test's connection is one of them.
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    int authoriser = 0;  // who the authorisation dialog names
    QStringList opened;
    Env()
    {
        Session s;
        s.user.id = 4;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
        seed(db());
        product(db(), 10, QStringLiteral("6001"));
        line(db(), 10, 1, "6", "10", "23");
        test::setAnsweringOpener([this](const QString& name, WindowMode) {
            opened << name;
            if (name == "frmAuthorise") test::answerAuthorisation(authoriser, authoriser != 0);
        });
    }
    ~Env()
    {
        setWindowOpener(nullptr);
        endSession();
    }
    Money cost() { return Money::fromVariant(db().scalar("SELECT COSTPRICE FROM STOCKMAST")); }
    int history() { return db().scalar("SELECT COUNT(*) FROM PRICEHISTORY").toInt(); }
};

QLineEdit* box(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

class TstPriceWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handedOverLineSavedWithF2()
    {
        Env e;
        frmCostPriceChange w;
        w.takeInput({catalogue::StockLineKey{10, Quantity(1), 1}, 0});
        activate(w);
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Product 10"));
        QCOMPARE(box(w, "txtTaxCode")->text(), QStringLiteral("15"));
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("10.00"));
        // A higher cost that leaves the markup short raises the prices when
        // F2 is pressed in its box: 12 × 1.25 = 15.00 before tax, 17.25 with
        // it. The raised price is shown first, the save stopping on it with
        // a word; the next F2 saves it as seen.
        typeInto(box(w, "TxtCost"), "12");
        box(w, "TxtPriceB4Tax")->setText("14");
        QTest::keyClick(box(w, "TxtCost"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(),
                 QStringList{"The selling price was raised to keep the mark-up over the new cost. Check it and save again."});
        QCOMPARE(e.history(), 0);
        QCOMPARE(box(w, "TxtSelling")->text(), QStringLiteral("17.25"));
        QCOMPARE(QApplication::focusWidget(), box(w, "TxtSelling"));
        e.env.messages().clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Price Changed Successfully"});
        QCOMPARE(e.cost(), Money(12));
        QVERIFY(w.result());
        QCOMPARE(w.result()->toString(2), QStringLiteral("17.25"));
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT PRICEB4TAX FROM STOCKMAST")), Money(15));
        QCOMPARE(box(w, "txtProductCode")->text(), QString());
        // Nobody was asked: both authorisers are 0.
        QCOMPARE(e.db().scalar("SELECT AUTHORIZEDBY + AUTHORIZERTWO FROM PRICEHISTORY").toInt(), 0);
    }

    void barcodeTypedFindsTheLine()
    {
        Env e;
        frmCostPriceChange w;
        activate(w);
        typeInto(box(w, "txtProductCode"), "6001");
        QTest::keyClick(box(w, "txtProductCode"), Qt::Key_Tab);
        QCOMPARE(box(w, "txtProductCode")->text(), QStringLiteral("10"));
        QCOMPARE(box(w, "TxtSelling")->text(), QStringLiteral("23.00"));
        typeInto(box(w, "txtProductCode"), "77");
        QTest::keyClick(box(w, "txtProductCode"), Qt::Key_Tab);
        QCOMPARE(e.env.messages().texts(), QStringList{"Product not found"});
        QCOMPARE(box(w, "txtProduct")->text(), QString());
    }

    // A line looked up and saved at once, its prices as the line holds
    // them (a code, Enter and F2 typed after a save), writes no history row
    // and changes nothing, and the window starts again at the code; a price
    // typed anew is saved.
    void aLineSavedAsItHoldsItsPricesWritesNothing()
    {
        Env e;
        frmCostPriceChange w;
        activate(w);
        box(w, "txtProductCode")->setFocus();
        test::keysAtTheFocus({"10", "<Return>", "<F2>"});
        QCOMPARE(e.env.messages().texts(), QStringList{"The prices are as the line holds them. Nothing was changed."});
        QCOMPARE(e.history(), 0);
        QCOMPARE(e.cost(), Money(10));
        // The window starts again at the code: what is typed next is no price.
        QCOMPARE(box(w, "txtProductCode")->text(), QString());
        QCOMPARE(box(w, "TxtSelling")->text(), QString());
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProductCode"));
        e.env.messages().clear();
        test::keysAtTheFocus({"10", "<Return>"});
        typeInto(box(w, "TxtSelling"), "24");
        QTest::keyClick(box(w, "TxtSelling"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Price Changed Successfully"});
        QCOMPARE(e.history(), 1);
    }

    void secondAuthoriserMayNotBeTheFirst()
    {
        Env e;
        e.db().execute("UPDATE SETUP SET AUTHORIZEDBYTWO = 1");
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        frmCostPriceChange w;
        w.takeInput({catalogue::StockLineKey{10, Quantity(1), 1}, 7});
        activate(w);
        QCOMPARE(box(w, "txtAuthorizedBy")->text(), QStringLiteral("7"));
        typeInto(box(w, "TxtSelling"), "30");
        e.authoriser = 7;
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"First Authorizer cannot not be the same as second authorizer"});
        QCOMPARE(e.history(), 0);
        e.env.messages().clear();
        e.authoriser = 8;
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Price Changed Successfully"});
        const auto h = e.db().firstRow("SELECT AUTHORIZEDBY, AUTHORIZERTWO FROM PRICEHISTORY");
        QCOMPARE(h->value(0).toInt(), 7);
        QCOMPARE(h->value(1).toInt(), 8);
    }

    void sellingBelowCostRefusedOnF2()
    {
        Env e;
        frmCostPriceChange w;
        w.takeInput({catalogue::StockLineKey{10, Quantity(1), 1}, 0});
        activate(w);
        box(w, "TxtSelling")->setFocus();
        typeInto(box(w, "TxtSelling"), "9");
        QTest::keyClick(box(w, "TxtSelling"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Selling price cannot be lower than cost price"});
        QCOMPARE(e.history(), 0);
        QCOMPARE(box(w, "TxtSelling")->text(), QStringLiteral("23"));
    }

    void pricingStructureAsksBeforeTheMarkups()
    {
        Env e;
        frmPricingStructure w;
        activate(w);
        auto* all = control<QCheckBox>(w, "chkUpdateAll");
        e.env.messages().answer(MsgAnswer::No);
        QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
        QVERIFY(!all->isChecked());
        QCOMPARE(e.env.messages().titles(), QStringList{"Price Structure setup"});
    }
};

}  // namespace tst_pricewindows

QM_TEST_MAIN(tst_pricewindows::TstPriceWindows)
#include "tst_pricewindows.moc"
