// Every registered window, on the demo shop: each date box keeps a whole
// date typed over one part of its date (the day or the year selected), with
// slashes or as digits; and every masked date box is the kit's, whose keys
// mean the dates they mean in a date box.
#include "app/modules.h"
#include "core/formats.h"
#include "core/ui/datebox.h"
#include "core/ui/maskeddatebox.h"
#include "core/ui/windowregistry.h"
#include "demoseed.h"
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
};

void tst_EveryWindowDates::everyDateBoxKeepsAWholeDateTypedOverAPart()
{
    test::TestEnv env{{}, test::demoShopSeed()};
    writeDemoWorkstationFiles();
    registerWindows();
    test::editSession([](Session& edited) {
        edited.user.id = 1;
        edited.tillNo = 1;
        edited.branch.branchNo = QStringLiteral("1");
    });
    // A window that asks for something as it opens (a chooser, a prompt)
    // is answered with nothing.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        else modal->hide();
    });
    closer.start();
    auto& registry = WindowRegistry::instance();
    QStringList names = registry.registeredNames();
    names.removeAll(QStringLiteral("frmMenu"));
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

}  // namespace tst_everywindowdates

QM_TEST_MAIN(tst_everywindowdates::tst_EveryWindowDates)
#include "tst_everywindowdates.moc"
