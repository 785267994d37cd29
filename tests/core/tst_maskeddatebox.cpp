// The kit's masked date box (a batch expiry: a date or nothing) typed into by
// keys as an operator types: the keys mean what they mean in the date box
// ("15/12/26" is 15/12/2026), with slashes or as digits, over an empty mask
// or over the date the box showed; a text that is no date stays as typed and
// reads as no date.
#include "core/formats.h"
#include "core/ui/formwindow.h"
#include "core/ui/maskeddatebox.h"
#include "testmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

namespace tst_maskeddatebox {

using namespace qm;

// A window as the program's are: a box before the expiry, the expiry and a
// box after it.
class frmExpirySample : public ui::FormWindow {
public:
    QLineEdit* txtBatchNo;
    ui::MaskedDateBox* mskExpiryDate;
    QLineEdit* txtQty;

    frmExpirySample() : FormWindow(QStringLiteral("frmExpirySample"), QStringLiteral("Expiry Sample"))
    {
        txtBatchNo = ui::namedEdit(this, QStringLiteral("txtBatchNo"));
        mskExpiryDate = ui::namedMaskedDate(this, QStringLiteral("mskExpiryDate"));
        txtQty = ui::namedEdit(this, QStringLiteral("txtQty"));
        txtBatchNo->setGeometry(8, 8, 120, 24);
        mskExpiryDate->setGeometry(8, 40, 120, 24);
        txtQty->setGeometry(8, 72, 120, 24);
        ui::tabOrder({txtBatchNo, mskExpiryDate, txtQty});
        resize(200, 110);
    }
};

class TstMaskedDateBox : public QObject {
    Q_OBJECT
    std::unique_ptr<frmExpirySample> m_w;

private Q_SLOTS:
    void cleanup() { m_w.reset(); }

    // The reading behind the box's text, its blanks shown or left out.
    void readsTheMask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");  // invalid: no date
        QTest::newRow("whole date") << "15/12/2026" << QDate(2026, 12, 15);
        QTest::newRow("two-digit year, blanks shown") << "15/12/26__" << QDate(2026, 12, 15);
        QTest::newRow("two-digit year, blanks left out") << "15/12/26" << QDate(2026, 12, 15);
        QTest::newRow("one-digit parts, blanks shown") << "1_/2_/27__" << QDate(2027, 2, 1);
        QTest::newRow("empty mask") << "__/__/____" << QDate();
        QTest::newRow("empty mask, blanks left out") << "//" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("31 November") << "31/11/26__" << QDate();
        QTest::newRow("no year") << "15/12/____" << QDate();
        QTest::newRow("three-digit year") << "15/12/202_" << QDate();
    }
    void readsTheMask()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(fmt::readMaskedDate(text).value_or(QDate()), date);
    }

    // Typed by keys after Tab (or a click) into the box, empty or showing a
    // date, then Tab on: what the box shows and what it reads as.
    void keepsTheDateTyped_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("byMouse");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");  // after leaving
        QTest::addColumn<QDate>("date");     // invalid: no date
        const QDate dec15(2026, 12, 15);
        QTest::newRow("empty, two-digit year") << "" << false << "15/12/26" << "15/12/2026" << dec15;
        QTest::newRow("empty, six digits") << "" << false << "151226" << "15/12/2026" << dec15;
        QTest::newRow("empty, whole date") << "" << false << "15/12/2026" << "15/12/2026" << dec15;
        QTest::newRow("empty, eight digits") << "" << false << "15122026" << "15/12/2026" << dec15;
        QTest::newRow("empty, one-digit parts") << "" << false << "1/2/27" << "01/02/2027" << QDate(2027, 2, 1);
        QTest::newRow("over a date, two-digit year") << "30/11/2026" << false << "15/12/26" << "15/12/2026" << dec15;
        QTest::newRow("over a date, six digits") << "30/11/2026" << false << "151226" << "15/12/2026" << dec15;
        QTest::newRow("over a date, one-digit parts") << "30/11/2026" << false << "1/2/27" << "01/02/2027" << QDate(2027, 2, 1);
        QTest::newRow("clicked into, over a date") << "30/11/2026" << true << "15/12/26" << "15/12/2026" << dec15;
        QTest::newRow("clicked into, empty") << "" << true << "151226" << "15/12/2026" << dec15;
        QTest::newRow("31 November stays as typed") << "" << false << "31/11/26" << "31/11/26__" << QDate();
        QTest::newRow("no year stays as typed") << "30/11/2026" << false << "15/12" << "15/12/____" << QDate();
    }
    void keepsTheDateTyped()
    {
        QFETCH(QString, held);
        QFETCH(bool, byMouse);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, date);
        m_w = std::make_unique<frmExpirySample>();
        m_w->mskExpiryDate->setText(held);
        m_w->show();
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        m_w->txtBatchNo->setFocus();
        if (byMouse) {
            QTest::mouseClick(m_w->mskExpiryDate, Qt::LeftButton, {}, QPoint(m_w->mskExpiryDate->width() / 2, m_w->mskExpiryDate->height() / 2));
            QTRY_COMPARE(m_w->mskExpiryDate->selectedText(), m_w->mskExpiryDate->displayText());
        } else {
            QTest::keyClick(m_w->txtBatchNo, Qt::Key_Tab);
            QCOMPARE(m_w->mskExpiryDate->selectedText(), m_w->mskExpiryDate->displayText());
        }
        QCOMPARE(QApplication::focusWidget(), m_w->mskExpiryDate);
        QTest::keyClicks(m_w->mskExpiryDate, typed);
        QTest::keyClick(m_w->mskExpiryDate, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_w->txtQty);
        QCOMPARE(m_w->mskExpiryDate->displayText(), shown);
        QCOMPARE(fmt::readMaskedDate(m_w->mskExpiryDate->displayText()).value_or(QDate()), date);
        QCOMPARE(fmt::readMaskedDate(m_w->mskExpiryDate->text()).value_or(QDate()), date);
    }
};

}  // namespace tst_maskeddatebox

QM_TEST_MAIN(tst_maskeddatebox::TstMaskedDateBox)
#include "tst_maskeddatebox.moc"
