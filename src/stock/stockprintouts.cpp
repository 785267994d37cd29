/*
 * Turns a request to print a stock document into a template and its parameters, and prints them
 * through the report engine. A timer can delay that: arming stores the request and starts the
 * countdown, and the tick hands the stored request to the callback given at construction.
 */
#include "stock/stockprintouts.h"

#include "core/settingsrow.h"
#include "platform/reporttemplate.h"

namespace qm::stock {

int reprintCategory(StockDocumentKind kind)
{
    switch (kind) {
    case StockDocumentKind::GoodsReceived: return 3;
    case StockDocumentKind::PurchaseReturn: return 4;
    case StockDocumentKind::TransferReceipt: return 8;
    case StockDocumentKind::Despatch: return 9;
    }
    return 0;
}

QMap<QString, QVariant> StockPrintout::named() const
{
    // The map is sorted by name, so the positions in the list are lost here; of two parameters
    // with one name the later would win.
    QMap<QString, QVariant> out;
    for (const auto& [name, value] : parameters) out.insert(name, value);
    return out;
}

StockPrintout stockPrintout(DbConnection& db, const StockPrintRequest& r)
{
    StockPrintout p;
    // Called only for the two kinds that have a second template, so the transfers cost no read of
    // SETUP here; a missing row counts as off.
    const auto withoutVat = [&db] {
        const SettingsRow setup = SettingsRow::setup(db, {QStringLiteral("COSTWITHOUTVAT")});
        return setup.exists() && setup.yesNo(QStringLiteral("COSTWITHOUTVAT"));
    };
    switch (r.kind) {
    case StockDocumentKind::GoodsReceived:
        p.templateFile = withoutVat() ? QStringLiteral("KvorReps/GRNBatchListWithoutVAT.rpt") : QStringLiteral("KvorReps/GRNBatchList.rpt");
        break;
    case StockDocumentKind::PurchaseReturn:
        p.templateFile = withoutVat() ? QStringLiteral("KvorReps/GRVWithoutVAT.rpt") : QStringLiteral("KvorReps/GRV.rpt");
        break;
    case StockDocumentKind::TransferReceipt: p.templateFile = QStringLiteral("KvorReps/IBTReceipt.rpt"); break;
    case StockDocumentKind::Despatch: p.templateFile = QStringLiteral("KvorReps/IBTDespatch.rpt"); break;
    }
    p.parameters << qMakePair(QStringLiteral("paraTransNo"), QVariant(r.transNo))
                 << qMakePair(QStringLiteral("paraBranch"), QVariant(r.branchNo));
    if (r.kind == StockDocumentKind::TransferReceipt || r.kind == StockDocumentKind::Despatch)
        p.parameters << qMakePair(QStringLiteral("FROM_BR"), QVariant(r.fromBranchName))
                     << qMakePair(QStringLiteral("FROM_BRNO"), QVariant(r.fromBranchNo));
    p.parameters << qMakePair(QStringLiteral("RATEDAMOUNTS"), QVariant(r.ratedValues));
    return p;
}

QString printStockDocument(DbConnection& db, const StockPrintRequest& request)
{
    const StockPrintout p = stockPrintout(db, request);
    return ReportTemplate::fromFile(ReportTemplate::locate(p.templateFile)).print(db, p.named());
}

StockPrintTimer::StockPrintTimer(std::function<void(const Armed&)> tick, QObject* parent) : QObject(parent), m_tick(std::move(tick))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A copy, since the callback may arm the timer for another document and so overwrite
        // m_armed while it still reads its argument.
        const Armed armed = m_armed;
        if (m_tick) m_tick(armed);
    });
}

void StockPrintTimer::arm(const Armed& armed)
{
    m_armed = armed;
    // Starting a running timer begins its delay again: armed at 0 ms and again at 1500 ms, it
    // ticks once, at about 3500 ms, for the second document.
    m_timer.start();
}

void StockPrintTimer::cancel() { m_timer.stop(); }

}  // namespace qm::stock
