// Every registered window, on the demo shop: each date box keeps a whole
// date typed over one part of its date (the day or the year selected), with
// slashes or as digits; every masked date box is the kit's, whose keys
// mean the dates they mean in a date box; and every date box and masked
// date box takes a text pasted or dropped on any part of its date whole
// when it is a date (day first, or year first with dashes) and refuses any
// other with the date boxes' word, its date kept.
#include "app/modules.h"
#include "core/formats.h"
#include "core/ui/datebox.h"
#include "core/ui/maskeddatebox.h"
#include "core/ui/windowregistry.h"
#include "everywindow.h"
#include "pastedates.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace tst_everywindowdates {

using namespace qm;

// A date of the box's range that differs from `held` in its day, its month
// and its year, a later one first (a window may put an end before its start
// back as it is typed); nothing when the range has none.
std::optional<QDate> another(const ui::DateBox* box, const QDate& held)
{
    for (const QDate d : {held.addYears(1).addMonths(1).addDays(1), held.addYears(-1).addMonths(-1).addDays(-1)})
        if (d >= box->minimumDate() && d <= box->maximumDate() && d.day() != held.day() && d.month() != held.month()) return d;
    return std::nullopt;
}

// The keys typed over the part of the box's text from `start`, `length`
// long, selected as a double click or a step of the arrow keys leaves it.
void typeOver(ui::DateBox* box, int start, int length, const QString& keys)
{
    QLineEdit* text = box->findChild<QLineEdit*>();
    text->setSelection(start, length);
    QTest::keyClicks(box, keys);
}

class tst_EveryWindowDates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyDateBoxKeepsAWholeDateTypedOverAPart();
    void everyDateBoxTakesAPastedDateWholeOrRefusesIt();
};

