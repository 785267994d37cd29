#include "reports/ui/module.h"

#include "core/ui/windowregistry.h"
#include "reports/accountrange.h"
#include "reports/demotrading.h"
#include "reports/reportsschema.h"
#include "reports/ui/frmaccageing.h"
#include "reports/ui/frmaccdebtorcreditorreports.h"
#include "reports/ui/frmaccglaccounts.h"
#include "reports/ui/frmaccprofitandloss.h"
#include "reports/ui/frmaccreports.h"
#include "reports/ui/frmaccrange.h"
#include "reports/ui/frmcharts.h"
#include "reports/ui/frmreportsall.h"
#include "reports/ui/frmexportlinkedaccounttrans.h"
#include "suppliers/codereferences.h"

namespace qm::reports {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("reports");
    // The stock movements work table, the label printings and their views.
    m.schema = [](SchemaRegistry& s) {
        s.add(schemaModule());
        catalogue::CodeReferences::addStockLine(QStringLiteral("DISPENSINGLABELS"), QStringLiteral("DISPPRODCODE"), QStringLiteral("DISPPACKSIZE"),
                                                &rekeyDispensedLabels);
        catalogue::CodeReferences::addStockLine(QStringLiteral("DISPENSINGLABELS"), QStringLiteral("OTCPOSCODE"), QStringLiteral("OTCPACKSIZE"),
                                                &rekeyTillLabels);
    };
    // The demo shop's past trading, after the till's folders and the
    // debtors have their rows.
    m.demoRows = addDemoTrading;
    m.windows = [] {
        // Opened by name only: no menu item leads to it.
        WindowRegistry::instance().registerWindow(kAccRange, [] { return new frmAccRange; });
        // Ledgers, Debtors, "Export Trans To Acc" and General Ledger, "Export Data".
        WindowRegistry::instance().registerWindow(QStringLiteral("frmExportLinkedAccountTrans"),
                                                  [] { return new frmExportLinkedAccountTrans; });
        // Ledgers, General Ledger, "Ageing".
        WindowRegistry::instance().registerWindow(QStringLiteral("frmAccAgeing"), [] { return new frmAccAgeing; });
        // Reports, "Debtors Reports" and "Creditors Reports".
        WindowRegistry::instance().registerWindow(kLedgerReports, [] { return new frmAccDebtorCreditorReports; });
        // The eight report menus of Reports and Ledgers.
        WindowRegistry::instance().registerWindow(kReportsAll, [] { return new frmReportsAll; });
        // Reports, "Trading Charts".
        WindowRegistry::instance().registerWindow(kTradingCharts, [] { return new frmCharts; });
        // Ledgers, General Ledger, "Reports".
        WindowRegistry::instance().registerWindow(QStringLiteral("frmAccGLAccounts"), [] { return new frmAccGLAccounts; });
        // Ledgers, Cashbook, "Reports".
        WindowRegistry::instance().registerWindow(kCashBookReports, [] { return new frmAccReports; });
        // Opened by name only: no menu item leads to it.
        WindowRegistry::instance().registerWindow(QStringLiteral("frmAccProfitAndLoss"), [] { return new frmAccProfitAndLoss; });
    };
    return m;
}

}  // namespace qm::reports
