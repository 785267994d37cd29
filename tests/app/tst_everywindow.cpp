// Every registered window, on the demo shop: each of its grids is kept by
// the kit, and the dates and amounts it lists, the demo's own rows and sample
// rows put in its date and amount columns, show whole.
#include "app/modules.h"
#include "core/ui/windowregistry.h"
#include "demoseed.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"
#include "windowtest.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_everywindow {

using namespace qm;


// A column that holds dates or amounts, by its caption.
bool valueColumn(const QString& caption)
{
    static const QRegularExpression words(QStringLiteral("date|amount|total|price|cost|balance|value|paid|payment|tendered|invoice|receipt"),
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(caption).hasMatch();
}

// Sample rows in a list the window fills itself: a date or an amount in each
// of its date and amount columns.
void addSampleRows(QTableWidget* grid)
{
    const int first = grid->rowCount();
    grid->setRowCount(first + 3);
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* heading = grid->horizontalHeaderItem(c);
        const QString caption = heading ? heading->text() : QString();
        if (!valueColumn(caption)) continue;
        const bool date = caption.contains(QStringLiteral("date"), Qt::CaseInsensitive);
        const QStringList samples = date ? QStringList{"16/12/2026", "28/02/2027", "31/12/2026"} : QStringList{"1,227.40", "40.00", "123,456,789.00"};
        for (int r = 0; r < 3; ++r) grid->setItem(first + r, c, new QTableWidgetItem(samples.at(r)));
    }
}

class tst_EveryWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyListShowsItsDatesAndAmountsWhole();
};

void tst_EveryWindow::everyListShowsItsDatesAndAmountsWhole()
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
    // The main window holds no list of its own.
    QStringList names = registry.registeredNames();
    names.removeAll(QStringLiteral("frmMenu"));
    QVERIFY2(names.size() > 100, qPrintable(QString::number(names.size())));
    QStringList cuts;
    int grids = 0;
    for (const QString& name : names) {
        QWidget* w = registry.window(name);
        w->show();
        QApplication::processEvents();
        for (QTableView* grid : w->findChildren<QTableView*>()) {
            ++grids;
            const QString where = name + QLatin1Char(' ') + grid->objectName();
            if (!grid->findChild<QObject*>(QStringLiteral("qmWholeColumns"), Qt::FindDirectChildrenOnly)) cuts << where + QStringLiteral(": not kept");
            if (auto* table = qobject_cast<QTableWidget*>(grid); table && table->horizontalHeader()->isVisible()) addSampleRows(table);
            // The fit after the rows came in runs from the event loop: on a
            // busy machine give it time before calling a column cut.
            QString cut;
            (void)QTest::qWaitFor([&] { return (cut = test::cutValues(grid)).isEmpty(); }, 2000);
            if (!cut.isEmpty()) cuts << where + QStringLiteral(": ") + cut;
        }
        registry.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closer.stop();
    QVERIFY2(grids > 60, qPrintable(QString::number(grids)));
    QCOMPARE(cuts.join(QLatin1Char('\n')), QString());
}

}  // namespace tst_everywindow

QM_TEST_MAIN(tst_everywindow::tst_EveryWindow)
#include "tst_everywindow.moc"