void tst_EveryWindowDates::everyDateBoxKeepsAWholeDateTypedOverAPart()
{
    test::EveryWindowShop shop;
    // A window that asks for something as it opens (a chooser, a prompt)
    // is answered with nothing.
    test::AnswerNothing closer;
    auto& registry = WindowRegistry::instance();
    const QStringList names = test::registeredWindowNames();
    QStringList faults;
    int boxes = 0, masked = 0;
    for (const QString& name : names) {
        QWidget* w = registry.window(name);
        w->show();
        QApplication::processEvents();
        for (ui::DateBox* box : w->findChildren<ui::DateBox*>()) {
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly()) continue;
            const QString where = name + QLatin1Char(' ') + box->objectName();
            const QDate held = box->date();
            const std::optional<QDate> to = another(box, held);
            if (!to) continue;
            ++boxes;
            // Over the day, with slashes; then back over the year, as digits.
            typeOver(box, 0, 2, fmt::date(*to));
            if (box->date() != *to) faults << where + QStringLiteral(": %1 over the day of %2 gave %3").arg(fmt::date(*to), fmt::date(held), box->text());
            typeOver(box, 6, 4, held.toString(QStringLiteral("ddMMyyyy")));
            if (box->date() != held)
                faults << where + QStringLiteral(": %1 over the year of %2 gave %3").arg(held.toString(QStringLiteral("ddMMyyyy")), fmt::date(*to), box->text());
        }
        // A date typed into a masked box means what it means in a date box.
        for (QLineEdit* edit : w->findChildren<QLineEdit*>()) {
            if (edit->inputMask().isEmpty() || qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) continue;
            ++masked;
            if (!qobject_cast<ui::MaskedDateBox*>(edit)) faults << name + QLatin1Char(' ') + edit->objectName() + QStringLiteral(": a masked box not the kit's");
        }
        registry.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closer.stop();
    QVERIFY2(boxes > 20, qPrintable(QString::number(boxes)));
    QVERIFY2(masked >= 3, qPrintable(QString::number(masked)));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

// The date boxes' words said since `from`.
int notADateWords(const test::ScriptedMessages& boxes, qsizetype from)
{
    int n = 0;
    for (qsizetype i = from; i < boxes.boxes.size(); ++i)
        if (boxes.texts().at(i).contains(QLatin1String("\" is not a date"))) ++n;
    return n;
}

void tst_EveryWindowDates::everyDateBoxTakesAPastedDateWholeOrRefusesIt()
{
    test::EveryWindowShop shop;
    test::ScriptedMessages& boxes = shop.env.messages();
    test::AnswerNothing closer;
    auto& registry = WindowRegistry::instance();
    QStringList faults;
    int dateBoxes = 0, maskedBoxes = 0;
    const QList<test::PasteWay> pastes{test::PasteWay::CtrlV, test::PasteWay::ShiftInsert, test::PasteWay::Menu};
    for (const QString& name : test::registeredWindowNames()) {
        QWidget* w = registry.window(name);
        w->show();
        QApplication::processEvents();
        for (ui::DateBox* box : w->findChildren<ui::DateBox*>()) {
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly()) continue;
            QLineEdit* text = box->findChild<QLineEdit*>();
            const QDate held = box->date();
            const std::optional<QDate> to = another(box, held);
            if (!to) continue;
            ++dateBoxes;
            const QString where = name + QLatin1Char(' ') + box->objectName();
            for (const test::PasteWay way : pastes)
                for (const test::DatePart& part : test::kDateParts) {
                    const QString how = QStringLiteral(": %1 on the %2").arg(test::pasteWayName(way), QLatin1String(part.name));
                    // Year first, then back by day first, then text that is none.
                    const struct {
                        QString text;
                        QDate date;  // invalid: refused
                    } gives[] = {{to->toString(QStringLiteral("yyyy-MM-dd")), *to},
                                 {fmt::date(held), held},
                                 {to->toString(QStringLiteral("yyyy/MM/dd")), QDate()},
                                 {QStringLiteral("next Tuesday"), QDate()}};
                    for (const auto& g : gives) {
                        const QDate before = box->date();
                        const qsizetype said = boxes.boxes.size();
                        QString why;
                        if (!test::pasteOnPart(box, text, way, part, g.text, &why)) {
                            faults << where + how + QStringLiteral(", \"%1\": %2").arg(g.text, why);
                            continue;
                        }
                        const QDate kept = g.date.isValid() ? g.date : before;
                        const int words = notADateWords(boxes, said);
                        if (box->date() != kept || text->text() != fmt::date(kept) || words != (g.date.isValid() ? 0 : 1))
                            faults << where + how + QStringLiteral(", \"%1\" over %2 gave %3 (%4) and %5 words")
                                                        .arg(g.text, fmt::date(before), fmt::date(box->date()), text->text())
                                                        .arg(words);
                    }
                }
            // Nothing dragged is let in.
            for (const test::DatePart& part : test::kDateParts) {
                const QDate before = box->date();
                QString why;
                if (test::pasteOnPart(box, text, test::PasteWay::Drop, part, to->toString(QStringLiteral("yyyy-MM-dd")), &why) ||
                    box->date() != before)
                    faults << where + QStringLiteral(": a drop on the %1 was let in (%2)").arg(QLatin1String(part.name), fmt::date(box->date()));
            }
        }
        for (ui::MaskedDateBox* box : w->findChildren<ui::MaskedDateBox*>()) {
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly()) continue;
            ++maskedBoxes;
            const QString where = name + QLatin1Char(' ') + box->objectName();
            const QString held = QStringLiteral("15/12/2026");
            for (const test::PasteWay way : {test::PasteWay::CtrlV, test::PasteWay::ShiftInsert, test::PasteWay::Menu, test::PasteWay::Drop})
                for (const test::DatePart& part : test::kDateParts) {
                    const QString how = QStringLiteral(": %1 on the %2").arg(test::pasteWayName(way), QLatin1String(part.name));
                    const struct {
                        QString text;
                        QString shown;  // empty: refused, the date kept
                    } gives[] = {{QStringLiteral("2027-01-20"), QStringLiteral("20/01/2027")},
                                 {QStringLiteral("20/01/2027"), QStringLiteral("20/01/2027")},
                                 {QStringLiteral("2027/01/20"), QString()},
                                 {QStringLiteral("next Tuesday"), QString()}};
                    for (const auto& g : gives) {
                        box->setText(held);
                        const qsizetype said = boxes.boxes.size();
                        QString why;
                        if (!test::pasteOnPart(box, box, way, part, g.text, &why)) {
                            faults << where + how + QStringLiteral(", \"%1\": %2").arg(g.text, why);
                            continue;
                        }
                        const QString kept = g.shown.isEmpty() ? held : g.shown;
                        // A drop's word comes once the drop is over.
                        if (g.shown.isEmpty()) (void)QTest::qWaitFor([&] { return notADateWords(boxes, said) > 0; });
                        const int words = notADateWords(boxes, said);
                        if (box->displayText() != kept || words != (g.shown.isEmpty() ? 1 : 0))
                            faults << where + how + QStringLiteral(", \"%1\" over %2 gave %3 and %4 words").arg(g.text, held, box->displayText()).arg(words);
                    }
                }
        }
        registry.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closer.stop();
    QVERIFY2(dateBoxes > 20, qPrintable(QString::number(dateBoxes)));
    // The expiry of Products, Receive Stock and IBT Receipt.
    QVERIFY2(maskedBoxes >= 3, qPrintable(QString::number(maskedBoxes)));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

}  // namespace tst_everywindowdates

QM_TEST_MAIN(tst_everywindowdates::tst_EveryWindowDates)
#include "tst_everywindowdates.moc"
