// The kit's masked date box (a batch expiry: a date or nothing) typed into by
// keys as an operator types: the keys mean what they mean in the date box
// ("15/12/26" is 15/12/2026), with slashes or as digits, over an empty mask
// or over the date the box showed; a text that is no date stays as typed and
// reads as no date; a part typed over changes that part, a whole date typed
// or pasted over a part is the date kept.
#include "core/formats.h"
#include "core/messages.h"
#include "core/ui/formwindow.h"
#include "core/ui/maskeddatebox.h"
#include "pastedates.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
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
    std::shared_ptr<test::ScriptedMessages> m_boxes;

private Q_SLOTS:
    void initTestCase()
    {
        m_boxes = std::make_shared<test::ScriptedMessages>();
        setMessageService(m_boxes);
    }
    void cleanup() { m_w.reset(); }

    // The sample window shown (the box holding `held` unless null) and
    // active, the focus on the box before the date: whether it came up.
    bool showSample(const QString& held = QString())
    {
        m_w = std::make_unique<frmExpirySample>();
        if (!held.isNull()) m_w->mskExpiryDate->setText(held);
        m_w->show();
        m_w->activateWindow();
        if (!QTest::qWaitForWindowActive(m_w.get())) return false;
        m_w->txtBatchNo->setFocus();
        return true;
    }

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

    // Text pasted (Ctrl+V, Shift+Insert, the box's menu) with a part of the
    // date selected, or dropped on that part, over a date typed in or over
    // the empty mask: a date, day first or year first with dashes, is the
    // date kept whole; any other text is refused with the date boxes' word
    // and the box keeps what it showed, never written into a part
    // (2027-01-20 on the year of 15/12/2026 was 15/12/2022).
    void pastedOrDroppedWholeOrRefused_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("held");  // typed into the box before
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");  // after leaving
        QTest::addColumn<bool>("refused");
        for (const test::PasteWay way : {test::PasteWay::CtrlV, test::PasteWay::ShiftInsert, test::PasteWay::Menu, test::PasteWay::Drop})
            for (int part = 0; part < 3; ++part) {
                const QString where = test::pasteWayName(way) + QStringLiteral(" on the ") + QLatin1String(test::kDateParts[part].name);
                const auto row = [&](const char* what, const char* held, const char* text, const char* shown, bool refused) {
                    QTest::newRow(qPrintable(where + QStringLiteral(", ") + QLatin1String(what))) << int(way) << part << held << text << shown << refused;
                };
                row("year first", "15122026", "2027-01-20", "20/01/2027", false);
                row("year first, one-digit parts", "15122026", "2027-1-5", "05/01/2027", false);
                row("day first", "15122026", "20/01/2027", "20/01/2027", false);
                row("day first, six digits", "15122026", "200127", "20/01/2027", false);
                row("year first with slashes", "15122026", "2027/01/20", "15/12/2026", true);
                row("a part's digits", "15122026", "12", "15/12/2026", true);
                row("words", "15122026", "next Tuesday", "15/12/2026", true);
                row("31 November", "15122026", "31/11/2026", "15/12/2026", true);
                row("year first over the empty mask", "", "2027-01-20", "20/01/2027", false);
                row("words over the empty mask", "", "next Tuesday", "__/__/____", true);
            }
    }
    void pastedOrDroppedWholeOrRefused()
    {
        QFETCH(int, way);
        QFETCH(int, part);
        QFETCH(QString, held);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        test::ScriptedMessages* boxes = m_boxes.get();
        boxes->clear();
        QVERIFY(showSample());
        ui::MaskedDateBox* box = m_w->mskExpiryDate;
        QTest::keyClick(m_w->txtBatchNo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, held);
        const QString before = box->displayText();
        QString why;
        QVERIFY2(test::pasteOnPart(box, box, test::PasteWay(way), test::kDateParts[part], text, &why), qPrintable(why));
        if (refused) {
            QTRY_COMPARE(boxes->boxes.size(), 1);
            QCOMPARE(boxes->texts().first(),
                     QStringLiteral("\"%1\" is not a date.\nType the day, the month and the year: 15/01/2027 or 15012027.").arg(text));
            QCOMPARE(boxes->titles().first(), QStringLiteral("Date"));
            QCOMPARE(box->displayText(), before);
        } else {
            QVERIFY2(boxes->boxes.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        }
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_w->txtQty);
        QCOMPARE(box->displayText(), shown);
        QCOMPARE(boxes->boxes.size(), refused ? 1 : 0);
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
        QVERIFY(showSample(held));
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

    // A part of the date shown selected alone (a double click on it) or the
    // cursor put at its start (Home), then keys typed or a text pasted (by
    // Ctrl+V or the box's menu) or dragged from elsewhere and dropped on that
    // part: a part typed alone changes that part; a whole date, however
    // typed, is the date kept, the old one gone; a whole date that is none
    // stays as typed, and one pasted or dropped is refused (the date kept).
    void typedOrPastedOverAPart_data()
    {
        QTest::addColumn<QString>("over");  // "day", "month", "year": a double click on it; "start": Home
        QTest::addColumn<QString>("how");   // "typed", "pasted" (Ctrl+V), "menu" (the box's Paste), "dropped" (on the part)
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");  // after leaving
        QTest::addColumn<QDate>("date");     // invalid: no date
        const QDate jan20(2027, 1, 20);
        QTest::newRow("six digits typed over the day") << "day" << "typed" << "200127" << "20/01/2027" << jan20;
        QTest::newRow("slashes typed over the day") << "day" << "typed" << "20/01/2027" << "20/01/2027" << jan20;
        QTest::newRow("slashes typed over the month") << "month" << "typed" << "20/01/2027" << "20/01/2027" << jan20;
        QTest::newRow("eight digits typed over the month") << "month" << "typed" << "20012027" << "20/01/2027" << jan20;
        QTest::newRow("two-digit year typed over the year") << "year" << "typed" << "20/01/27" << "20/01/2027" << jan20;
        QTest::newRow("six digits typed from the start") << "start" << "typed" << "200127" << "20/01/2027" << jan20;
        QTest::newRow("dashes typed over the year") << "year" << "typed" << "20-01-2027" << "20/01/2027" << jan20;
        QTest::newRow("pasted over the month") << "month" << "pasted" << "20/01/2027" << "20/01/2027" << jan20;
        QTest::newRow("six digits pasted over the day") << "day" << "pasted" << "200127" << "20/01/2027" << jan20;
        QTest::newRow("one-digit parts pasted over the year") << "year" << "pasted" << "1/2/27" << "01/02/2027" << QDate(2027, 2, 1);
        QTest::newRow("pasted by the menu over the day") << "day" << "menu" << "20/01/2027" << "20/01/2027" << jan20;
        QTest::newRow("the day typed alone") << "day" << "typed" << "20" << "20/12/2026" << QDate(2026, 12, 20);
        QTest::newRow("the day typed by one digit") << "day" << "typed" << "3" << "03/12/2026" << QDate(2026, 12, 3);
        QTest::newRow("the month typed alone") << "month" << "typed" << "01" << "15/01/2026" << QDate(2026, 1, 15);
        QTest::newRow("the year typed alone") << "year" << "typed" << "2027" << "15/12/2027" << QDate(2027, 12, 15);
        QTest::newRow("the day and month typed from the start") << "start" << "typed" << "2001" << "20/01/2026" << QDate(2026, 1, 20);
        QTest::newRow("31 November typed over the day stays as typed") << "day" << "typed" << "311126" << "31/11/26__" << QDate();
        QTest::newRow("31 November pasted over the month is refused") << "month" << "pasted" << "31/11/2026" << "15/12/2026" << QDate(2026, 12, 15);
        QTest::newRow("dropped on the month") << "month" << "dropped" << "20/01/2027" << "20/01/2027" << jan20;
        QTest::newRow("dropped on the day") << "day" << "dropped" << "20/01/2027" << "20/01/2027" << jan20;
        QTest::newRow("eight digits dropped on the year") << "year" << "dropped" << "20012027" << "20/01/2027" << jan20;
        QTest::newRow("two-digit year dropped on the day") << "day" << "dropped" << "20/01/27" << "20/01/2027" << jan20;
        QTest::newRow("31 November dropped on the month is refused") << "month" << "dropped" << "31/11/2026" << "15/12/2026" << QDate(2026, 12, 15);
    }
    void typedOrPastedOverAPart()
    {
        QFETCH(QString, over);
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QDate, date);
        QVERIFY(showSample(QStringLiteral("15/12/2026")));
        ui::MaskedDateBox* box = m_w->mskExpiryDate;
        QTest::keyClick(m_w->txtBatchNo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        if (over == QLatin1String("start")) {
            QTest::keyClick(box, Qt::Key_Home);
            QVERIFY(!box->hasSelectedText());
        } else {
            // The middle of the part, double-clicked as the operator does.
            const int at = over == QLatin1String("day") ? 1 : over == QLatin1String("month") ? 4 : 8;
            box->setCursorPosition(at);
            QTest::mouseDClick(box, Qt::LeftButton, {}, box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
            // (The part and the separator after it, as the mask's double click selects.)
            const QString part = over == QLatin1String("day") ? "15" : over == QLatin1String("month") ? "12" : "2026";
            QVERIFY2(box->selectedText() == part || box->selectedText() == part + QLatin1Char('/'), qPrintable(box->selectedText()));
        }
        if (how == QLatin1String("typed")) {
            QTest::keyClicks(box, text);
        } else if (how == QLatin1String("dropped")) {
            // Dragged from another box and let go over the part.
            const QPoint at = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QMimeData dragged;
            dragged.setText(text);
            QVERIFY(test::dragEnters(box, at, dragged));
            // A text refused is a drop not taken: nothing leaves where it came from.
            QCOMPARE(test::dropAt(box, at, dragged), shown != QLatin1String("15/12/2026"));
        } else {
            QGuiApplication::clipboard()->setText(text);
            if (how == QLatin1String("pasted")) {
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            } else {
                QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, box->rect().center(), box->mapToGlobal(box->rect().center()));
                QCoreApplication::sendEvent(box, &menuAsked);
                QMenu* menu = test::shownMenu();
                QVERIFY(menu);
                QAction* paste = test::pasteIn(menu);
                QVERIFY(paste);
                paste->trigger();
                menu->close();
            }
        }
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_w->txtQty);
        QCOMPARE(box->displayText(), shown);
        QCOMPARE(fmt::readMaskedDate(box->displayText()).value_or(QDate()), date);
    }
};

}  // namespace tst_maskeddatebox

QM_TEST_MAIN(tst_maskeddatebox::TstMaskedDateBox)
#include "tst_maskeddatebox.moc"
