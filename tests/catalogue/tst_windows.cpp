// The catalogue's windows driven through their widgets on the offscreen
// platform: a product added, saved and loaded again by code and bar code;
// a department found and saved; the stock view's list, history and preview;
// the batch expiry typed by keys.
#include "catalogue/chosensupplier.h"
#include "catalogue/departments.h"
#include "catalogue/ui/frmdepartments.h"
#include "catalogue/ui/frmproducts.h"
#include "catalogue/ui/frmstockview.h"
#include "core/branchsettings.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/ui/legend.h"
#include "columnscheck.h"
#include "fixture.h"
#include "platform/reporttemplate.h"
#include "testmain.h"
#include "windowtest.h"
#include "workarea.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTableView>
#include <QtTest>

namespace tst_windows {

using namespace qm;
using namespace qm::catalogue;

template <class T = QLineEdit>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Gives a control the focus and types into it, replacing its text.
void typeInto(QWidget* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->clear();
    if (auto* c = qobject_cast<QComboBox*>(field); c && c->isEditable()) c->lineEdit()->clear();
    QTest::keyClicks(field, text);
}

// Stands in for the supplier pick list (it lives with the suppliers): hands
// back supplier 3 for the text it was given, and records that text.
class FakeSupplierPick : public ui::FormWindow, public ui::ResultOf<ChosenSupplier>, public ui::InputOf<SupplierSearch> {
public:
    FakeSupplierPick() : FormWindow(QStringLiteral("frmSupplierNames"), QString()) {}
    void takeInput(const SupplierSearch& s) override { given = s.namePrefix; }
    static inline QString given;

protected:
    void showEvent(QShowEvent* e) override
    {
        FormWindow::showEvent(e);
        setResult({3, QStringLiteral("Acme Wholesale")});
        QTimer::singleShot(0, this, [this] { close(); });
    }
};

class TstWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { test::resetTestSession(); }

    void productAddSaveReload()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        db.execute("UPDATE CONTROLS SET NEXTPRODUCTNO = 700, DEFAULTMARKUP_POS = 20, ROUNDOFFACTOR = 0.05");
        db.execute("UPDATE SETUP SET PROFESSIONALCODE = 'qel2871'");
        test::editSession([&](Session& edited) { edited.user.id = 4; });
        WindowRegistry::instance().registerWindow(QStringLiteral("frmSupplierNames"), [] { return new FakeSupplierPick; });

