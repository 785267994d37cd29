// Transaction and tender types: the installed catalogue that other
// subsystems look up, the type counter, saving a type with its tender row in
// one transaction, and the window.
#include "core/counters.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "reference/referenceschema.h"
#include "reference/trantypes.h"
#include "reference/ui/frmtrantype.h"
#include "testsupport.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_trantypes {

using namespace qm;
using reference::TranTypes;

class TstTranTypes : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_installed;  // one database for the catalogue rows

private Q_SLOTS:
    void cleanupTestCase() { m_installed.reset(); }

    // Each look-up that a later subsystem makes finds a row.
    void installedCatalogue_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("binds");
        auto add = [](const char* name, const QString& where, const QVariantList& binds = {}) {
            QTest::newRow(name) << where << binds;
        };
        for (const char* m : {"POS", "POS RETURN", "Receiving", "Returns", "IBT Receipt", "IBT Despatch", "IBTSETOFF", "Breakages",
                              "Expired Drugs", "StocktakeReceiving", "StocktakeReturns", "CycleCountReceiving", "CycleCountReturns",
                              "ManufactureReceiving", "ManufactureReturns", "MedAidSales", "JOURNAL", "CRJOURNAL"})
            add(m, "UPPER(MODULE) = UPPER(?)", {QString(m)});
        for (const char* d : {"ACCOUNT SALE", "ACCOUNT PAYMENT", "ACCOUNT RETURN", "LAYBY SALE", "LAYBY PAYMENT", "LAYBY RETURN", "RTGS",
                              "PRICECHANGEUP", "PRICECHANGEDOWN", "COD OUT"})
            add(d, "UPPER(DESCRIPTION) = UPPER(?)", {QString(d)});
        add("CUSTOMER LOYALTY...", "UPPER(DESCRIPTION) LIKE 'CUSTOMER LOYALTY%'");
        add("Cash in POS", "UPPER(TENDERTYPE) = 'CASH' AND MODULE = 'POS'");
        add("COD IN...", "UPPER(TENDERTYPE) LIKE 'COD IN%'");
        add("Account Sale...", "UPPER(TENDERTYPE) LIKE 'ACCOUNT SALE%'");
        add("Discount...", "UPPER(TENDERTYPE) LIKE 'DISCOUNT%'");
        add("Interest...", "UPPER(TENDERTYPE) LIKE 'INTEREST%'");
        add("...Loyalty...", "UPPER(TENDERTYPE) LIKE '%LOYALTY%' AND ISLOYALTY <> 0");
        add("Account Payment", "UPPER(TENDERTYPE) = 'ACCOUNT PAYMENT'");
        add("Supplier Payment", "UPPER(TENDERTYPE) = 'SUPPLIER PAYMENT'");
        add("category 5", "CATEGORYID = 5");
        add("category 7", "CATEGORYID = 7");
        add("base currency", "ISDEFAULTTENDER <> 0 AND TRANTYPE = 8 AND TENDEREXCHANGE = 1");
        add("type 10 account sale", "TRANTYPE = 10 AND CATEGORYID = 1");
        add("type 11 payment", "TRANTYPE = 11 AND CATEGORYID = 6");
        add("type 14 return", "TRANTYPE = 14 AND CATEGORYID = 2");
        add("type 20 payment", "TRANTYPE = 20 AND CATEGORYID = 6");
        add("type 21 supplier payment", "TRANTYPE = 21 AND CATEGORYID = 7");
        // A creditor journal counts in the supplier's totals: the debit one
        // (the supplier's account debited) as a purchase return, the credit
        // one as goods received.
        add("type 34 creditor debit journal", "TRANTYPE = 34 AND MODULE = 'CRJOURNAL' AND CATEGORYID = 4");
        add("type 35 creditor credit journal", "TRANTYPE = 35 AND MODULE = 'CRJOURNAL' AND CATEGORYID = 3");
        // A debtor's adjustments count in its balance: the debit journal and
        // the interest as charges, the credit journal and the discount as
        // credits; no till reading counts either category.
        add("type 32 debit journal, a debtor charge", "TRANTYPE = 32 AND MODULE = 'JOURNAL' AND CATEGORYID = 13");
        add("type 33 credit journal, a debtor credit", "TRANTYPE = 33 AND MODULE = 'JOURNAL' AND CATEGORYID = 14");
        add("type 37 interest, a debtor charge", "TRANTYPE = 37 AND CATEGORYID = 13");
        add("type 38 debtor discount, a debtor credit", "TRANTYPE = 38 AND CATEGORYID = 14");
        add("category 13 debtor charge", "TRANTYPE = 32 AND CATEGORYID IN (SELECT CATEGORYID FROM TRANCATEGORY WHERE CATEGORYNAME = 'Debtor Charge')");
        add("category 14 debtor credit", "TRANTYPE = 33 AND CATEGORYID IN (SELECT CATEGORYID FROM TRANCATEGORY WHERE CATEGORYNAME = 'Debtor Credit')");
    }
    void installedCatalogue()
    {
        QFETCH(QString, where);
        QFETCH(QVariantList, binds);
        if (!m_installed) {
            m_installed = std::make_unique<test::TestEnv>(QList<SchemaModule>{reference::schemaModule()});
            auto& db = m_installed->db();
            // Every type has a category the window can show, and every money tender its TENDERS row.
            QVERIFY(!db.exists("SELECT 1 FROM TRANTYPE WHERE CATEGORYID NOT IN (SELECT CATEGORYID FROM TRANCATEGORY)"));
            QVERIFY(!db.exists("SELECT 1 FROM TRANTYPE WHERE TENDERVALUE <> 0 AND TRANTYPE NOT IN (SELECT TENDERTYPE FROM TENDERS)"));
            QVERIFY(Counters::peek(db, "NEXTTRANSTYPENO") > db.scalar("SELECT MAX(TRANTYPE) FROM TRANTYPE").toInt());
        }
        QVERIFY(m_installed->db().exists("SELECT 1 FROM TRANTYPE WHERE " + where, binds));
    }

    // A database whose creditor journal types were installed in category 11
    // gets them moved to 3 and 4; a type an administrator has changed since
    // (its category, or its description) is left as it is.
    void creditorJournalCategoriesUpgraded_data()
    {
        QTest::addColumn<QString>("change");   // made before the upgrade, beside the old category
        QTest::addColumn<int>("debitAfter");   // category of type 34 after it
        QTest::addColumn<int>("creditAfter");  // and of type 35
        QTest::newRow("as installed") << "" << 3 << 4;
        QTest::newRow("credit type moved to 7 by hand") << "UPDATE TRANTYPE SET CATEGORYID = 7 WHERE TRANTYPE = 35" << 3 << 7;
        QTest::newRow("debit type renamed") << "UPDATE TRANTYPE SET DESCRIPTION = 'SUPPLIER CHARGE' WHERE TRANTYPE = 34" << 11 << 4;
        QTest::newRow("debit type in another module") << "UPDATE TRANTYPE SET MODULE = 'JOURNAL' WHERE TRANTYPE = 34" << 11 << 4;
    }
    void creditorJournalCategoriesUpgraded()
    {
        QFETCH(QString, change);
        QFETCH(int, debitAfter);
        QFETCH(int, creditAfter);
        test::TestEnv env({test::stepsBefore(reference::schemaModule(), 6)});
        auto& db = env.db();
        // As the installed rows stood before.
        db.execute("UPDATE TRANTYPE SET CATEGORYID = 11 WHERE TRANTYPE IN (34, 35)");
        if (!change.isEmpty()) db.execute(change);
        const auto others = [&db] {
            QStringList out;
            QSqlQuery q = db.exec("SELECT TRANTYPE, CATEGORYID FROM TRANTYPE WHERE TRANTYPE NOT IN (34, 35) ORDER BY TRANTYPE");
            while (q.next()) out << q.value(0).toString() + ':' + q.value(1).toString();
            return out;
        };
        const QStringList othersBefore = others();
        SchemaRegistry later;
        later.add(test::stepsBefore(reference::schemaModule(), 11));
        later.upgrade(db);
        QCOMPARE(db.scalar("SELECT CATEGORYID FROM TRANTYPE WHERE TRANTYPE = 34").toInt(), debitAfter);
        QCOMPARE(db.scalar("SELECT CATEGORYID FROM TRANTYPE WHERE TRANTYPE = 35").toInt(), creditAfter);
        QCOMPARE(others(), othersBefore);  // no other type moved
    }

    // A database whose debtor journals, interest and discount types stand in
    // category 11 gets them moved to the debtor charges (13) and credits
    // (14), with the two categories; a type an administrator has changed
    // since, and a category the shop already has under that number, stay.
    void debtorAdjustmentCategoriesUpgraded_data()
    {
        QTest::addColumn<QString>("change");    // made before the upgrade
        QTest::addColumn<QString>("after");     // categories of types 32, 33, 37 and 38 after it
        QTest::addColumn<QString>("names");     // the names of categories 13 and 14 after it
        QTest::newRow("as installed") << "" << "13 14 13 14" << "Debtor Charge|Debtor Credit";
        QTest::newRow("credit journal moved to 6 by hand") << "UPDATE TRANTYPE SET CATEGORYID = 6 WHERE TRANTYPE = 33" << "13 6 13 14"
                                                           << "Debtor Charge|Debtor Credit";
        QTest::newRow("debit journal renamed") << "UPDATE TRANTYPE SET DESCRIPTION = 'WRITE BACK' WHERE TRANTYPE = 32" << "11 14 13 14"
                                               << "Debtor Charge|Debtor Credit";
        QTest::newRow("interest in another module") << "UPDATE TRANTYPE SET MODULE = 'JOURNAL' WHERE TRANTYPE = 37" << "13 14 11 14"
                                                    << "Debtor Charge|Debtor Credit";
        QTest::newRow("a category 13 of the shop's own")
            << "INSERT INTO TRANCATEGORY (CATEGORYID, CATEGORYNAME) VALUES (13, 'Vouchers')" << "13 14 13 14" << "Vouchers|Debtor Credit";
    }
    void debtorAdjustmentCategoriesUpgraded()
    {
        QFETCH(QString, change);
        QFETCH(QString, after);
        QFETCH(QString, names);
        test::TestEnv env({test::stepsBefore(reference::schemaModule(), 11)});
        auto& db = env.db();
        if (!change.isEmpty()) db.execute(change);
        const auto categories = [&db](const char* where) {
            QStringList out;
            QSqlQuery q = db.exec(QString("SELECT TRANTYPE, CATEGORYID FROM TRANTYPE WHERE %1 ORDER BY TRANTYPE").arg(where));
            while (q.next()) out << q.value(1).toString();
            return out;
        };
        const QStringList othersBefore = categories("TRANTYPE NOT IN (32, 33, 37, 38)");
        SchemaRegistry later;
        later.add(reference::schemaModule());
        later.upgrade(db);
        QCOMPARE(categories("TRANTYPE IN (32, 33, 37, 38)").join(' '), after);
        QCOMPARE(categories("TRANTYPE NOT IN (32, 33, 37, 38)"), othersBefore);  // no other type moved
        QStringList stored;
        QSqlQuery q = db.exec("SELECT CATEGORYNAME FROM TRANCATEGORY WHERE CATEGORYID IN (13, 14) ORDER BY CATEGORYID");
        while (q.next()) stored << q.value(0).toString();
        QCOMPARE(stored.join('|'), names);
    }

    void saveAndTenders()
    {
        m_installed.reset();
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        Clock::setFixed(QDateTime(QDate(2026, 8, 1), QTime(10, 0)));
        reference::TranTypeRecord r{0, "VOUCHER", "POS", "Gift Voucher", 1, {}, true};
        TranTypes::save(db, "150", r, 6);
        QCOMPARE(db.scalar("SELECT TENDERNAME FROM TENDERS WHERE TENDERTYPE = 150").toString(), QStringLiteral("Gift Voucher"));
        QCOMPARE(db.scalar("SELECT USERID FROM TENDERS WHERE TENDERTYPE = 150").toInt(), 6);
        const auto found = TranTypes::find(db, "150");
        QVERIFY(found);
        QCOMPARE(found->categoryName, QStringLiteral("Sale"));
        QVERIFY(found->tenderValue);

        // Unticked: the type is updated and the tender row left as it was.
        r.tenderValue = false;
        r.tenderType = "Voucher";
        Clock::setFixed(QDateTime(QDate(2026, 8, 2), QTime(10, 0)));
        TranTypes::save(db, "150", r, 7);
        QCOMPARE(db.scalar("SELECT TENDERVALUE FROM TRANTYPE WHERE TRANTYPE = 150").toInt(), 0);
        QCOMPARE(db.scalar("SELECT TENDERNAME FROM TENDERS WHERE TENDERTYPE = 150").toString(), QStringLiteral("Gift Voucher"));
        // Ticked again: the tender row is refreshed.
        r.tenderValue = true;
        TranTypes::save(db, "150", r, 7);
        QCOMPARE(db.scalar("SELECT TENDERNAME FROM TENDERS WHERE TENDERTYPE = 150").toString(), QStringLiteral("Voucher"));
        QCOMPARE(db.scalar("SELECT TRANSDATE FROM TENDERS WHERE TENDERTYPE = 150").toDate(), QDate(2026, 8, 2));
        QCOMPARE(db.scalar("SELECT USERID FROM TENDERS WHERE TENDERTYPE = 150").toInt(), 7);
        // Other columns of an existing type keep their values.
        TranTypes::save(db, "8", {0, "CASH", "POS", "Cash", 1, {}, true}, 1);
        QCOMPARE(db.scalar("SELECT ISDEFAULTTENDER FROM TRANTYPE WHERE TRANTYPE = 8").toInt(), 1);

        // A number that is not a 16-bit whole number writes nothing at all:
        // one beyond it (a scan) or one that is no whole number (a letter, a
        // fraction, nothing) is refused in words.
        for (const auto& [typed, said] : std::initializer_list<std::pair<QString, QString>>{
                 {"40000", "Trans Type No must not be above 32,767"},
                 {"2000000000268", "Trans Type No must not be above 32,767"},
                 {"20000000002686001234567890", "Trans Type No must not be above 32,767"},
                 {"1x", "Trans Type No must be a whole number"},
                 {"x", "Trans Type No must be a whole number"},
                 {"150.5", "Trans Type No must be a whole number"},
                 {"", "Trans Type No must be a whole number"}}) {
            env.messages().clear();
            QVERIFY(!TranTypes::save(db, typed, r, 1));
            QCOMPARE(env.messages().texts(), QStringList{said});
            QCOMPARE(env.messages().titles(), QStringList{"Transaction Type Error"});
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANTYPE WHERE DESCRIPTION = 'VOUCHER'").toInt(), 1);

        QVERIFY(TranTypes::remove(db, "150"));
        QVERIFY(!TranTypes::remove(db, "150"));
        QVERIFY(db.exists("SELECT 1 FROM TENDERS WHERE TENDERTYPE = 150"));  // the tender row stays
        QCOMPARE(TranTypes::categoryId(db, "sales return"), std::optional<int>(2));
        QCOMPARE(TranTypes::categoryId(db, "Sale%"), std::optional<int>());  // a name, never a pattern
    }

    void window()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        test::editSession([&](Session& edited) { edited.user.id = 4; });
        db.execute("UPDATE CONTROLS SET NEXTTRANSTYPENO = 120");
        reference::frmTranType w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Transaction Type"));
        auto* no = w.findChild<QLineEdit*>("txtTransNo");
        auto* add = w.findChild<QPushButton*>("cmdAdd");
        auto* desc = w.findChild<QLineEdit*>("txtTranDesc");
        auto* module = w.findChild<QComboBox*>("cboModule");
        auto* tender = w.findChild<QLineEdit*>("txtTenderType");
        auto* category = w.findChild<QComboBox*>("cboTransCategory");
        auto* tenderValue = w.findChild<QCheckBox*>("cheTenderAmt");
        auto* save = w.findChild<QPushButton*>("cmdSave");
        QCOMPARE(module->count(), 8);
        QCOMPARE(module->currentText(), QStringLiteral("Breakages"));
        QCOMPARE(category->itemText(0), QStringLiteral("Account Payment"));

        // Checks in order, each alone.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Enter Transaction Type Description"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Transaction Type Error"));
        env.messages().clear();
        desc->setText("X");
        module->setEditText("");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Select module where used"});
        env.messages().clear();
        module->setEditText("POS");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Enter Tender Type"});
        env.messages().clear();
        tender->setText("Store Card");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Select Transaction Category"});

        // A letter typed as the number, left (no type found), is refused by
        // the save in words, the box open again with the letter selected.
        env.messages().clear();
        category->setFocus();
        category->setEditText("sale");
        no->setFocus();
        QTest::keyClick(no, Qt::Key_X);
        desc->setFocus();
        QVERIFY(no->isReadOnly());
        const int types = db.scalar("SELECT COUNT(*) FROM TRANTYPE").toInt();
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Trans Type No must be a whole number"});
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANTYPE").toInt(), types);
        QVERIFY(!no->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), no);
        QCOMPARE(no->selectedText(), QStringLiteral("x"));
        no->clear();
        category->setEditText(category->itemText(0));
        desc->setFocus();

        // Add takes the counter at once; a category name resolves on leaving the box.
        env.messages().clear();
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(no->text(), QStringLiteral("120"));
        QVERIFY(no->isReadOnly());
        QVERIFY(!add->isEnabled());
        QCOMPARE(Counters::peek(db, "NEXTTRANSTYPENO"), 121);
        category->setFocus();
        category->setEditText("Nonsense");
        desc->setFocus();
        QCOMPARE(env.messages().texts(), QStringList{"Invalid Category Name"});
        QCOMPARE(w.categoryInHand(), 0);
        category->setFocus();
        category->setEditText("sale");
        tenderValue->setFocus();
        QCOMPARE(w.categoryInHand(), 1);
        QTest::keyClick(tenderValue, Qt::Key_Space);
        QVERIFY(tenderValue->isChecked());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Invalid Category Name"});  // no box on save
        QCOMPARE(db.scalar("SELECT TENDERTYPE FROM TRANTYPE WHERE TRANTYPE = 120").toString(), QStringLiteral("Store Card"));
        QCOMPARE(db.scalar("SELECT USERID FROM TENDERS WHERE TENDERTYPE = 120").toInt(), 4);
        QVERIFY(no->text().isEmpty());
        QVERIFY(!no->isReadOnly());
        QVERIFY(add->isEnabled());
        QCOMPARE(w.categoryInHand(), 0);

        // Leaving the number box loads the type and binds the window to it.
        no->setFocus();
        QTest::keyClicks(no, "120");
        QTest::keyClick(no, Qt::Key_Return);
        QCOMPARE(desc->text(), QStringLiteral("X"));
        QCOMPARE(category->currentText(), QStringLiteral("Sale"));
        QVERIFY(tenderValue->isChecked());
        QVERIFY(no->isReadOnly());

        // Delete asks first; No changes nothing, Yes deletes and clears.
        env.messages().clear();
        env.messages().answer(MsgAnswer::No);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        QVERIFY(db.exists("SELECT 1 FROM TRANTYPE WHERE TRANTYPE = 120"));
        QCOMPARE(no->text(), QStringLiteral("120"));
        env.messages().answer(MsgAnswer::Yes);
        db.execute("DELETE FROM TRANTYPE WHERE TRANTYPE = 120");  // another till got there first
        QTest::mouseClick(w.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), (QStringList{"Are you sure you want to delete this Transaction Type",
                                                      "Are you sure you want to delete this Transaction Type", "Transaction Type Not Found"}));
        QVERIFY(no->text().isEmpty());

        // Enter on a button presses it rather than moving on.
        desc->setText("typed");
        auto* cancel = w.findChild<QPushButton*>("cmdCancel");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        QVERIFY(desc->text().isEmpty());
        QVERIFY(no->hasFocus());

        QTest::keyClick(desc, Qt::Key_F7);
        QVERIFY(!w.isVisible());
    }
};

}  // namespace tst_trantypes

QM_TEST_MAIN(tst_trantypes::TstTranTypes)
#include "tst_trantypes.moc"
