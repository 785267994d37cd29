// The kit's date box typed into by keys as an operator types: the date typed
// is the date kept, with or without separators, whatever date the box held
// (months of 28, 30 and 31 days, a leap day); a text that is no date is
// refused and never becomes another date; Tab and Enter leave the box, and
// what is typed next lands in the next box; the arrow keys step, the calendar
// drops down; window keys and leave hooks see the date typed; a whole date
// typed over one part selected is the date typed.
#include "core/formats.h"
#include "core/messages.h"
#include "core/ui/formwindow.h"
#include "testmain.h"
#include "pastedates.h"
#include "testsupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace tst_datebox {

using namespace qm;

// A window as the program's are: a date box, the box after it, a command on
// F2 and a leave hook on the date, each noting the date it saw.
class frmDateSample : public ui::FormWindow {
public:
    ui::DateBox* dtpDate;
    QLineEdit* txtSupplier;
    QLineEdit* txtOther;
    std::unique_ptr<ui::CommandRow> commands;
    QList<QDate> commandSaw, hookSaw;

    frmDateSample() : FormWindow(QStringLiteral("frmDateSample"), QStringLiteral("Date Sample"))
    {
        dtpDate = ui::namedDateEdit(this, QStringLiteral("dtpDate"));
        txtSupplier = ui::namedEdit(this, QStringLiteral("TxtSupName"));
        txtOther = ui::namedEdit(this, QStringLiteral("txtOther"));
        dtpDate->setGeometry(8, 8, 120, 24);
        txtSupplier->setGeometry(8, 40, 160, 24);
        txtOther->setGeometry(8, 72, 160, 24);
        commands = std::make_unique<ui::CommandRow>(
            this, std::initializer_list<ui::Command>{{QStringLiteral("&Print"), QStringLiteral("cmdPrint"),
                                                      [this] { commandSaw << dtpDate->date(); }, Qt::Key_F2}});
        commands->place(8, 104, 80, 25, 4);
        ui::onFocusOut(dtpDate, [this] { hookSaw << dtpDate->date(); });
        ui::tabOrder({dtpDate, txtSupplier, txtOther});
        resize(260, 140);
    }
};

QLineEdit* textOf(QDateEdit* d) { return d->findChild<QLineEdit*>(); }

class TstDateBox : public QObject {
    Q_OBJECT
    std::shared_ptr<test::ScriptedMessages> m_boxes;
    std::unique_ptr<frmDateSample> m_w;

    // The window shown and active, the date box holding `held`, entered by
    // Shift+Tab from the box after it, as an operator comes back to it.
    frmDateSample* open(const QDate& held)
    {
        m_w = std::make_unique<frmDateSample>();
        m_w->dtpDate->setDate(held);
        m_w->show();
        m_w->activateWindow();
        if (!QTest::qWaitForWindowActive(m_w.get())) return nullptr;
        m_w->txtSupplier->setFocus();
        QTest::keyClick(m_w->txtSupplier, Qt::Key_Backtab);
        if (QApplication::focusWidget() != m_w->dtpDate) return nullptr;
        m_boxes->clear();
        m_w->hookSaw.clear();
        return m_w.get();
    }

    // Out of the box and back into it by keys.
    static void reenter(frmDateSample* w)
    {
        QTest::keyClick(w->dtpDate, Qt::Key_Tab);
        QTest::keyClick(w->txtSupplier, Qt::Key_Backtab);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_boxes = std::make_shared<test::ScriptedMessages>();
        setMessageService(m_boxes);
    }
    void cleanup() { m_w.reset(); }