        frmProducts w;
        activate(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Products"));
        QVERIFY(!w.compactLayout());  // the site code in any letter case keeps the full layout
        QCOMPARE(branchSettings(db).roundOffFactor, *Money::parse("0.05"));
        QCOMPARE(child(w, "txtMarkUp")->text(), QStringLiteral("20"));
        QCOMPARE(child(w, "txtVatCode")->text(), QStringLiteral("15"));
        QCOMPARE(child<QComboBox>(w, "cboDeptName")->count(), 2);  // not the dispensary's department

        QTest::mouseClick(child<QPushButton>(w, "cmdAdd"), Qt::LeftButton);
        QCOMPARE(child(w, "TxtProductCode")->text(), QStringLiteral("700"));
        QVERIFY(child(w, "TxtProductCode")->isReadOnly());
        QVERIFY(!child<QPushButton>(w, "cmdAdd")->isEnabled());
        QCOMPARE(db.scalar("SELECT NEXTPRODUCTNO FROM CONTROLS").toInt(), 701);
        QTest::keyClick(&w, Qt::Key_F4);  // no second number
        QCOMPARE(db.scalar("SELECT NEXTPRODUCTNO FROM CONTROLS").toInt(), 701);

        typeInto(child(w, "txtProduct"), "Bath Soap");
        typeInto(child(w, "txtBarCode"), "6001112223334");
        typeInto(child(w, "txtSupplier"), "Acme");
        auto* dept = child<QComboBox>(w, "cboDeptName");
        dept->setFocus(Qt::TabFocusReason);  // leaving the supplier opens the pick list
        // The offscreen platform does not give the window back its activation
        // when a modal list closes, as a desktop does.
        activate(w);
        dept->setCurrentIndex(dept->findText("Toiletries"));
        typeInto(child<QComboBox>(w, "cboBinLocation"), "Aisle 4");
        typeInto(child(w, "txtReorderLevel"), "3");
        typeInto(child(w, "txtReorderQty"), "6");
        typeInto(child(w, "txtCost"), "10");
        child(w, "txtSelling")->setFocus(Qt::TabFocusReason);  // leaving the cost runs the cost step
        QCOMPARE(FakeSupplierPick::given, QStringLiteral("Acme"));
        QCOMPARE(child(w, "txtSuppCode")->text(), QStringLiteral("3"));
        QCOMPARE(child(w, "txtSupplier")->text(), QStringLiteral("Acme Wholesale"));
        QCOMPARE(child(w, "txtBinLocationId")->text(), QStringLiteral("4"));
        QCOMPARE(w.chosenDepartment(), 5);
        QCOMPARE(child(w, "txtCost")->text(), QStringLiteral("10.00"));
        QCOMPARE(child(w, "txtPriceB4Tax")->text(), QStringLiteral("12.00"));
        QCOMPARE(child(w, "txtSelling")->text(), QStringLiteral("13.80"));
        typeInto(child(w, "txtBatchNo"), "LOT9");
        QVERIFY(env.messages().boxes.isEmpty());

        // A reorder level of 1 or less is refused and the focus goes back to it.
        typeInto(child(w, "txtReorderLevel"), "1");
        QTest::mouseClick(child<QPushButton>(w, "cmdUpdate"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Enter a valid Reorder Level"});
        QCOMPARE(QApplication::focusWidget(), child(w, "txtReorderLevel"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCTCODE = 700").toInt(), 0);
        env.messages().clear();
        typeInto(child(w, "txtReorderLevel"), "3");

        QTest::mouseClick(child<QPushButton>(w, "cmdUpdate"), Qt::LeftButton);
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        QCOMPARE(child(w, "TxtProductCode")->text(), QString());
        QVERIFY(child<QPushButton>(w, "cmdAdd")->isEnabled());
        QCOMPARE(child(w, "txtBinLocationId")->text(), QStringLiteral("4"));  // the bin stays for the next product
        QCOMPARE(db.scalar("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = 700").toString(), QStringLiteral("Bath Soap"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = 700").toInt(), 1);

        // Loaded again by its code, then by its bar code.
        typeInto(child(w, "TxtProductCode"), "700");
        child(w, "txtProduct")->setFocus(Qt::TabFocusReason);
        QCOMPARE(child(w, "txtProduct")->text(), QStringLiteral("Bath Soap"));
        QCOMPARE(child(w, "txtSupplier")->text(), QStringLiteral("Acme Wholesale"));
        QCOMPARE(child<QComboBox>(w, "cboDeptName")->currentText(), QStringLiteral("Toiletries"));
        QCOMPARE(child(w, "txtCost")->text(), QStringLiteral("10.00"));
        QCOMPARE(child(w, "txtSelling")->text(), QStringLiteral("13.80"));
        QCOMPARE(child(w, "txtPackSize")->text(), QStringLiteral("1"));
        QCOMPARE(child(w, "txtBatchNo")->text(), QStringLiteral("LOT9"));
        QCOMPARE(child(w, "txtReorderLevel")->text(), QStringLiteral("3"));
        QVERIFY(!child<QPushButton>(w, "cmdAdd")->isEnabled());

        QTest::mouseClick(child<QPushButton>(w, "CmdCancel"), Qt::LeftButton);
        child(w, "TxtProductCode")->setText("6001112223334");
        w.LoadProduct();
        QCOMPARE(child(w, "TxtProductCode")->text(), QStringLiteral("700"));

        QTest::mouseClick(child<QPushButton>(w, "CmdCancel"), Qt::LeftButton);
        child(w, "TxtProductCode")->setText("8");
        w.LoadProduct();
        QCOMPARE(env.messages().texts(), QStringList{"Product not found"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Product Search"));

        // Discontinue asks first, and the product has no stock.
        env.messages().clear();
        env.messages().answer(MsgAnswer::Yes);
        child(w, "TxtProductCode")->setText("700");
        QTest::mouseClick(child<QPushButton>(w, "cmdDelete"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), (QStringList{"Are you sure you want to discontinue this product", "Product Discontinued"}));
        QVERIFY(!db.scalar("SELECT DISCONTINUEDON FROM PRODUCTS WHERE PRODUCTCODE = 700").isNull());
        setWindowOpener({});
    }

    // A branch that took in the central branch's catalogue (codes 11 to 15)
    // while its counter stayed at 12: Add proposes 16, the first code no
    // product holds. Another workstation then takes 16 before the save: F2
    // is refused with a word, nothing is written, and Add (now on again)
    // takes 17 for the product typed, which F2 saves; the received products
    // and the one that took 16 stay as they were.
    void newProductAtABranchThatReceivedACatalogue()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        for (int code = 11; code <= 15; ++code) fixture::product(db, code, QStringLiteral("Received %1").arg(code));
        fixture::line(db, 12, 1, "40", 1, "4", "5.63");
        db.execute("UPDATE PRODUCTS SET PRODUCTNAME = 'Amoxicillin 250mg x28' WHERE PRODUCTCODE = 12");
        db.execute("UPDATE CONTROLS SET NEXTPRODUCTNO = 12");
        test::editSession([&](Session& edited) { edited.user.id = 4; });
        const auto products = [&db] {
            QStringList out;
            QSqlQuery q = db.exec("SELECT P.PRODUCTCODE, P.PRODUCTNAME, S.SELLINGPRICE FROM PRODUCTS P LEFT JOIN STOCKMAST S "
                                  "ON S.PRODUCTCODE = P.PRODUCTCODE ORDER BY 1");
            while (q.next()) out << q.value(0).toString() + '|' + q.value(1).toString() + '|' + fmt::money(Money::fromVariant(q.value(2)));
            return out;
        };
        frmProducts w;
        activate(w);
        QTest::keyClick(&w, Qt::Key_F4);
        QCOMPARE(child(w, "TxtProductCode")->text(), QStringLiteral("16"));
        QCOMPARE(QApplication::focusWidget(), child(w, "txtProduct"));
        typeInto(child(w, "txtProduct"), "Seaview Test Soap");
        typeInto(child(w, "txtBarCode"), "6009990001112");
        auto* dept = child<QComboBox>(w, "cboDeptName");
        dept->setFocus(Qt::TabFocusReason);
        dept->setCurrentIndex(dept->findText("Toiletries"));
        child(w, "txtSuppCode")->setText("3");
        typeInto(child<QComboBox>(w, "cboBinLocation"), "Aisle 4");
        typeInto(child(w, "txtReorderLevel"), "3");
        typeInto(child(w, "txtReorderQty"), "6");
        typeInto(child(w, "txtCost"), "2.30");
        typeInto(child(w, "txtSelling"), "3.00");
        child(w, "txtBatchNo")->setFocus(Qt::TabFocusReason);
        fixture::product(db, 16, "Zinc 10mg");  // another workstation's, meanwhile
        const QStringList before = products();

        QTest::keyClick(child(w, "txtBatchNo"), Qt::Key_F2);
        QCOMPARE(env.messages().texts(),
                 QStringList{"Product code 16 is already used by \"Zinc 10mg\": nothing was saved. Press Add (F4) for a new code"});
        QCOMPARE(products(), before);
        QCOMPARE(child(w, "txtProduct")->text(), QStringLiteral("Seaview Test Soap"));
        QVERIFY(child<QPushButton>(w, "cmdAdd")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(w, "cmdAdd"));
        env.messages().clear();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(child(w, "TxtProductCode")->text(), QStringLiteral("17"));
        QCOMPARE(child(w, "txtProduct")->text(), QStringLiteral("Seaview Test Soap"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        QCOMPARE(child(w, "TxtProductCode")->text(), QString());
        QCOMPARE(products(), before + QStringList{"17|Seaview Test Soap|3.00"});
        QCOMPARE(db.scalar("SELECT NEXTPRODUCTNO FROM CONTROLS").toInt(), 18);
    }

    // Loading a product shows its bin in the bin box; passing through the box
    // without typing keeps that bin, and Save writes it back unchanged. A
    // bin typed over is looked up as before.
    void loadedBinKeptUnlessChanged_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");  // null: the box is left untouched
        QTest::addColumn<int>("saved");
        QTest::newRow("untouched") << 4 << "Aisle 4" << QString() << 4;
        QTest::newRow("untouched, the bin's name gone") << 9 << "" << QString() << 9;
        QTest::newRow("another bin typed") << 4 << "Aisle 4" << "Default" << 1;
    }
    void loadedBinKeptUnlessChanged()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(int, saved);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        fixture::product(db, 701, QStringLiteral("Hand Cream"));
        fixture::line(db, 701, 1, QStringLiteral("5"));
        db.execute("UPDATE PRODUCTS SET LOCATIONID = ? WHERE PRODUCTCODE = 701", {stored});
        test::editSession([&](Session& edited) { edited.user.id = 4; });
        frmProducts w;
        activate(w);
        child(w, "TxtProductCode")->setText(QStringLiteral("701"));
        w.LoadProduct();
        auto* bin = child<QComboBox>(w, "cboBinLocation");
        QCOMPARE(bin->currentText(), shown);
        if (typed.isNull()) bin->setFocus(Qt::TabFocusReason);
        else typeInto(bin, typed);
        child(w, "txtMarkUp")->setFocus(Qt::TabFocusReason);
        QCOMPARE(child(w, "txtBinLocationId")->text(), QString::number(saved));
        QTest::mouseClick(child<QPushButton>(w, "cmdUpdate"), Qt::LeftButton);
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        QCOMPARE(db.scalar("SELECT LOCATIONID FROM PRODUCTS WHERE PRODUCTCODE = 701").toInt(), saved);
    }

    // A loaded product's bin shows whole in the bin box, as every other
    // caption of the window does (the box showed the end of "Front Shelves").
    void loadedBinShowsWhole()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        db.execute("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME) VALUES (5, 'Front Shelves'), (6, 'Dispensary Bay')");
        fixture::product(db, 701, QStringLiteral("Hand Cream"));
        fixture::line(db, 701, 1, QStringLiteral("5"));
        test::editSession([&](Session& edited) { edited.user.id = 4; });
        frmProducts w;
        activate(w);
        auto* bin = child<QComboBox>(w, "cboBinLocation");
        for (const auto& [id, name] : {std::pair{5, QStringLiteral("Front Shelves")}, std::pair{6, QStringLiteral("Dispensary Bay")}}) {
            db.execute("UPDATE PRODUCTS SET LOCATIONID = ? WHERE PRODUCTCODE = 701", {id});
            child(w, "TxtProductCode")->setText(QStringLiteral("701"));
            w.LoadProduct();
            QCOMPARE(bin->currentText(), name);
            QCOMPARE(test::cutCaptions(w), QString());
        }
    }

    // The batch expiry typed by keys, with slashes or as digits, into the
    // empty mask or over the expiry the loaded stock line shows: the keys
    // mean the date they mean in every date box ("15/12/26" is 15/12/2026),
    // shown whole once the box is left and saved on the stock line; a text
    // that is no date leaves the line's expiry as it was.
    void expiryTypedByKeys_data()
    {
        QTest::addColumn<QDate>("held");  // the stock line's expiry; invalid: none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("saved");  // invalid: none
        const QDate dec15(2026, 12, 15), nov30(2027, 11, 30);
        QTest::newRow("slashes, two-digit year") << QDate() << "15/12/26" << "15/12/2026" << dec15;
        QTest::newRow("six digits") << QDate() << "151226" << "15/12/2026" << dec15;
        QTest::newRow("slashes, four-digit year") << QDate() << "15/12/2026" << "15/12/2026" << dec15;
        QTest::newRow("two-digit year over an expiry") << nov30 << "15/12/26" << "15/12/2026" << dec15;
        QTest::newRow("eight digits over an expiry") << nov30 << "15122026" << "15/12/2026" << dec15;
        QTest::newRow("one-digit parts over an expiry") << nov30 << "1/2/27" << "01/02/2027" << QDate(2027, 2, 1);
        QTest::newRow("31 November: none") << QDate() << "31/11/26" << "31/11/26__" << QDate();
        QTest::newRow("31 November over an expiry: kept") << nov30 << "31/11/26" << "31/11/26__" << nov30;
    }
    void expiryTypedByKeys()
    {
        QFETCH(QDate, held);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, saved);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        fixture::product(db, 701, QStringLiteral("Hand Cream"));
        fixture::line(db, 701, 1, QStringLiteral("5"));
        if (held.isValid()) db.execute("UPDATE STOCKMAST SET BATCHEXPIRY = ? WHERE PRODUCTCODE = 701", {held});
        test::editSession([&](Session& edited) { edited.user.id = 4; });
        frmProducts w;
        activate(w);
        child(w, "TxtProductCode")->setText(QStringLiteral("701"));
        w.LoadProduct();
        QLineEdit* expiry = child(w, "mskExpiryDate");
        QCOMPARE(expiry->text(), held.isValid() ? fmt::date(held) : QStringLiteral("//"));
        // Back into the expiry from the batch box, as the operator goes.
        child(w, "txtBatchNo")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(child(w, "txtBatchNo"), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), expiry);
        QTest::keyClicks(expiry, typed);
        QTest::keyClick(expiry, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child(w, "txtBatchNo"));
        QCOMPARE(expiry->displayText(), shown);
        QTest::mouseClick(child<QPushButton>(w, "cmdUpdate"), Qt::LeftButton);
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        const QVariant stored = db.scalar("SELECT BATCHEXPIRY FROM STOCKMAST WHERE PRODUCTCODE = 701 AND PACKSIZE = 1");
        if (saved.isValid()) QCOMPARE(stored.toDate(), saved);
        else QVERIFY2(stored.isNull(), qPrintable(stored.toString()));
    }

    void compactLayoutAndRefusals()
    {
        test::TestEnv env(fixture::modules());
        fixture::seed(env.db());
        env.db().execute("UPDATE SETUP SET PROFESSIONALCODE = 'SHOP1'");
        frmProducts w;
        activate(w);
        QVERIFY(w.compactLayout());
        QVERIFY(!child(w, "txtPackSize")->isEnabled());
        QVERIFY(child(w, "txtStrength")->isHidden());
        QTest::mouseClick(child<QPushButton>(w, "cmdUpdate"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Select Department"});
        env.messages().clear();
        QTest::mouseClick(child<QPushButton>(w, "cmdRestore"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Select product to restore"});
    }

    void departmentsWindow()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        fixture::product(db, 100, "Soap", 5);
        frmDepartments w;
        activate(w);
        QCOMPARE(child<QComboBox>(w, "cboSectName")->currentText(), QStringLiteral("Dispensary"));
        typeInto(child(w, "txtDeptID"), "5");
        child<QComboBox>(w, "cboDeptName")->setFocus(Qt::TabFocusReason);
        QCOMPARE(child<QComboBox>(w, "cboDeptName")->currentText(), QStringLiteral("Toiletries"));
        QCOMPARE(child(w, "txtSectionID")->text(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>(w, "cboSectName")->currentText(), QStringLiteral("Front Shop"));
        QCOMPARE(child(w, "txtMarkup")->text(), QStringLiteral("30"));
        QVERIFY(!child<QPushButton>(w, "cmdAdd")->isEnabled());
        typeInto(child(w, "txtMarkup"), "40");
        child<QCheckBox>(w, "chkAppyMarkup")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(Money::fromVariant(db.scalar("SELECT MARKUP FROM PRODUCTS WHERE PRODUCTCODE = 100")), Money(40));
        QCOMPARE(child(w, "txtSectionID")->text(), QStringLiteral("0"));
        QVERIFY(!child<QCheckBox>(w, "chkAppyMarkup")->isChecked());
        // After Cancel the hidden section is 0: a new department must pass the section box.
        typeInto(child(w, "txtDeptID"), "60");
        typeInto(child<QComboBox>(w, "cboDeptName"), "Garden");
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Select the section"});
    }

    // A branch that took in the central branch's departments 1 to 10 while
    // its counter stayed at 1: Add proposes 11, the first number no
    // department holds. A file brings the central branch's department 11
    // before the save: Save is refused naming it and writes nothing (the
    // central branch's "Prescription Meds" and "Vitamins" and their products
    // stay as they were), the name typed stays, and Add (on again) takes 12,
    // which Save adds as a department made here.
    void departmentsAtABranchThatTookTheCentralBranchsIn()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        {
            Transaction tx(db);
            Departments::saveExchanged(db, 1, "Prescription Meds", QDate(2026, 12, 1), 1);
            for (int id = 2; id <= 4; ++id) Departments::saveExchanged(db, id, QStringLiteral("Department %1").arg(id), QDate(2026, 12, 1), 1);
            for (int id = 8; id <= 10; ++id) Departments::saveExchanged(db, id, QStringLiteral("Department %1").arg(id), QDate(2026, 12, 1), 1);
            tx.commit();
        }
        for (int code = 100; code < 124; ++code) fixture::product(db, code, QStringLiteral("Medicine %1").arg(code), 1);
        db.execute("UPDATE CONTROLS SET NEXTDEPTNO = 1");
        const auto departments = [&db] {
            QStringList out;
            QSqlQuery q = db.exec("SELECT D.DEPTID, D.DEPTNAME, D.SECTIONID, D.MADEHERE, (SELECT COUNT(*) FROM PRODUCTS P WHERE P.DEPTID = D.DEPTID) "
                                  "FROM DEPARTMENTS D ORDER BY 1");
            while (q.next())
                out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).isNull() ? "-" : q.value(2).toString(),
                                   q.value(3).toString(), q.value(4).toString()}
                           .join('|');
            return out;
        };

        frmDepartments w;
        activate(w);
        auto* number = child(w, "txtDeptID");
        auto* add = child<QPushButton>(w, "cmdAdd");
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(number->text(), QStringLiteral("11"));
        QVERIFY(number->isReadOnly());
        QVERIFY(!add->isEnabled());
        typeInto(child<QComboBox>(w, "cboDeptName"), "Garden");
        typeInto(child<QComboBox>(w, "cboSectName"), "Front Shop");
        QTest::keyClick(child<QComboBox>(w, "cboSectName"), Qt::Key_Tab);
        {
            Transaction tx(db);
            Departments::saveExchanged(db, 11, "Vitamins", QDate(2026, 12, 5), 1);
            tx.commit();
        }
        const QStringList before = departments();
        QVERIFY2(before.contains("1|Prescription Meds|-|0|24"), qPrintable(before.join(' ')));

        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(),
                 QStringList{"Department 11 is already used by \"Vitamins\": nothing was saved. Press Add for a new number"});
        QCOMPARE(env.messages().titles(), QStringList{"Departments Error"});
        QCOMPARE(departments(), before);
        QCOMPARE(child<QComboBox>(w, "cboDeptName")->currentText(), QStringLiteral("Garden"));
        QVERIFY(add->isEnabled());
        QVERIFY(!number->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), add);
        env.messages().clear();

        QTest::keyClick(add, Qt::Key_Space);
        QCOMPARE(number->text(), QStringLiteral("12"));
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        QCOMPARE(departments(), before + QStringList{"12|Garden|1|1|0"});
        QCOMPARE(number->text(), QString());
        QCOMPARE(db.scalar("SELECT NEXTDEPTNO FROM CONTROLS").toInt(), 13);

        // A department loaded by its number is changed as before.
        typeInto(number, "1");
        QTest::keyClick(number, Qt::Key_Tab);
        QCOMPARE(child<QComboBox>(w, "cboDeptName")->currentText(), QStringLiteral("Prescription Meds"));
        typeInto(child<QComboBox>(w, "cboSectName"), "Dispensary");
        QTest::keyClick(child<QComboBox>(w, "cboSectName"), Qt::Key_Tab);
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(departments().value(0), QStringLiteral("1|Prescription Meds|2|0|24"));
    }

    // A department the central branch's exchange brought has no section: it
    // loads by number like any other and shows an empty section, whatever
    // the box showed before (the first section's name when the window
    // opens, the last department's after Cancel). Passing through the empty
    // box chooses nothing, so the save asks for the section and writes
    // nothing until one is chosen; a section that no longer exists is shown
    // as none too and stays the department's until another is chosen.
    void departmentWithoutSectionByNumber_data()
    {
        QTest::addColumn<bool>("afterAnother");
        QTest::newRow("window just opened") << false;
        QTest::newRow("after a department of the front shop") << true;
    }

    void departmentWithoutSectionByNumber()
    {
        QFETCH(bool, afterAnother);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        {
            Transaction tx(db);
            Departments::saveExchanged(db, 8, "Garden", QDate(2026, 3, 4), 1);
            tx.commit();
        }
        db.execute("UPDATE DEPARTMENTS SET MARKUPPERCENT = 12 WHERE DEPTID = 8");
        fixture::product(db, 100, "Rake", 8);
        const auto deptRow = [&db] {
            return db.firstRow("SELECT DEPTID, DEPTNAME, SECTIONID, MARKUPPERCENT, TIMETRANS, USERID FROM DEPARTMENTS WHERE DEPTID = 8");
        };
        const auto before = deptRow();
        QVERIFY(before);

        frmDepartments w;
        activate(w);
        auto* sections = child<QComboBox>(w, "cboSectName");
        auto* names = child<QComboBox>(w, "cboDeptName");
        QCOMPARE(sections->currentText(), QStringLiteral("Dispensary"));
        if (afterAnother) {
            typeInto(child(w, "txtDeptID"), "5");
            QTest::keyClick(child(w, "txtDeptID"), Qt::Key_Tab);
            QCOMPARE(sections->currentText(), QStringLiteral("Front Shop"));
            QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
            QCOMPARE(sections->currentText(), QStringLiteral("Front Shop"));
        }
        typeInto(child(w, "txtDeptID"), "8");
        QTest::keyClick(child(w, "txtDeptID"), Qt::Key_Tab);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(names->currentText(), QStringLiteral("Garden"));
        QCOMPARE(child(w, "txtMarkup")->text(), QStringLiteral("12"));
        QVERIFY(child(w, "txtDeptID")->isReadOnly());
        QVERIFY(!child<QPushButton>(w, "cmdAdd")->isEnabled());
        QCOMPARE(child(w, "txtSectionID")->text(), QString());
        QCOMPARE(sections->currentText(), QString());

        // Through the section box by Tab, as the operator goes, and Save.
        names->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(sections->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(child(w, "txtMarkup")->hasFocus());
        QCOMPARE(child(w, "txtSectionID")->text(), QString());
        QCOMPARE(sections->currentText(), QString());
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
            QCOMPARE(env.messages().texts(), QStringList{"Select the section"});
            QCOMPARE(env.messages().titles(), QStringList{"Departments Error"});
            env.messages().clear();
            const auto after = deptRow();
            QVERIFY(after);
            for (int c = 0; c < before->count(); ++c) QCOMPARE(after->value(c), before->value(c));
            QCOMPARE(db.scalar("SELECT DEPTID FROM PRODUCTS WHERE PRODUCTCODE = 100").toInt(), 8);
            QCOMPARE(names->currentText(), QStringLiteral("Garden"));
        }

        // A section chosen: typed over the empty box, left, saved.
        typeInto(sections, "Front Shop");
        QTest::keyClick(sections, Qt::Key_Tab);
        QCOMPARE(child(w, "txtSectionID")->text(), QStringLiteral("1"));
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(db.scalar("SELECT SECTIONID FROM DEPARTMENTS WHERE DEPTID = 8").toInt(), 1);
        QCOMPARE(db.scalar("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID = 8").toString(), QStringLiteral("Garden"));
        QCOMPARE(Money::fromVariant(db.scalar("SELECT MARKUPPERCENT FROM DEPARTMENTS WHERE DEPTID = 8")), Money(12));
        QCOMPARE(db.scalar("SELECT DEPTID FROM PRODUCTS WHERE PRODUCTCODE = 100").toInt(), 8);
        QVERIFY(!child(w, "txtDeptID")->isReadOnly());

        // Loaded again, it shows its section.
        typeInto(child(w, "txtDeptID"), "8");
        QTest::keyClick(child(w, "txtDeptID"), Qt::Key_Tab);
        QCOMPARE(sections->currentText(), QStringLiteral("Front Shop"));
        QCOMPARE(child(w, "txtSectionID")->text(), QStringLiteral("1"));
    }

    // A department whose section was deleted shows no section either; passing
    // through the empty box leaves it its own, and the save keeps it.
    void departmentOfAGoneSection()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        db.execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, MARKUPPERCENT) VALUES (9, 'Hardware', 4, 0)");
        frmDepartments w;
        activate(w);
        auto* sections = child<QComboBox>(w, "cboSectName");
        typeInto(child(w, "txtDeptID"), "9");
        QTest::keyClick(child(w, "txtDeptID"), Qt::Key_Tab);
        QCOMPARE(child<QComboBox>(w, "cboDeptName")->currentText(), QStringLiteral("Hardware"));
        QCOMPARE(sections->currentText(), QString());
        QCOMPARE(child(w, "txtSectionID")->text(), QStringLiteral("4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(sections->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(child(w, "txtSectionID")->text(), QStringLiteral("4"));
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(db.scalar("SELECT SECTIONID FROM DEPARTMENTS WHERE DEPTID = 9").toInt(), 4);
    }

    // A new section by the keys, as a branch names its dispensary: Add takes
    // the next number and hands the keys to Section Name, so the name typed
    // next is the section's, however Add was pressed.
    void shopSectionAddThenName_data()
    {
        QTest::addColumn<QString>("press");
        QTest::newRow("Alt+A") << QStringLiteral("alt");
        QTest::newRow("Tab to Add, Enter") << QStringLiteral("tab");
        QTest::newRow("a click") << QStringLiteral("click");
    }
    void shopSectionAddThenName()
    {
        QFETCH(QString, press);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        db.execute("UPDATE CONTROLS SET NEXTSECTIONID = 8");
        frmShopSection w;
        activate(w);
        auto* number = child(w, "txtSectionId");
        auto* name = child<QComboBox>(w, "cboSectName");
        number->setFocus(Qt::TabFocusReason);
        if (press == QLatin1String("alt")) {
            QTest::keyClick(number, Qt::Key_A, Qt::AltModifier);
        } else if (press == QLatin1String("tab")) {
            for (int i = 0; i < 5; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child<QPushButton>(w, "cmdAdd"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            QTest::mouseClick(child<QPushButton>(w, "cmdAdd"), Qt::LeftButton);
        }
        QTRY_COMPARE(number->text(), QStringLiteral("8"));  // an Alt key's press shows first
        QVERIFY(number->isReadOnly());
        QVERIFY(!child<QPushButton>(w, "cmdAdd")->isEnabled());
        QVERIFY(name->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Garden"));
        QCOMPARE(name->currentText(), QStringLiteral("Garden"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(db.scalar("SELECT SECTIONNAME FROM SHOPSECTIONS WHERE SECTIONID = 8").toString(), QStringLiteral("Garden"));
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(db.scalar("SELECT NEXTSECTIONID FROM CONTROLS").toInt(), 9);
        // Cleared for the next section, the keys in Section ID.
        QCOMPARE(number->text(), QString());
        QVERIFY(!number->isReadOnly());
        QVERIFY(child<QPushButton>(w, "cmdAdd")->isEnabled());
        QVERIFY(number->hasFocus());
    }

    void stockViewListHistoryAndPreview()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        db.execute("DELETE FROM TRANTYPE WHERE TRANTYPE = 1");
        db.execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, CATEGORYID) VALUES (1, 'CASH', 1)");
        fixture::product(db, 11, "Aardvark money row");
        fixture::line(db, 11, 1, "1");
        fixture::product(db, 12, "Bandage");
        fixture::line(db, 12, 1, "0.01");
        fixture::product(db, 13, "Cotton");
        fixture::line(db, 13, 1, "0");
        fixture::line(db, 13, 10, "-2");
        db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, TRANTYPE, QUANTITY, QTYLEFT, COSTPRICE, "
                   "SELLINGPRICE, TIMETRANS, TTIME) VALUES (1, 1, 13, 10, 1, -2, -2, 1500, 2000.5, ?, ?)",
                   {QDate(2026, 3, 4), QTime(14, 5)});
        QString previewed;
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& html) { previewed = html; });

        frmStockView w;
        // The history follows a chosen row after the window's timer; the
        // test shortens the wait (the window's own interval is 1.5 s).
        auto* timer = w.findChild<QTimer*>("Timer");
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 1500);
        timer->setInterval(20);
        activate(w);
        auto* grid = child<QTableWidget>(w, "dgStkView");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("Bandage"));
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral(".01"));
        QCOMPARE(grid->item(0, 1)->background().style(), Qt::NoBrush);
        QCOMPARE(grid->item(1, 4)->text(), QStringLiteral(".00"));
        QCOMPARE(grid->item(1, 1)->background().color(), QColor(255, 0, 0));
        QCOMPARE(grid->item(2, 4)->text(), QStringLiteral("-2.00"));
        QVERIFY(!child<QPushButton>(w, "cmdNext")->isEnabled());

        // Preview before any history: nothing to print.
        QTest::mouseClick(child<QPushButton>(w, "cmdPrint"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{" There are no records to print"});
        env.messages().clear();

        w.chooseRow(2);  // Cotton, pack size 10
        QTRY_COMPARE_WITH_TIMEOUT(child<QTabWidget>(w, "tabHistory")->currentIndex(), 1, 4000);
        auto* history = child<QTableView>(w, "dgStockHistory")->model();
        QCOMPARE(history->rowCount(), 1);
        QCOMPARE(history->index(0, 0).data().toString(), QStringLiteral("04/03/2026"));
        QCOMPARE(history->index(0, 1).data().toString(), QStringLiteral("02:05 PM"));
        QCOMPARE(history->index(0, 6).data().toString(), QStringLiteral("1,500.00"));
        QCOMPARE(history->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
        QTest::mouseClick(child<QPushButton>(w, "cmdPrint"), Qt::LeftButton);
        QVERIFY(env.messages().boxes.isEmpty());
        QVERIFY(previewed.contains("Product 13"));
        QVERIFY(previewed.contains("2,000.50"));

        // A history without lines.
        w.chooseRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(w.historyEmpty(), 4000);
        QTest::mouseClick(child<QPushButton>(w, "cmdPrint"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{" There are no records to print"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Stock History Error"));

        // The name filter narrows the list when the field is left.
        typeInto(child(w, "txtProduct"), "cot ");
        grid->setFocus(Qt::TabFocusReason);
        QCOMPARE(grid->rowCount(), 2);
        ReportTemplate::setPreviewHandler({});
    }

    // The legends of the list and of the history in the main window's work
    // area of either screen, at the usual font and a large one, as the
    // window opens and maximised: every caption whole, none under another
    // entry's swatch or caption, all inside the window; the rest of the
    // window's captions whole too.
    void stockViewLegendsWhole_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("points");  // 0: the usual font
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 700)})
            for (const int points : {0, 16})
                QTest::newRow(qPrintable(QStringLiteral("%1x%2 %3").arg(screen.width()).arg(screen.height()).arg(points ? QStringLiteral("16 points") : QStringLiteral("usual font"))))
                    << screen << points;
    }
    void stockViewLegendsWhole()
    {
        QFETCH(QSize, screen);
        QFETCH(int, points);
        test::TestEnv env(fixture::modules());
        fixture::seed(env.db());
        test::AppFont font(points);
        test::WorkArea area;
        QVERIFY(area.active);
        area.main.resize(screen);
        QApplication::processEvents();
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmStockView"), [] { return new frmStockView; });
        QWidget* w = area.open(QStringLiteral("frmStockView"), "txtProduct");
        QVERIFY(w);
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        auto* tabs = child<QTabWidget>(*w, "tabHistory");
        // Each caption of the legend on the tab shown, whole and clear of
        // the other entries, inside the window.
        const auto legendCut = [w](QWidget* page) -> QString {
            const auto* legend = page->findChild<ui::ColourLegend*>();
            if (!legend || !legend->isVisible()) return QStringLiteral("no legend");
            QList<std::pair<QString, QRect>> parts;
            for (int i = 0; i < legend->count(); ++i) {
                const QLabel* caption = legend->caption(i);
                if (caption->fontMetrics().horizontalAdvance(caption->text()) > caption->contentsRect().width())
                    return caption->text() + QStringLiteral(" is cut");
                parts.append({caption->text(), QRect(caption->mapTo(w, QPoint()), caption->size())});
                parts.append({caption->text() + QStringLiteral("'s swatch"), QRect(legend->swatch(i)->mapTo(w, QPoint()), legend->swatch(i)->size())});
            }
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (!w->rect().contains(parts[i].second)) return parts[i].first + QStringLiteral(" is outside the window");
                if (!QRect(legend->mapTo(w, QPoint()), legend->size()).contains(parts[i].second)) return parts[i].first + QStringLiteral(" is outside the legend");
                for (qsizetype j = i + 1; j < parts.size(); ++j)
                    if (parts[i].second.intersects(parts[j].second)) return parts[i].first + QStringLiteral(" runs under ") + parts[j].first;
            }
            return {};
        };
        for (const bool maximised : {false, true}) {
            if (maximised) frame->showMaximized();
            QApplication::processEvents();
            QVERIFY(area.mdi->viewport()->rect().contains(frame->geometry()));
            for (int tab : {1, 0}) {
                tabs->setCurrentIndex(tab);
                QApplication::processEvents();
                test::saveShot(*w, QStringLiteral("stockview-%1-%2-%3-%4").arg(screen.width()).arg(points).arg(maximised).arg(tab));
                QCOMPARE(legendCut(tabs->widget(tab)), QString());
                QCOMPARE(test::cutCaptions(*w), QString());
            }
        }
        // The list's legend keeps the names its window gives it.
        QCOMPARE(child<QLabel>(*w, "Label1")->text(), QStringLiteral("Zero and Negative Stock"));
        QVERIFY(child<QLabel>(*w, "lblQtyZero")->palette().color(QPalette::Window) == QColor(255, 0, 0));
    }

