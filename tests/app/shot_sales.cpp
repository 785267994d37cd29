// Renders the demo shop's sale screen to a PNG (offscreen platform), as the
// README shows it: a new demo workstation in a temporary folder, the till
// operator's basket of demo products rung up through the item entry as the
// till prices them, and the function-key bar.
//   shot_sales <file.png> [width height]
#include "app/modules.h"
#include "demoshop.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "testsession.h"
#include "core/schema.h"
#include "core/ui/qtmessageservice.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "sale/itemdetail.h"
#include "sale/itementry.h"
#include "sale/ui/frmsales.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace qm;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("sales-screen.png");
    const QSize size = argc > 3 ? QSize(atoi(argv[2]), atoi(argv[3])) : QSize(1024, 700);
    QTemporaryDir folder;
    Workstation::setProgramFolder(folder.path());
    setMessageService(std::make_shared<QtMessageService>());
    try {
        test::openDemoShop();
        // The till operator on till 1, as the login leaves them.
        Globals& gl = g();
        test::editSession([&](Session& edited) {
            edited.user.id = 2;
            edited.tillNo = 1;
        });
        gl.StockLocationId = QStringLiteral("1");

        auto* w = WindowRegistry::instance().window<pos::frmSales>(QStringLiteral("frmSales"));
        DbConnection& db = *g().DbConnection;
        struct Scan {
            const char* barcode;
            const char* quantity;
        };
        const Scan basket[] = {{"2000000000268", "2"}, {"2000000000862", "1"}, {"2000000001234", "3"},
                               {"2000000001784", "1"}, {"2000000001937", "2"}};
        for (const Scan& s : basket) {
            const auto code = pos::findProductByCode(db, QLatin1String(s.barcode), {});
            if (!code) throw AppError(-1, QStringLiteral("no demo product %1").arg(QLatin1String(s.barcode)));
            pos::ItemDetail item(w->screen());
            item.load(db, QString::number(*code), QString());
            item.boxes().qty = QLatin1String(s.quantity);
            item.qtyLeft();
            if (item.accept(db) != pos::ItemDetail::AcceptResult::Added)
                throw AppError(-1, QStringLiteral("not taken: %1").arg(QLatin1String(s.barcode)));
        }
        w->resize(size);
        return test::savePictureAndClose(w, out) ? 0 : 1;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
}
