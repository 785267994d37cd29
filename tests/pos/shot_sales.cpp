// Renders the sale screen with a demo basket to a PNG (offscreen platform):
//   shot_sales <file.png> [width height]
#include "core/ui/windowregistry.h"
#include "fixture.h"
#include "pos/ui/frmsales.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using namespace qm;
using namespace qm::pos;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("sales-screen.png");
    // Width and height count only as a pair: with the width alone argc is 3 and the default of
    // 1280 by 800 stays. atoi turns text that is not a number into 0.
    const QSize size = argc > 3 ? QSize(atoi(argv[2]), atoi(argv[3])) : QSize(1280, 800);
    test::SalesFixture f;
    WindowRegistry::instance().registerWindow(QStringLiteral("frmSales"), [] { return new frmSales; });
    auto* w = WindowRegistry::instance().window<frmSales>(QStringLiteral("frmSales"));
    struct Demo { const char* code; const char* name; const char* price; const char* qty; const char* pack; };
    // The amoxicillin line is the one with a pack other than 1: quantity 7, pack 21.
    const Demo demo[] = {
        {"10234", "Paracetamol 500mg tablets 24", "3.95", "2", "1"},
        {"10871", "Vitamin C effervescent 1000mg", "7.49", "1", "1"},
        {"20017", "Baby wipes sensitive 72", "4.25", "3", "1"},
        {"31002", "Hand cream shea butter 75ml", "6.80", "1", "1"},
        {"40090", "Amoxicillin 250mg capsules", "18.00", "7", "21"},
        {"50550", "Sunscreen SPF50 200ml", "12.99", "1", "1"},
        {"61020", "Toothpaste whitening 100ml", "2.75", "4", "1"},
        {"70001", "Digital thermometer", "9.90", "1", "1"},
    };
    for (const Demo& d : demo) {
        SaleLine l = test::shopLine(QString::fromLatin1(d.code), QString::fromLatin1(d.price), QString::fromLatin1(d.qty),
                                    QString::fromLatin1(d.pack));
        l.description = QString::fromLatin1(d.name);
        w->addLine(l);
    }
    // The discount is judged and applied once the whole basket is in.
    w->screen().setDiscount(judgeDiscount(QStringLiteral("5"), 10));
    w->screen().applyDiscountTotals();
    w->resize(size);
    w->show();
    app.processEvents();
    QTest::qWait(200);  // let the styled controls settle before the grab
    // save() picks the image format from the file name's suffix and returns false when it cannot
    // write, which becomes exit code 1 for a calling script.
    const bool ok = w->grab().save(out);
    // The windows go while the application and the fixture still exist; both are destroyed only
    // when main returns.
    WindowRegistry::instance().unloadAll();
    return ok ? 0 : 1;
}