    // Inside the main window's work area, as the program shows them: the
    // window's Alt+S saves (the menu bar's Stocktake menu has an Alt+S too),
    // function keys and Enter as Tab work, and closing takes the frame along.
    void windowsInsideTheWorkArea()
    {
        test::TestEnv env(fixture::modules());
        fixture::seed(env.db());
        QMainWindow main;
        QMenu* stock = main.menuBar()->addMenu(QStringLiteral("&Stocktake"));
        stock->addAction(QStringLiteral("Anything"));
        int menuOpened = 0;
        connect(stock, &QMenu::aboutToShow, this, [&menuOpened] { ++menuOpened; });
        auto* mdi = new QMdiArea(&main);
        main.setCentralWidget(mdi);
        main.resize(1000, 700);
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmDepartments"), [] { return new frmDepartments; });
        r.registerWindow(QStringLiteral("frmProducts"), [] { return new frmProducts; });
        r.setMdiArea(mdi);
        activate(main);

        r.show(QStringLiteral("frmDepartments"));
        QWidget* dept = r.loaded(QStringLiteral("frmDepartments"));
        QVERIFY(qobject_cast<QMdiSubWindow*>(dept->parentWidget()));
        child(*dept, "txtDeptID")->setFocus();
        QTest::keyClick(child(*dept, "txtDeptID"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(*dept, "cmdAdd"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(env.messages().texts(), QStringList{"Enter Department Name"});
        QCOMPARE(menuOpened, 0);
        QTest::keyClick(child<QComboBox>(*dept, "cboSectName"), Qt::Key_F7);
        QTRY_VERIFY(!r.loaded(QStringLiteral("frmDepartments")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(mdi->subWindowList().size(), 0);

        env.messages().clear();
        r.show(QStringLiteral("frmProducts"));
        QWidget* products = r.loaded(QStringLiteral("frmProducts"));
        QTest::keyClick(child(*products, "txtProduct"), Qt::Key_F2);
        QCOMPARE(env.messages().texts(), QStringList{"Select Department"});
        r.unloadAll();
        r.setMdiArea(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void reportTemplateBindsAndEscapes()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        fixture::product(db, 12, "<b>Soap</b> & Co");
        fixture::product(db, 13, "Other");
        const auto report = ReportTemplate::fromText(
            "#title: Names\n#param: Code integer\n#query:\nSELECT PRODUCTNAME, MARKUP FROM PRODUCTS WHERE PRODUCTCODE = :Code\n"
            "#body:\n<p>{{Code}}</p>{{#ROWS}}<i>{{PRODUCTNAME}} {{MARKUP|money}}</i>{{/ROWS}}\n");
        QCOMPARE(report.title(), QStringLiteral("Names"));
        QCOMPARE(report.parameterNames(), QStringList{"Code"});
        const QString html = report.renderHtml(db, {{"code", "12"}});
        QVERIFY(html.contains("<p>12</p>"));
        QVERIFY(html.contains("<i>&lt;b&gt;Soap&lt;/b&gt; &amp; Co 25.00</i>"));
        QVERIFY(!html.contains("Other"));
        // A value that is no number never reaches the statement.
        QVERIFY_THROWS_EXCEPTION(AppError, report.renderHtml(db, {{"Code", "12 OR 1=1"}}));
        QVERIFY_THROWS_EXCEPTION(AppError, report.renderHtml(db, {}));
        const QString pdf = env.file("names.pdf");
        report.printToPdf(db, {{"Code", 12}}, pdf);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QVERIFY_THROWS_EXCEPTION(AppError, ReportTemplate::fromFile(env.file("missing.rpt")));
    }
};

}  // namespace tst_windows

QM_TEST_MAIN(tst_windows::TstWindows)
#include "tst_windows.moc"
