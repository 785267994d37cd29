// The remittance window driven through its boxes: choosing the account,
// entering, editing and removing lines, saving and importing.
#include "windowtest.h"
#include "core/globals.h"
#include "pharmacy/ui/frmaccpayments.h"
#include "remitfixture.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace qm;
using namespace qm::pharmacy;

namespace tst_remittancewindow {

using qm::test::control;
using qm::test::typeInto;

struct WindowFixture : test::RemitFixture {
    frmAccPayments w;
    WindowFixture()
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(w, name); }
    QTableView* grid() { return control<QTableView>(w, "dgClaims"); }
    // A script typed and its award typed, then the award box left for the reference.
    void line(const QString& script, const QString& award)
    {
        typeInto(edit("txtScriptNo"), script);
        edit("txtAwarded")->setFocus();
        typeInto(edit("txtAwarded"), award);
        edit("txtReference")->setFocus();
    }
    QString cell(int row, int column) { return grid()->model()->index(row, column).data().toString(); }
};

class TstRemittanceWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void accountChoice()
    {
        WindowFixture f;
        QCOMPARE(f.w.windowTitle(), "Medical Aid Payments Reconciliation");
        QCOMPARE(f.edit("txtTotal")->text(), "0.00");
        QCOMPARE(f.edit("txtAccountPaymentID")->text(), "11");
        QCOMPARE(control<QComboBox>(f.w, "cboMedicalAid")->currentText(), "CIMAS");
        QVERIFY(!f.edit("txtAccSurname")->isEnabled());
        QCOMPARE(f.edit("txtAccountNo")->maxLength(), 8);
        // The system account and an unknown number leave no account, silently.
        for (const char* no : {"Sys001", "CIM%"}) {
            typeInto(f.edit("txtAccountNo"), QString::fromLatin1(no));
            f.edit("txtScriptNo")->setFocus();
            QCOMPARE(f.edit("txtAccountNo")->text(), "");
            QCOMPARE(f.edit("txtAccountID")->text(), "0");
        }
        control<QComboBox>(f.w, "cboMedicalAid")->setEditText("psmas");
        typeInto(f.edit("txtAccountNo"), "cim001");
        f.edit("txtScriptNo")->setFocus();
        QCOMPARE(f.edit("txtAccountNo")->text(), "CIM001");
        QCOMPARE(f.edit("txtAccSurname")->text(), "Cimas");
        QCOMPARE(f.edit("txtAccFirstName")->text(), "Medical");
        QCOMPARE(f.edit("txtAccountID")->text(), "50");
        QCOMPARE(f.edit("txtGLDebtorAccountID")->text(), "700");
        // The society's own account chooses the society.
        QCOMPARE(control<QComboBox>(f.w, "cboMedicalAid")->currentText(), "CIMAS");
        QCOMPARE(f.edit("txtMedicalAidCode")->text(), "1");
        QCOMPARE(f.env.messages().texts(), QStringList());
    }

    // Lines entered, one removed with Delete, one taken back with Enter and
    // entered again; Save posts what the grid holds and empties the window.
    void captureAndSave()
    {
        WindowFixture f;
        typeInto(f.edit("txtAccountNo"), "CIM001");
        f.line("100", "80");
        QCOMPARE(f.grid()->model()->rowCount(), 1);
        QCOMPARE(f.cell(0, 1), "Moyo Tendai");
        QCOMPARE(f.cell(0, 2), "100.00");
        QCOMPARE(f.cell(0, 3), "80.00");
        f.line("200", "100");
        QCOMPARE(f.cell(1, 7), "2.5");
        QCOMPARE(f.edit("txtTotal")->text(), "180.00");

        f.grid()->setCurrentIndex(f.grid()->model()->index(0, 0));
        QTest::keyClick(f.grid(), Qt::Key_Delete);
        QCOMPARE(f.grid()->model()->rowCount(), 1);
        QCOMPARE(f.edit("txtTotal")->text(), "100.00");
        f.grid()->setCurrentIndex(f.grid()->model()->index(0, 0));
        QTest::keyClick(f.grid(), Qt::Key_Return);
        QCOMPARE(f.edit("txtScriptNo")->text(), "200");
        QCOMPARE(f.edit("txtAwarded")->text(), "0.00");
        QCOMPARE(f.edit("txtTotal")->text(), "0.00");
        typeInto(f.edit("txtAwarded"), "90");
        f.edit("txtReference")->setFocus();
        QCOMPARE(f.grid()->model()->rowCount(), 1);
        QCOMPARE(f.cell(0, 3), "90.00");
        QCOMPARE(f.edit("txtTotal")->text(), "90.00");

        typeInto(f.edit("txtReference"), "EFT 77");
        control<QPushButton>(f.w, "cmdSave")->click();
        QCOMPARE(f.env.messages().texts(), QStringList());
        QCOMPARE(f.money("SELECT ACC_PAYMENT FROM TRANSACTIONS WHERE SCRIPTNO = 200"), Money(36));
        QCOMPARE(f.count("TRANSACTIONS"), 1);
        QCOMPARE(f.grid()->model()->rowCount(), 0);
        QCOMPARE(f.edit("txtTotal")->text(), "0.00");
        QCOMPARE(f.edit("txtAccountNo")->text(), "");
        QCOMPARE(f.edit("txtReference")->text(), "");
    }

    // A script of parts finer than a cent (18.055 and 7.205): the window
    // claims what was charged, 25.27, each part to the cent, and proposes
    // it; that award saves, and the society's balance falls by it.
    void claimOfPartsFinerThanACent()
    {
        WindowFixture f;
        f.db().execute("UPDATE SCRIPT SET SELLINGPRICE = 48.055 WHERE SCRIPTNO = 100");
        f.db().execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, PRODUCTCODE, "
                       "PACKSIZE, QUANTITY, SELLINGPRICE, SHORTFALL) VALUES (100, 2, 1, 10, 0, 1, 101, 1, 1, 7.205, 0)");
        typeInto(f.edit("txtAccountNo"), "CIM001");
        typeInto(f.edit("txtScriptNo"), "100");
        f.edit("txtAwarded")->setFocus();
        QCOMPARE(f.edit("txtClaimed")->text(), "25.27");
        QCOMPARE(f.edit("txtAwarded")->text(), "25.27");
        f.edit("txtReference")->setFocus();
        QCOMPARE(f.cell(0, 2), "25.27");
        QCOMPARE(f.cell(0, 3), "25.27");
        typeInto(f.edit("txtReference"), "EFT 78");
        control<QPushButton>(f.w, "cmdSave")->click();
        QCOMPARE(f.env.messages().texts(), QStringList());
        QCOMPARE(f.money("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 50"), *Money::parse("224.73"));
        QCOMPARE(f.money("SELECT UNPAIDSCRIPTS FROM PATIENTDEPENDENTS WHERE MEMBERCODE = 10 AND DEPENDENTID = 0"), Money());
    }

    // F6 empties the capture, also a line taken back for editing; the next
    // line is added as a new one. The thirteenth line brings row 4 to the top.
    void cancelAndScroll()
    {
        WindowFixture f;
        typeInto(f.edit("txtAccountNo"), "CIM001");
        f.line("100", "80");
        f.grid()->setCurrentIndex(f.grid()->model()->index(0, 0));
        QTest::keyClick(f.grid(), Qt::Key_Return);
        typeInto(f.edit("txtReference"), "EFT 1");
        QTest::keyClick(f.edit("txtReference"), Qt::Key_F6);
        QCOMPARE(f.grid()->model()->rowCount(), 0);
        QCOMPARE(f.edit("txtTotal")->text(), "0.00");
        QCOMPARE(f.edit("txtAccountNo")->text(), "");
        QCOMPARE(f.edit("txtReference")->text(), "");
        QCOMPARE(QApplication::focusWidget(), f.edit("txtAccountNo"));
        f.env.messages().clear();
        for (int i = 0; i < 13; ++i) f.line(i % 2 ? "200" : "300", "1");
        QCOMPARE(f.grid()->model()->rowCount(), 13);
        QCOMPARE(f.edit("txtTotal")->text(), "13.00");
        QCOMPARE(f.grid()->rowAt(0), 4);
    }

    // Enter on a script box that holds no number ends the capture at the reference.
    void enterWithoutScriptGoesToReference()
    {
        WindowFixture f;
        f.edit("txtScriptNo")->setFocus();
        QTest::keyClick(f.edit("txtScriptNo"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.edit("txtReference"));
        QCOMPARE(f.env.messages().texts(), QStringList());
    }

    void importReplacesTheLines()
    {
        WindowFixture f;
        f.line("300", "5");
        f.env.writeFile("remit.csv", "Member 5501\r\n2024/03/01,100,Pills,80.00\r\n2024/03/01,100,Cream,20.00\r\nTotal,,,100.00\r\n");
        f.w.chooseImportFile = [&] { return f.env.file("remit.csv"); };
        control<QPushButton>(f.w, "cmdImport")->click();
        QCOMPARE(f.env.messages().texts(), QStringList{"All Remittance lines imported successfully"});
        QCOMPARE(f.grid()->model()->rowCount(), 1);
        QCOMPARE(f.cell(0, 0), "100");
        QCOMPARE(f.cell(0, 3), "100.00");
        QCOMPARE(f.edit("txtTotal")->text(), "100.00");
    }

    // The import's closing message stands alone over the grid it speaks of:
    // while the operator reads it (the box's own loop running past the half
    // second after which the import's progress window shows itself) no
    // progress window is up, and the grid holds what the import took. As
    // "message | progress window shown | the grid's scripts" (script 300
    // entered by hand before the import).
    void importMessageStandsAloneOverItsLines_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("seen");
        QTest::newRow("imported") << QByteArray("Member 5501\r\n2024/03/01,100,Pills,80.00\r\nTotal,,,80.00\r\n")
                                  << "All Remittance lines imported successfully | 0 | 100";
        QTest::newRow("some lines skipped")
            << QByteArray("2024/03/01,100,Pills,80.00\r\nTotal\r\n2024/03/01,999,Cream,20.00\r\nTotal\r\n")
            << "Remittance lines imported: 1. Lines skipped: 1. | 0 | 100";
        QTest::newRow("refused: the grid stays as it was")
            << QByteArray("Member 5501\r\nTotal,,,100.00\r\n")
            << "The remittance file holds no line that begins with a date. Nothing was imported. | 0 | 300";
    }
    void importMessageStandsAloneOverItsLines()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, seen);
        WindowFixture f;
        f.line("300", "5");
        f.env.writeFile("remit.csv", file);
        f.w.chooseImportFile = [&] { return f.env.file("remit.csv"); };
        QStringList shown;
        f.env.messages().onShow = [&](const Message& m) {
            QTest::qWait(800);
            auto* progress = f.w.findChild<QProgressDialog*>();
            QStringList scripts;
            for (int r = 0; r < f.grid()->model()->rowCount(); ++r) scripts << f.cell(r, 0);
            shown << QStringLiteral("%1 | %2 | %3").arg(m.text).arg(int(progress && progress->isVisible())).arg(scripts.join(QLatin1Char(' ')));
        };
        control<QPushButton>(f.w, "cmdImport")->click();
        QCOMPARE(shown, QStringList{seen});
    }
};

}  // namespace tst_remittancewindow

QM_TEST_MAIN(tst_remittancewindow::TstRemittanceWindow)
#include "tst_remittancewindow.moc"
