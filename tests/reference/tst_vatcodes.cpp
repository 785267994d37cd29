// VAT codes: the range and overwrite questions of a save, codes matched by
// number, and the window.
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
        QTest::addColumn<QString>("storedRate");  // rate of the code afterwards, empty: no row
        // Code 2 exists at 15.00 before each row.
        QTest::newRow("new code") << "3" << "16.5" << -1 << VatCodes::SaveResult::Created << "Tax Code Created" << "16.5";
        QTest::newRow("exactly 0") << "3" << "0" << -1 << VatCodes::SaveResult::Created << "Tax Code Created" << "0";
        QTest::newRow("exactly 100") << "3" << "100" << -1 << VatCodes::SaveResult::Created << "Tax Code Created" << "100";
        QTest::newRow("just above 100") << "3" << "100.01" << -1 << VatCodes::SaveResult::OutOfRange << "Valid VAT % range is (0 ..100)" << "";
        QTest::newRow("just below 0") << "3" << "-0.01" << -1 << VatCodes::SaveResult::OutOfRange << "Valid VAT % range is (0 ..100)" << "";
        QTest::newRow("rate letters") << "3" << "ten" << -1 << VatCodes::SaveResult::InvalidRate << "Enter Numeric VAT % (0 ..100)" << "";
        QTest::newRow("code letters before rate") << "x" << "ten" << -1 << VatCodes::SaveResult::InvalidCode << "Enter Numeric Tax Code" << "";
        QTest::newRow("overwrite yes") << "2" << "16" << int(MsgAnswer::Yes) << VatCodes::SaveResult::Updated << "Tax Code updated" << "16";
        QTest::newRow("overwrite no") << "2" << "16" << int(MsgAnswer::No) << VatCodes::SaveResult::NotUpdated << "Tax Code not updated" << "15";
        // Codes are numbers: "02" is code 2, not a new code that would clash with it.
        QTest::newRow("leading zero") << "02" << "17" << int(MsgAnswer::Yes) << VatCodes::SaveResult::Updated << "Tax Code updated" << "17";
    }
    void save()
    {
        QFETCH(QString, code);
        QFETCH(QString, rate);
        QFETCH(int, answer);
        QFETCH(VatCodes::SaveResult, result);
        QFETCH(QString, message);
        QFETCH(QString, storedRate);
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        db.execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE, TIMETRANS) VALUES (2, 15, 'VT', 'A', ?)",
                   {QDate(2020, 1, 1)});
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
        const int codeNo = code.toInt();
        const auto row = db.firstRow("SELECT TAXAMOUNT, TAXSTATUS, FISCALVATCODE, TIMETRANS FROM TAXCODES WHERE TAXCODE = ?", {codeNo});
        if (storedRate.isEmpty()) {
            QVERIFY(!row);
            return;
        }
        QVERIFY(row);
        QCOMPARE(Money::fromVariant(row->value(0)), *Money::parse(storedRate));
        if (codeNo == 2) {  // status and fiscal letter are never touched
            QCOMPARE(row->value(1).toString(), QStringLiteral("VT"));
            QCOMPARE(row->value(2).toString(), QStringLiteral("A"));
            QCOMPARE(row->value(3).toDate(), result == VatCodes::SaveResult::Updated ? QDate(2026, 7, 7) : QDate(2020, 1, 1));
        } else {
            QVERIFY(row->value(1).isNull());
            QCOMPARE(row->value(3).toDate(), QDate(2026, 7, 7));
        }
    }

    void window()
    {
        test::TestEnv env({reference::schemaModule()});
        env.db().execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE) VALUES (4, 12.5, 'VT', 'B')");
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

        // A code that is not a number makes the look-up fail with the standard box.
        env.messages().clear();
        code->setText("x");
        rate->setFocus();
        QCOMPARE(env.messages().texts(), QStringList{"13 Type mismatch"});
        QCOMPARE(rate->text(), QStringLiteral("0"));

        QTest::keyClick(rate, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // Closed, the window is unloaded: the next use opens it afresh.
    void reopensFresh()
    {
        test::TestEnv env({reference::schemaModule()});
        env.db().execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (1, 15)");
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmVATCodes", [] { return new reference::frmVATCodes; });
        r.show("frmVATCodes");
        auto* first = r.loaded("frmVATCodes");
        QVERIFY(first);
        QCOMPARE(first->findChild<QLineEdit*>("TxtTaxAmt")->text(), QStringLiteral("15.00"));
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