    // The reading behind the box, on its own.
    void readsDayFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");  // invalid: no date
        QTest::newRow("slashes") << "31/12/2026" << QDate(2026, 12, 31);
        QTest::newRow("digits") << "31122026" << QDate(2026, 12, 31);
        QTest::newRow("one digit parts") << "1/2/2027" << QDate(2027, 2, 1);
        QTest::newRow("dashes") << "15-01-2027" << QDate(2027, 1, 15);
        QTest::newRow("points") << "15.01.2027" << QDate(2027, 1, 15);
        QTest::newRow("blanks round") << " 15/01/2027 " << QDate(2027, 1, 15);
        QTest::newRow("two-digit year") << "31/12/26" << QDate(2026, 12, 31);
        QTest::newRow("six digits") << "311226" << QDate(2026, 12, 31);
        QTest::newRow("leap day") << "29/02/2028" << QDate(2028, 2, 29);
        QTest::newRow("no leap day") << "29/02/2027" << QDate();
        QTest::newRow("31 November") << "31/11/2026" << QDate();
        QTest::newRow("month 13") << "01/13/2026" << QDate();
        QTest::newRow("day 0") << "00/12/2026" << QDate();
        QTest::newRow("no year") << "31/12" << QDate();
        QTest::newRow("seven digits") << "3112202" << QDate();
        QTest::newRow("three-digit year") << "31/12/202" << QDate();
        QTest::newRow("a part too many") << "31/12/2026/1" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void readsDayFirst()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(fmt::readDate(text).value_or(QDate()), date);
    }

    // The reading of a text pasted or dropped on a date box: day first, or
    // year first with dashes; nothing else.
    void readsAPastedDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");  // invalid: no date
        QTest::newRow("day first") << "20/01/2027" << QDate(2027, 1, 20);
        QTest::newRow("day first, digits") << "20012027" << QDate(2027, 1, 20);
        QTest::newRow("year first with dashes") << "2027-01-20" << QDate(2027, 1, 20);
        QTest::newRow("year first, one-digit parts") << "2027-1-5" << QDate(2027, 1, 5);
        QTest::newRow("year first, a line's end after it") << "2027-01-20\n" << QDate(2027, 1, 20);
        QTest::newRow("year first with slashes") << "2027/01/20" << QDate();
        QTest::newRow("year first, no such day") << "2026-11-31" << QDate();
        QTest::newRow("year first, month 13") << "2027-13-01" << QDate();
        QTest::newRow("with a time") << "2027-01-20 10:30" << QDate();
        QTest::newRow("words") << "20 January 2027" << QDate();
        QTest::newRow("a day alone") << "12" << QDate();
    }
    void readsAPastedDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(fmt::readPastedDate(text).value_or(QDate()), date);
    }

    // Text pasted (Ctrl+V, Shift+Insert, the box's menu) with a part of the
    // date selected: a date, day first or year first, is the date kept
    // whole; any other text is refused with the box's word and the date it
    // held stays, never written into a part. Nothing dragged is let in.
    void pastedOrDroppedWholeOrRefused_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");  // invalid: refused, the date kept
        const QDate jan20(2027, 1, 20);
        for (const test::PasteWay way : {test::PasteWay::CtrlV, test::PasteWay::ShiftInsert, test::PasteWay::Menu, test::PasteWay::Drop})
            for (int part = 0; part < 3; ++part) {
                const QString where = test::pasteWayName(way) + QStringLiteral(" on the ") + QLatin1String(test::kDateParts[part].name);
                QTest::newRow(qPrintable(where + QStringLiteral(", year first"))) << int(way) << part << "2027-01-20" << jan20;
                QTest::newRow(qPrintable(where + QStringLiteral(", day first"))) << int(way) << part << "20/01/2027" << jan20;
                QTest::newRow(qPrintable(where + QStringLiteral(", year first with slashes"))) << int(way) << part << "2027/01/20" << QDate();
                QTest::newRow(qPrintable(where + QStringLiteral(", a part's digits"))) << int(way) << part << "12" << QDate();
                QTest::newRow(qPrintable(where + QStringLiteral(", words"))) << int(way) << part << "next Tuesday" << QDate();
            }
    }
    void pastedOrDroppedWholeOrRefused()
    {
        QFETCH(int, way);
        QFETCH(int, part);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const QDate held(2026, 12, 15);
        frmDateSample* w = open(held);
        QVERIFY(w);
        QString why;
        const bool taken = test::pasteOnPart(w->dtpDate, textOf(w->dtpDate), test::PasteWay(way), test::kDateParts[part], text, &why);
        if (test::PasteWay(way) == test::PasteWay::Drop) {
            // The date box lets nothing dragged in: the date stays, no word.
            QVERIFY2(!taken && why == QStringLiteral("the drag was not let in"), qPrintable(why));
            QCOMPARE(w->dtpDate->date(), held);
            QCOMPARE(textOf(w->dtpDate)->text(), fmt::date(held));
            QVERIFY(m_boxes->boxes.isEmpty());
            return;
        }
        QVERIFY2(taken, qPrintable(why));
        if (date.isValid()) {
            QCOMPARE(w->dtpDate->date(), date);
            QCOMPARE(textOf(w->dtpDate)->text(), fmt::date(date));
            QVERIFY2(m_boxes->boxes.isEmpty(), qPrintable(m_boxes->texts().join(" | ")));
        } else {
            QTRY_COMPARE(m_boxes->boxes.size(), 1);
            QVERIFY2(m_boxes->texts().first().startsWith(QStringLiteral("\"%1\" is not a date").arg(text)), qPrintable(m_boxes->texts().first()));
            QCOMPARE(m_boxes->titles().first(), QStringLiteral("Date"));
            QCOMPARE(w->dtpDate->date(), held);
            QCOMPARE(textOf(w->dtpDate)->text(), fmt::date(held));
        }
        // Left by Tab: the date shown is the date kept, and no more words.
        QTest::keyClick(w->dtpDate, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->txtSupplier);
        QCOMPARE(w->dtpDate->date(), date.isValid() ? date : held);
        QCOMPARE(m_boxes->boxes.size(), date.isValid() ? 0 : 1);
    }

    // Typed by keys into the box over the date it held, then Tab or Enter;
    // what is typed next goes to the box after it.
    void keepsTheDateTyped_data()
    {
        QTest::addColumn<QDate>("held");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QDate>("kept");  // invalid: refused, the date held stays
        const int tab = Qt::Key_Tab, enter = Qt::Key_Return;
        QTest::newRow("slashes over December, month kept") << QDate(2026, 12, 16) << "15/01/2027" << tab << QDate(2027, 1, 15);
        QTest::newRow("slashes over 28 February") << QDate(2027, 2, 28) << "31/03/2027" << tab << QDate(2027, 3, 31);
        QTest::newRow("digits over 30 November") << QDate(2026, 11, 30) << "31122026" << tab << QDate(2026, 12, 31);
        QTest::newRow("slashes over 30 November") << QDate(2026, 11, 30) << "31/12/2026" << enter << QDate(2026, 12, 31);
        QTest::newRow("digits over 31 January into April") << QDate(2027, 1, 31) << "30042027" << enter << QDate(2027, 4, 30);
        QTest::newRow("31st over a 30-day month") << QDate(2026, 6, 15) << "31/07/2026" << tab << QDate(2026, 7, 31);
        QTest::newRow("leap day over 28 February") << QDate(2028, 2, 28) << "29/02/2028" << tab << QDate(2028, 2, 29);
        QTest::newRow("leap day in digits over January") << QDate(2028, 1, 31) << "29022028" << enter << QDate(2028, 2, 29);
        QTest::newRow("short parts") << QDate(2026, 11, 30) << "1/2/2027" << tab << QDate(2027, 2, 1);
        QTest::newRow("two-digit year, taken on leaving") << QDate(2026, 11, 30) << "31/12/26" << enter << QDate(2026, 12, 31);
        QTest::newRow("same date typed again") << QDate(2026, 11, 30) << "30/11/2026" << tab << QDate(2026, 11, 30);
        QTest::newRow("29 February of a common year refused") << QDate(2027, 2, 28) << "29/02/2027" << tab << QDate();
        QTest::newRow("31 November refused") << QDate(2026, 11, 30) << "31/11/2026" << enter << QDate();
        QTest::newRow("31 November in digits refused") << QDate(2026, 10, 31) << "31112026" << tab << QDate();
        QTest::newRow("partial: no year refused") << QDate(2026, 11, 30) << "31/12" << tab << QDate();
        QTest::newRow("partial: digits refused") << QDate(2026, 11, 30) << "3112" << enter << QDate();
    }
    void keepsTheDateTyped()
    {
        QFETCH(QDate, held);
        QFETCH(QString, typed);
        QFETCH(int, leaveKey);
        QFETCH(QDate, kept);
        frmDateSample* w = open(held);
        QVERIFY(w);
        // Entered by Shift+Tab, its text is selected: typing replaces it.
        QCOMPARE(textOf(w->dtpDate)->selectedText(), fmt::date(held));
        QSignalSpy changed(w->dtpDate, &QDateEdit::dateChanged);
        QTest::keyClicks(w->dtpDate, typed);
        QTest::keyClick(w->dtpDate, Qt::Key(leaveKey));
        if (kept.isValid()) {
            QCOMPARE(w->dtpDate->date(), kept);
            QCOMPARE(textOf(w->dtpDate)->text(), fmt::date(kept));
            QCOMPARE(m_boxes->boxes.size(), 0);
            QCOMPARE(changed.size(), kept == held ? 0 : 1);
            QCOMPARE(QApplication::focusWidget(), w->txtSupplier);
            QCOMPARE(w->hookSaw, QList<QDate>{kept});
            QTest::keyClicks(w->txtSupplier, QStringLiteral("Sparkle"));
            QCOMPARE(w->txtSupplier->text(), QStringLiteral("Sparkle"));
        } else {
            // Refused: said so, the date held stays, the operator stays in
            // the box with what was typed selected, and the leave hook does
            // not run on a date that was not typed.
            QCOMPARE(m_boxes->titles(), QStringList{"Date"});
            QCOMPARE(m_boxes->texts(),
                     QStringList{"\"" + typed + "\" is not a date.\nType the day, the month and the year: 15/01/2027 or 15012027."});
            QCOMPARE(w->dtpDate->date(), held);
            QCOMPARE(changed.size(), 0);
            QCOMPARE(QApplication::focusWidget(), w->dtpDate);
            QCOMPARE(textOf(w->dtpDate)->text(), typed);
            QTRY_COMPARE(textOf(w->dtpDate)->selectedText(), typed);
            QCOMPARE(w->hookSaw, QList<QDate>{});
            // Typed again, right, it leaves.
            QTest::keyClicks(w->dtpDate, QStringLiteral("01122026"));
            QTest::keyClick(w->dtpDate, Qt::Key(leaveKey));
            QCOMPARE(w->dtpDate->date(), QDate(2026, 12, 1));
            QCOMPARE(QApplication::focusWidget(), w->txtSupplier);
        }
    }

    // A typed date whose year is whole is the box's date at once; Backspace
    // and Delete edit the text as in a plain box.
    void takesADateAsSoonAsItsYearIsWhole()
    {
        frmDateSample* w = open(QDate(2026, 11, 30));
        QVERIFY(w);
        QTest::keyClicks(w->dtpDate, QStringLiteral("3112202"));
        QCOMPARE(w->dtpDate->date(), QDate(2026, 11, 30));
        QCOMPARE(textOf(w->dtpDate)->text(), QStringLiteral("3112202"));
        QTest::keyClick(w->dtpDate, Qt::Key_6);
        QCOMPARE(w->dtpDate->date(), QDate(2026, 12, 31));
        QCOMPARE(textOf(w->dtpDate)->text(), QStringLiteral("31/12/2026"));
        // Letters and an eleventh character go nowhere.
        QTest::keyClicks(w->dtpDate, QStringLiteral("x7"));
        QCOMPARE(textOf(w->dtpDate)->text(), QStringLiteral("31/12/2026"));
        QTest::keyClick(w->dtpDate, Qt::Key_Backspace);
        QTest::keyClick(w->dtpDate, Qt::Key_7);
        QCOMPARE(w->dtpDate->date(), QDate(2027, 12, 31));
        QCOMPARE(m_boxes->boxes.size(), 0);
    }

    // The box a window opens with has its text selected: typing replaces it.
    void windowOpensOnTheBoxSelected()
    {
        m_w = std::make_unique<frmDateSample>();
        m_w->dtpDate->setDate(QDate(2026, 6, 15));
        m_w->show();
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        QTRY_COMPARE(QApplication::focusWidget(), m_w->dtpDate);
        QCOMPARE(textOf(m_w->dtpDate)->selectedText(), QStringLiteral("15/06/2026"));
        QTest::keyClicks(m_w->dtpDate, QStringLiteral("31/07/2026"));
        QTest::keyClick(m_w->dtpDate, Qt::Key_Tab);
        QCOMPARE(m_w->dtpDate->date(), QDate(2026, 7, 31));
    }

    // A part selected by the arrow keys, typed over: the whole text is read
    // when the box is left, never the part alone.
    void typingOverOnePart()
    {
        frmDateSample* w = open(QDate(2026, 6, 15));
        QVERIFY(w);
        QTest::keyClick(w->dtpDate, Qt::Key_Up);
        QCOMPARE(textOf(w->dtpDate)->selectedText(), QStringLiteral("16"));
        QTest::keyClicks(w->dtpDate, QStringLiteral("30"));
        QTest::keyClick(w->dtpDate, Qt::Key_Tab);
        QCOMPARE(w->dtpDate->date(), QDate(2026, 6, 30));
        reenter(w);
        QTest::keyClick(w->dtpDate, Qt::Key_Down);
        QTest::keyClicks(w->dtpDate, QStringLiteral("31"));
        QTest::keyClick(w->dtpDate, Qt::Key_Tab);
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY(m_boxes->texts().constFirst().startsWith(QStringLiteral("\"31/06/2026\" is not a date")));
        QCOMPARE(w->dtpDate->date(), QDate(2026, 6, 29));
        QCOMPARE(QApplication::focusWidget(), w->dtpDate);
    }

    // A part selected alone (a double click on it, or the day stepped by the
    // arrow keys) and typed over: a whole date typed is the date kept,
    // whatever part was selected and however the date is typed; a part typed
    // alone changes that part; a whole date that is no date is refused.
    void typedOverAPart_data()
    {
        QTest::addColumn<QDate>("held");
        QTest::addColumn<QString>("select");  // "day", "month", "year": a double click on it; "up", "down": the day stepped
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("kept");  // invalid: refused, the date the box held before the typing stays
        const QDate nov30(2026, 11, 30), jan15(2027, 1, 15);
        QTest::newRow("day clicked, whole date with slashes") << nov30 << "day" << "15/01/2027" << jan15;
        QTest::newRow("day clicked, whole date in digits") << nov30 << "day" << "15012027" << jan15;
        QTest::newRow("day clicked, two-digit year") << nov30 << "day" << "15/01/27" << jan15;
        QTest::newRow("day clicked, six digits") << nov30 << "day" << "150127" << jan15;
        QTest::newRow("day clicked, one-digit parts") << nov30 << "day" << "1/2/27" << QDate(2027, 2, 1);
        QTest::newRow("day clicked, dashes") << nov30 << "day" << "15-01-2027" << jan15;
        QTest::newRow("day stepped down, slashes") << nov30 << "down" << "15/01/2027" << jan15;
        QTest::newRow("day stepped up, digits") << QDate(2026, 6, 15) << "up" << "31122026" << QDate(2026, 12, 31);
        QTest::newRow("day stepped up, two-digit year") << QDate(2026, 6, 15) << "up" << "31/12/26" << QDate(2026, 12, 31);
        QTest::newRow("month clicked, whole date with slashes") << nov30 << "month" << "15/01/2027" << jan15;
        QTest::newRow("month clicked, whole date in digits") << nov30 << "month" << "15012027" << jan15;
        QTest::newRow("year clicked, whole date with slashes") << nov30 << "year" << "15/01/2027" << jan15;
        QTest::newRow("year clicked, whole date in digits") << nov30 << "year" << "15012027" << jan15;
        QTest::newRow("year clicked, six digits") << nov30 << "year" << "150127" << jan15;
        QTest::newRow("day typed over alone") << nov30 << "day" << "15" << QDate(2026, 11, 15);
        QTest::newRow("day typed over by one digit") << nov30 << "day" << "5" << QDate(2026, 11, 5);
        QTest::newRow("day stepped, then typed over alone") << nov30 << "down" << "15" << QDate(2026, 11, 15);
        QTest::newRow("month typed over alone") << QDate(2026, 11, 15) << "month" << "12" << QDate(2026, 12, 15);
        QTest::newRow("year typed over alone, two digits") << nov30 << "year" << "27" << QDate(2027, 11, 30);
        QTest::newRow("year typed over alone, four digits") << nov30 << "year" << "2027" << QDate(2027, 11, 30);
        QTest::newRow("31 November over the day refused") << QDate(2026, 10, 30) << "day" << "31/11/2026" << QDate();
        QTest::newRow("31 November in digits over the year refused") << QDate(2026, 10, 30) << "year" << "31112026" << QDate();
        QTest::newRow("day 31 typed over alone in November refused") << nov30 << "day" << "31" << QDate();
    }
    void typedOverAPart()
    {
        QFETCH(QDate, held);
        QFETCH(QString, select);
        QFETCH(QString, typed);
        QFETCH(QDate, kept);
        frmDateSample* w = open(held);
        QVERIFY(w);
        QLineEdit* text = textOf(w->dtpDate);
        QString part;
        if (select == QLatin1String("up") || select == QLatin1String("down")) {
            QTest::keyClick(w->dtpDate, select == QLatin1String("up") ? Qt::Key_Up : Qt::Key_Down);
            part = fmt::date(w->dtpDate->date()).left(2);
        } else {
            // The middle of the part, double-clicked as the operator does.
            const int at = select == QLatin1String("day") ? 1 : select == QLatin1String("month") ? 4 : 8;
            part = fmt::date(held).mid(at == 1 ? 0 : at == 4 ? 3 : 6, at == 8 ? 4 : 2);
            text->setCursorPosition(at);
            QTest::mouseDClick(text, Qt::LeftButton, {}, text->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
        }
        QCOMPARE(text->selectedText(), part);
        const QDate before = w->dtpDate->date();
        QTest::keyClicks(w->dtpDate, typed);
        QTest::keyClick(w->dtpDate, Qt::Key_Tab);
        if (kept.isValid()) {
            QCOMPARE(w->dtpDate->date(), kept);
            QCOMPARE(text->text(), fmt::date(kept));
            QCOMPARE(m_boxes->boxes.size(), 0);
            QCOMPARE(QApplication::focusWidget(), w->txtSupplier);
            QCOMPARE(w->hookSaw, QList<QDate>{kept});
        } else {
            QCOMPARE(m_boxes->titles(), QStringList{"Date"});
            QCOMPARE(w->dtpDate->date(), before);
            QCOMPARE(QApplication::focusWidget(), w->dtpDate);
            QCOMPARE(w->hookSaw, QList<QDate>{});
        }
    }

    // Tab and Shift+Tab leave at once; Tab into the box selects it all too.
    void tabAndShiftTabLeaveAtOnce()
    {
        frmDateSample* w = open(QDate(2026, 11, 30));
        QVERIFY(w);
        QTest::keyClick(w->dtpDate, Qt::Key_Backtab);
        QWidget* before = QApplication::focusWidget();
        QVERIFY(before && before != w->dtpDate);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->dtpDate);
        QCOMPARE(textOf(w->dtpDate)->selectedText(), QStringLiteral("30/11/2026"));
        QTest::keyClick(w->dtpDate, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->txtSupplier);
        QCOMPARE(w->dtpDate->date(), QDate(2026, 11, 30));
    }

    // The arrow keys step the day (the part entering by Tab chose), from the
    // date typed when there is one.
    void arrowKeysStep()
    {
        frmDateSample* w = open(QDate(2026, 12, 16));
        QVERIFY(w);
        QTest::keyClick(w->dtpDate, Qt::Key_Up);
        QCOMPARE(w->dtpDate->date(), QDate(2026, 12, 17));
        QTest::keyClick(w->dtpDate, Qt::Key_Down);
        QTest::keyClick(w->dtpDate, Qt::Key_Down);
        QCOMPARE(w->dtpDate->date(), QDate(2026, 12, 15));
        // Typed, then stepped: from the typed date, up to a leap day.
        reenter(w);
        QTest::keyClicks(w->dtpDate, QStringLiteral("28/2/28"));
        QTest::keyClick(w->dtpDate, Qt::Key_Up);
        QCOMPARE(w->dtpDate->date(), QDate(2028, 2, 29));
        QCOMPARE(textOf(w->dtpDate)->text(), QStringLiteral("29/02/2028"));
        // A text that is no date gives way to the date held.
        reenter(w);
        QTest::keyClicks(w->dtpDate, QStringLiteral("31/11"));
        QTest::keyClick(w->dtpDate, Qt::Key_Down);
        QCOMPARE(w->dtpDate->date(), QDate(2028, 2, 28));
        // The date held could not step up (31 March); the date typed can.
        w->dtpDate->setDate(QDate(2027, 3, 31));
        reenter(w);
        QTest::keyClicks(w->dtpDate, QStringLiteral("28/2/28"));
        QTest::keyClick(w->dtpDate, Qt::Key_Up);
        QCOMPARE(w->dtpDate->date(), QDate(2028, 2, 29));
        QCOMPARE(m_boxes->boxes.size(), 0);
    }

    // The calendar drops down from the box's button, or by Alt+Down as a
    // list does (never stepping the date), on the date typed, and the date
    // picked in it is the box's.
    void calendarPopup_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("its button") << false;
        QTest::newRow("Alt+Down") << true;
    }
    void calendarPopup()
    {
        QFETCH(bool, byKey);
        frmDateSample* w = open(QDate(2026, 11, 30));
        QVERIFY(w);
        QTest::keyClicks(w->dtpDate, QStringLiteral("1/1/27"));
        if (byKey) QTest::keyClick(w->dtpDate, Qt::Key_Down, Qt::AltModifier);
        else QTest::mouseClick(w->dtpDate, Qt::LeftButton, {}, QPoint(w->dtpDate->width() - 6, w->dtpDate->height() / 2));
        QCalendarWidget* calendar = nullptr;
        QTRY_VERIFY((calendar = w->dtpDate->calendarWidget()) && calendar->isVisible());
        QCOMPARE(w->dtpDate->date(), QDate(2027, 1, 1));
        QCOMPARE(calendar->selectedDate(), QDate(2027, 1, 1));
        QWidget* days = QApplication::focusWidget() ? QApplication::focusWidget() : calendar;
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(w->dtpDate->date(), QDate(2027, 1, 2));
        QCOMPARE(textOf(w->dtpDate)->text(), QStringLiteral("02/01/2027"));
        QCOMPARE(m_boxes->boxes.size(), 0);
    }

    // A window key pressed in the box acts on the date typed there; one that
    // is no date is refused and the command does not run.
    void windowKeyActsOnTheDateTyped()
    {
        frmDateSample* w = open(QDate(2026, 11, 30));
        QVERIFY(w);
        QTest::keyClicks(w->dtpDate, QStringLiteral("31/12/26"));
        QTest::keyClick(w->dtpDate, Qt::Key_F2);
        QCOMPARE(w->commandSaw, QList<QDate>{QDate(2026, 12, 31)});
        QCOMPARE(QApplication::focusWidget(), w->dtpDate);
        reenter(w);
        QTest::keyClicks(w->dtpDate, QStringLiteral("31/11/2026"));
        QTest::keyClick(w->dtpDate, Qt::Key_F2);
        QCOMPARE(w->commandSaw.size(), 1);
        QCOMPARE(m_boxes->texts().size(), 1);
        QCOMPARE(w->dtpDate->date(), QDate(2026, 12, 31));
    }

    // Left by the mouse: the leave hook sees the date typed; a text that is
    // no date keeps the operator in the box.
    void leftByTheMouse()
    {
        frmDateSample* w = open(QDate(2026, 11, 30));
        QVERIFY(w);
        QTest::keyClicks(w->dtpDate, QStringLiteral("311226"));
        QTest::mouseClick(w->txtOther, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w->txtOther);
        QCOMPARE(w->hookSaw, QList<QDate>{QDate(2026, 12, 31)});
        // Clicked into, the box selects its text once the click is done.
        QTest::mouseClick(textOf(w->dtpDate), Qt::LeftButton, {}, QPoint(10, 5));
        QCOMPARE(QApplication::focusWidget(), w->dtpDate);
        QTRY_COMPARE(textOf(w->dtpDate)->selectedText(), QStringLiteral("31/12/2026"));
        QTest::keyClicks(w->dtpDate, QStringLiteral("31/11/2026"));
        QTest::mouseClick(w->txtOther, Qt::LeftButton);
        QCOMPARE(m_boxes->texts().size(), 1);
        QCOMPARE(QApplication::focusWidget(), w->dtpDate);
        QCOMPARE(textOf(w->dtpDate)->text(), QStringLiteral("31/11/2026"));
        QTRY_COMPARE(textOf(w->dtpDate)->selectedText(), QStringLiteral("31/11/2026"));
        QCOMPARE(w->dtpDate->date(), QDate(2026, 12, 31));
        QCOMPARE(w->hookSaw.size(), 1);
        // A click on a command's button: the box refused this text already,
        // so the command stops with no second box, the button not left
        // pressed.
        auto* print = w->commands->button(QStringLiteral("cmdPrint"));
        QTest::mouseClick(print, Qt::LeftButton);
        QCOMPARE(m_boxes->texts().size(), 1);
        QCOMPARE(QApplication::focusWidget(), w->dtpDate);
        QCOMPARE(w->commandSaw, QList<QDate>{});
        QVERIFY(!print->isDown());
        QCOMPARE(textOf(w->dtpDate)->text(), QStringLiteral("31/11/2026"));
        // Clicked again once the date is right, the command runs on it.
        QTest::keyClicks(w->dtpDate, QStringLiteral("30/11/2026"));
        QTest::mouseClick(print, Qt::LeftButton);
        QCOMPARE(w->commandSaw, QList<QDate>{QDate(2026, 11, 30)});
    }
};

}  // namespace tst_datebox

QM_TEST_MAIN(tst_datebox::TstDateBox)
#include "tst_datebox.moc"
