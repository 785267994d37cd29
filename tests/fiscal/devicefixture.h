#pragma once
// A till with the fiscal device on: the small shop of the sale save's tests,
// an exchange folder (blanks, a quote and mixed case in its name) holding the
// fake companion as QelRevMax.exe, started for every request, and waits that
// poll every 20 ms.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "fiscal/fiscaldevice.h"
#include "ledger/ledgerschema.h"
#include "platform/companion.h"
#include "sale/salesave.h"
#include "sale/salesscreen.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "shopseed.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

namespace qm::test {

// The till window as the save sees it: no login asked, no authorisation
// given, no drawer, slip or fiscal printout.
struct QuietTill : pos::SaleWindow {
    AuthoriserAnswer authorise() override { return {}; }
    bool posLogin(pos::SalesScreen&) override { return true; }
    void openCashDrawer() override {}
    void printSlip(int) override {}
    void printFiscalSale(DbConnection&, pos::SalesScreen&, const pos::WrittenSale&) override {}
    void printFiscalCopy(DbConnection&, pos::SalesScreen&, qint64) override {}
    void printFiscalPaymentReceipt(DbConnection&, pos::SalesScreen&, const pos::WrittenPayment&) override {}
};

struct FiscalTill {
    std::unique_ptr<TestEnv> env;
    pos::SalesScreen screen;
    QuietTill ui;
    QString folder;

    explicit FiscalTill(const QByteArray& companionMode = "answer")
    {
        resetTestSession();
        env = std::make_unique<TestEnv>(QList<SchemaModule>{reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(),
                                                            pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
                                                            debtors::schemaModule(), ledger::schemaModule(), documents::schemaModule(),
                                                            security::schemaModule()});
        Workstation::setProgramFolder(env->folder());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
        shop::seed(db());
        shop::tillGlobals();
        folder = env->folder() + QStringLiteral("/Rev Max'Out/");
        QDir().mkpath(folder);
        const QString companion = folder + fiscal::files::Companion;
        QFile::copy(QStringLiteral(QM_FAKE_REVMAX), companion);
        QFile::setPermissions(companion, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        platform::installCompanionStarter();
        setMode(companionMode);
        g().IsRevMax = true;
        g().RevMaxFilePath = folder;
        g().RevMaxLoopOnce = true;
        env->writeFile(QStringLiteral("Tillno.ini"), "TILLNO=1\r\nREVMAXSERIALNO=zx-77\r\n");
        fiscal::setPollTiming(fiscal::PollTiming{20, 20, {}});
    }
    ~FiscalTill()
    {
        fiscal::setPollTiming(fiscal::PollTiming{});
        setCompanionStarter({});
        Clock::setFixed(QDateTime());
    }
    static void setMode(const QByteArray& mode) { qputenv("QM_FAKE_REVMAX", mode); }
    DbConnection& db() const { return env->db(); }
    QString exchangeFile(const QString& name) const { return folder + name; }

    // A sale of two lines on the screen, paid in two tenders (two tender rows).
    void loadSplitSale()
    {
        const QList<pos::SaleLine> lines{shop::line(101, "57.00"), shop::line(102, "21.50", "2")};
        pos::SaleState s = shop::cashSale(lines);
        pos::SplitTender cash;
        cash.tenderId = shop::Cash;
        cash.tender = QStringLiteral("CASH");
        cash.rate = Rate(1);
        cash.amount = Money(60);
        pos::SplitTender usd;
        usd.tenderId = shop::Usd;
        usd.tender = QStringLiteral("USD");
        usd.rate = Rate(2);
        usd.amount = Money(80);
        s.splitTenders = {cash, usd};
        s.tendered = QStringLiteral("100.00");
        s.party.debtorName = QStringLiteral("Walk In");
        screen.clsScreen();
        for (const auto& l : lines) screen.addLine(l);
        const pos::TotalsPanel totals = screen.state().totals;
        const pos::SaleState before = screen.state();
        screen.state() = s;
        screen.state().totals = totals;
        // The fiscal boxes as an earlier sale of this screen left them.
        screen.state().revmax = before.revmax;
        screen.state().revMaxDeviceId = before.revMaxDeviceId;
        screen.state().fiscalDay = before.fiscalDay;
        screen.state().zimraInvoiceNo = before.zimraInvoiceNo;
        screen.state().zimraReceiptNo = before.zimraReceiptNo;
    }

    pos::SaveResult save() { return pos::ProcessSale(db(), screen, ui); }

    // The fiscal columns of each tender row of a document, "id|day|ref|receipt|invoice".
    QStringList fiscalRows(qint64 transNo) const
    {
        QSqlQuery q = db().exec(QStringLiteral("SELECT REVMAXDEVICEID, FISCALDAYCOUNT, FISCALTRANSREF, ZIMRARECEIPTNO, ZIMRAINVOICENO "
                                               "FROM TRANSACTIONTOTALS WHERE TRANSNO = ? ORDER BY TENDERTYPE"),
                                {transNo});
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString()}
                        .join(QLatin1Char('|'));
        return rows;
    }
};

}  // namespace qm::test
