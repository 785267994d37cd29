// VAT codes: the range and overwrite questions of a save, codes matched by
// number, the codes a database is delivered with and the category and fiscal
// letter the database gives a code the window creates, and the window.
#include "core/formats.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "reference/referenceschema.h"
#include "reference/ui/frmvatcodes.h"
#include "reference/vatcodes.h"
#include "core/ui/windowregistry.h"
#include "testsupport.h"
#include "testmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

Q_DECLARE_METATYPE(qm::reference::VatCodes::SaveResult)

namespace tst_vatcodes {

using namespace qm;
using reference::VatCodes;

// The codes as "code|rate|status|letter", in code order.
QStringList codes(DbConnection& db)
{
    QStringList out;
    QSqlQuery q = db.exec("SELECT TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE FROM TAXCODES ORDER BY TAXCODE");
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(q.value(0).toInt())
                   .arg(fmt::plain(Money::fromVariant(q.value(1))), q.value(2).toString(), q.value(3).toString());
    return out;
}

class TstVatCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void save_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("answer");  // -1: no question expected; else MsgAnswer
        QTest::addColumn<VatCodes::SaveResult>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedRate");  // rate of the code afterwards, empty: no row written
        // The category and fiscal letter of a new code, as the database gives them.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("letter");
        // Code 2 exists at 15.00 before each row, besides the delivered 0 and 1.
        QTest::newRow("new code") << "3" << "16.5" << -1 << VatCodes::SaveResult::Created << "Tax Code Created" << "16.5" << "VT" << "A";
        QTest::newRow("exactly 0") << "3" << "0" << -1 << VatCodes::SaveResult::Created << "Tax Code Created" << "0" << "EX" << "C";
        QTest::newRow("exactly 100") << "3" << "100" << -1 << VatCodes::SaveResult::Created << "Tax Code Created" << "100" << "VT" << "A";
        QTest::newRow("a small rate") << "4" << "0.01" << -1 << VatCodes::SaveResult::Created << "Tax Code Created" << "0.01" << "VT" << "A";
        QTest::newRow("just above 100") << "3" << "100.01" << -1 << VatCodes::SaveResult::OutOfRange << "Valid VAT % range is (0 ..100)" << "" << "" << "";
        QTest::newRow("just below 0") << "3" << "-0.01" << -1 << VatCodes::SaveResult::OutOfRange << "Valid VAT % range is (0 ..100)" << "" << "" << "";
        QTest::newRow("rate letters") << "3" << "ten" << -1 << VatCodes::SaveResult::InvalidRate << "Enter Numeric VAT % (0 ..100)" << "" << "" << "";
        QTest::newRow("code letters before rate") << "x" << "ten" << -1 << VatCodes::SaveResult::InvalidCode << "Enter Numeric Tax Code" << "" << "" << "";
        QTest::newRow("overwrite yes") << "2" << "16" << int(MsgAnswer::Yes) << VatCodes::SaveResult::Updated << "Tax Code updated" << "16" << "" << "";
        QTest::newRow("overwrite no") << "2" << "16" << int(MsgAnswer::No) << VatCodes::SaveResult::NotUpdated << "Tax Code not updated" << "15" << "" << "";
        // Codes are numbers: "02" is code 2, not a new code that would clash with it.
        QTest::newRow("leading zero") << "02" << "17" << int(MsgAnswer::Yes) << VatCodes::SaveResult::Updated << "Tax Code updated" << "17" << "" << "";
        // The delivered standard rate, set to the shop's own: its category stays.
        QTest::newRow("delivered code 1") << "1" << "0" << int(MsgAnswer::Yes) << VatCodes::SaveResult::Updated << "Tax Code updated" << "0" << "" << "";
    }
    void save()
    {
        QFETCH(QString, code);
        QFETCH(QString, rate);
        QFETCH(int, answer);
        QFETCH(VatCodes::SaveResult, result);
        QFETCH(QString, message);
        QFETCH(QString, storedRate);
        QFETCH(QString, status);
        QFETCH(QString, letter);
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        db.execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE, TIMETRANS) VALUES (2, 15, 'VT', 'A', ?)",
                   {QDate(2020, 1, 1)});
        const QStringList before = codes(db);
        Clock::setFixed(QDateTime(QDate(2026, 7, 7), QTime(9, 0)));
        if (answer >= 0) env.messages().answer(MsgAnswer(answer));
        QCOMPARE(VatCodes::save(db, code, rate), result);
        QStringList expected;
        if (answer >= 0) expected << "Tax Code Already Exist. Overwrite (y/n)";
        expected << message;
        QCOMPARE(env.messages().texts(), expected);
        const auto& last = env.messages().boxes.last();
        const bool warning = result == VatCodes::SaveResult::InvalidCode || result == VatCodes::SaveResult::InvalidRate ||
                             result == VatCodes::SaveResult::OutOfRange;
        QCOMPARE(last.title, warning ? QStringLiteral("VAT Codes Error") : QStringLiteral("Tax Codes"));
        QCOMPARE(last.icon, warning ? MsgIcon::Warning : MsgIcon::Information);
        if (answer >= 0) {
            QCOMPARE(env.messages().boxes[0].title, QStringLiteral("TaxCodes"));
            QCOMPARE(env.messages().boxes[0].buttons, MsgButtons::YesNo);
            QCOMPARE(env.messages().boxes[0].icon, MsgIcon::None);
        }
        if (storedRate.isEmpty()) {
            QCOMPARE(codes(db), before);
            return;
        }
        const int codeNo = code.toInt();
        const auto row = db.firstRow("SELECT TAXAMOUNT, TAXSTATUS, FISCALVATCODE, TIMETRANS FROM TAXCODES WHERE TAXCODE = ?", {codeNo});
        QVERIFY(row);
        QCOMPARE(Money::fromVariant(row->value(0)), *Money::parse(storedRate));
        if (codeNo == 2) {  // status and fiscal letter are never touched
            QCOMPARE(row->value(1).toString(), QStringLiteral("VT"));
            QCOMPARE(row->value(2).toString(), QStringLiteral("A"));
            QCOMPARE(row->value(3).toDate(), result == VatCodes::SaveResult::Updated ? QDate(2026, 7, 7) : QDate(2020, 1, 1));
        } else if (codeNo == 1) {  // the delivered standard rate keeps its category at any rate
            QCOMPARE(row->value(1).toString(), QStringLiteral("VT"));
            QCOMPARE(row->value(2).toString(), QStringLiteral("A"));
            QCOMPARE(row->value(3).toDate(), QDate(2026, 7, 7));
        } else {
            // The window wrote the rate and the day; the database gave the rest.
            QCOMPARE(row->value(1).toString(), status);
            QCOMPARE(row->value(2).toString(), letter);
            QCOMPARE(row->value(3).toDate(), QDate(2026, 7, 7));
        }
    }

    // A new database sells under code 0, zero-rated, and code 1, the
    // standard rate; a shop's database made before them keeps its codes, and
    // those that never got a category and a fiscal letter get them by their
    // rate. The slips of a new database carry the shop; a shop that has
    // chosen either way keeps its choice.
    void deliveredCodesAndSlipHeader_data()
    {
        QTest::addColumn<QString>("before");  // the shop's rows before the step, "code rate status letter", ";" apart
        QTest::addColumn<QVariant>("printBranchName");  // before the step
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("printBranchNameAfter");
        QTest::newRow("a new database") << "" << QVariant() << QStringList{"0|0|EX|C", "1|15|VT|A"} << 1;
        QTest::newRow("a shop's codes without categories")
            << "1 15 - -;2 0 - -;3 5 VT B" << QVariant() << QStringList{"1|15|VT|A", "2|0|EX|C", "3|5|VT|B"} << 1;
        QTest::newRow("a shop's own categories kept") << "7 16 V 1" << QVariant(0) << QStringList{"7|16|V|1"} << 0;
        QTest::newRow("slips already carrying the shop") << "5 15 VT A" << QVariant(1) << QStringList{"5|15|VT|A"} << 1;
    }
    void deliveredCodesAndSlipHeader()
    {
        QFETCH(QString, before);
        QFETCH(QVariant, printBranchName);
        QFETCH(QStringList, after);
        QFETCH(int, printBranchNameAfter);
        // The database as the version before the step made it.
        test::TestEnv env({test::stepsBefore(reference::schemaModule(), 10)});
        auto& db = env.db();
        for (const QString& r : before.split(';', Qt::SkipEmptyParts)) {
            const QStringList f = r.split(' ');
            db.execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE) VALUES (?, ?, ?, ?)",
                       {f[0].toInt(), f[1], f[2] == "-" ? QVariant() : QVariant(f[2]), f[3] == "-" ? QVariant() : QVariant(f[3])});
        }
        db.execute("UPDATE SETUP SET PRINTBRANCHNAME = ?", {printBranchName.isValid() ? printBranchName : QVariant(QMetaType(QMetaType::Int))});
        SchemaRegistry schema;
        schema.add(reference::schemaModule());
        schema.upgrade(db);
        QCOMPARE(codes(db), after);
        QCOMPARE(db.scalar("SELECT PRINTBRANCHNAME FROM SETUP").toInt(), printBranchNameAfter);
        // A code added afterwards, as V.A.T Codes adds it.
        QCOMPARE(VatCodes::save(db, "9", "12.5"), VatCodes::SaveResult::Created);
        QCOMPARE(codes(db).last(), QStringLiteral("9|12.5|VT|A"));
    }

    void window()
    {
        test::TestEnv env({reference::schemaModule()});
        env.db().execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE) VALUES (4, 12.5, 'VT', 'B')");
        env.db().execute("DELETE FROM TAXCODES WHERE TAXCODE = 1");
        reference::frmVATCodes w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("V.A.T Codes"));
        auto* code = w.findChild<QLineEdit*>("TxtTaxCode");
        auto* rate = w.findChild<QLineEdit*>("TxtTaxAmt");
        QCOMPARE(code->text(), QStringLiteral("1"));
        QCOMPARE(rate->text(), QStringLiteral("0.00"));  // no code 1

        code->setFocus();
        code->setText("4");
        QTest::keyClick(code, Qt::Key_Return);  // Enter moves on and looks the code up
        QVERIFY(rate->hasFocus());
        QCOMPARE(rate->text(), QStringLiteral("12.50"));
        QCOMPARE(rate->selectedText(), QStringLiteral("12.50"));
        QTest::keyClicks(rate, "14");
        env.messages().answer(MsgAnswer::Yes);
        auto* save = w.findChild<QPushButton*>("CmdSave");
        save->setFocus();  // leaving the rate box reformats it
        QCOMPARE(rate->text(), QStringLiteral("14.00"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), (QStringList{"Tax Code Already Exist. Overwrite (y/n)", "Tax Code updated"}));
        QCOMPARE(Money::fromVariant(env.db().scalar("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = 4")), Money(14));
        QCOMPARE(code->text(), QStringLiteral("1"));
        QCOMPARE(rate->text(), QStringLiteral("0"));
        QVERIFY(code->hasFocus());

        // A code that is not a number finds no rate, with no box; the save
        // names it in words and writes nothing.
        env.messages().clear();
        code->setText("x");
        rate->setFocus();
        QCOMPARE(env.messages().texts(), QStringList());
        QCOMPARE(rate->text(), QStringLiteral("0.00"));
        const int codes = env.db().scalar("SELECT COUNT(*) FROM TAXCODES").toInt();
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Enter Numeric Tax Code"});
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM TAXCODES").toInt(), codes);

        QTest::keyClick(rate, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // Closed, the window is unloaded: the next use opens it afresh.
    void reopensFresh()
    {
        test::TestEnv env({reference::schemaModule()});
        env.db().execute("UPDATE TAXCODES SET TAXAMOUNT = 16 WHERE TAXCODE = 1");
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmVATCodes", [] { return new reference::frmVATCodes; });
        r.show("frmVATCodes");
        auto* first = r.loaded("frmVATCodes");
        QVERIFY(first);
        QCOMPARE(first->findChild<QLineEdit*>("TxtTaxAmt")->text(), QStringLiteral("16.00"));
        first->findChild<QLineEdit*>("TxtTaxCode")->setText("9");
        QTest::mouseClick(first->findChild<QPushButton*>("CmdClose"), Qt::LeftButton);
        QTRY_VERIFY(!r.loaded("frmVATCodes"));
        r.show("frmVATCodes");
        QCOMPARE(r.loaded("frmVATCodes")->findChild<QLineEdit*>("TxtTaxCode")->text(), QStringLiteral("1"));
        r.unload("frmVATCodes");
    }
};

}  // namespace tst_vatcodes

QM_TEST_MAIN(tst_vatcodes::TstVatCodes)
#include "tst_vatcodes.moc"
