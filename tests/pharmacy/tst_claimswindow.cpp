// The claim window driven through its controls: the list fills by itself as
// it opens, Export writes the files and disables itself, and three seconds
// later the report is written and the success box shown; a society that is
// missing is said so and the export refuses.
#include "claimfixture.h"
#include "core/ui/windowregistry.h"
#include "pharmacy/module.h"
#include "pharmacy/ui/frmdebtorediexport.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

using namespace qm;
using namespace qm::pharmacy;

namespace tst_claimswindow {

// Opens the window on a fresh set of claims for each test. The window pointer is a member of the
// derived struct, so it is destroyed before the ClaimFixture base. Id 77 keeps the account number
// CIM001 but points at an account without a society.
struct WindowFixture : test::ClaimFixture {
    std::unique_ptr<frmDebtorEdiExport> w;

    explicit WindowFixture(int accountId = 50)
    {
        // Scripts and clock come before the window, because the list fills without a further step
        // once it is shown. 10 March 2026 is what makes the period read 1 to 10 March.
        standardScripts();
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        w = std::make_unique<frmDebtorEdiExport>();
        w->takeInput(debtors::AccountShown{QStringLiteral("CIM001"), accountId});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    template <class T>
    T* child(const char* name) const
    {
        // Type and object name must both match, and a miss gives null, which the callers
        // dereference. Renaming a control or changing its class therefore breaks these tests.
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    QTableWidget* grid() const { return child<QTableWidget>("gridDebtor"); }
    QString text(const char* name) const { return child<QLineEdit>(name)->text(); }
};

class TstClaimsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listThenExportThenReport()
    {
        WindowFixture f;
        // Polls rather than compares once, since the rows arrive through the event loop after the
        // window is shown.
        QTRY_COMPARE(f.grid()->rowCount(), 2);
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Debtors EDI Exports"));
        QCOMPARE(f.text("txtAccountNo"), QStringLiteral("CIM001"));
        QCOMPARE(f.text("txtAccountName"), QStringLiteral("Cimas Medical"));
        QCOMPARE(f.text("txtMedicalAidName"), QStringLiteral("CIMAS"));
        QCOMPARE(f.text("txtMedicalAidNo"), QStringLiteral("1"));
        QCOMPARE(f.text("txtClaimCode"), QStringLiteral("12345"));
        QCOMPARE(f.text("txtMixtureCode"), QStringLiteral("777"));
        QCOMPARE(f.child<QDateEdit>("dtpSDate")->date(), QDate(2026, 3, 1));
        QCOMPARE(f.child<QDateEdit>("dtpEDate")->date(), QDate(2026, 3, 10));
        QVERIFY(f.child<QRadioButton>("optNew")->isChecked());
        QCOMPARE(f.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Date"));
        QCOMPARE(f.grid()->item(0, 0)->text(), QStringLiteral("09/03/2026"));
        QCOMPARE(f.grid()->item(0, 1)->text(), QStringLiteral("507"));
        QCOMPARE(f.grid()->item(0, 3)->text(), QStringLiteral("1.23"));
        QCOMPARE(f.grid()->item(0, 4)->text(), QString());
        // Every date and amount whole inside the grid: the description gives way.
        QApplication::processEvents();
        QCOMPARE(test::cutColumns(f.grid(), 2), QString());
        QTRY_VERIFY(!f.grid()->horizontalScrollBar()->isVisible());
        // The options play no part in the list.
        f.child<QRadioButton>("optResubs")->setChecked(true);
        QTest::keyClick(f.grid(), Qt::Key_F8);
        QCOMPARE(f.grid()->rowCount(), 2);
        f.child<QRadioButton>("optNew")->setChecked(true);

        QPushButton* exportButton = f.child<QPushButton>("cmdExport");
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QVERIFY(!exportButton->isEnabled());
        // The name of the report is already shown here, although the report itself is checked for
        // only after the success box.
        QCOMPARE(f.text("txtFileName"), QStringLiteral("CIMAS120345_000042RPT.rtf"));
        QCOMPARE(f.child<QProgressBar>("Progress")->value(), 100);
        QVERIFY(QFile::exists(f.claimFolder() + "/CIMAS120345_000042HDR.txt"));
        // Must stay ahead of the wait below: it proves that the click alone reports no success.
        QVERIFY(f.env.messages().texts().isEmpty());
        // The report comes after three seconds, so six leave slack for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(f.env.messages().texts(), QStringList{"File Exported Successfully"}, 6000);
        QCOMPARE(f.env.messages().titles(), QStringList{"EDI Exports"});
        QVERIFY(QFile::exists(f.claimFolder() + "/CIMAS120345_000042RPT.rtf"));
        // Success does not enable the button again, so this window cannot export the same list
        // twice.
        QVERIFY(!exportButton->isEnabled());
        QTest::keyClick(f.grid(), Qt::Key_Escape);
        QVERIFY(!f.w->isVisible());
    }

    // An account no society owns: the warning, the code "0", and Export
    // refuses with "Select the medicalaid".
    void accountWithoutSociety()
    {
        WindowFixture f(77);
        QTRY_COMPARE(f.env.messages().texts(), QStringList{"Medical Aid Improperly Configured. Call Helpdesk for assistance"});
        QCOMPARE(f.env.messages().titles(), QStringList{"EDI Error"});
        QCOMPARE(f.text("txtMedicalAidNo"), QStringLiteral("0"));
        QTest::mouseClick(f.child<QPushButton>("cmdExport"), Qt::LeftButton);
        // The warning from opening is still first in the list, hence last() for the refusal.
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("Select the medicalaid"));
        // Unlike a finished export, a refusal leaves the button usable.
        QVERIFY(f.child<QPushButton>("cmdExport")->isEnabled());
        // 42 is the number the other test finds in its file names as 000042. Finding it unchanged
        // shows that a refused export uses up no number.
        QCOMPARE(f.counters(), QStringLiteral("42:1000"));
    }
};

}  // namespace tst_claimswindow

QM_TEST_MAIN(tst_claimswindow::TstClaimsWindow)
#include "tst_claimswindow.moc"
