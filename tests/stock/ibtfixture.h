#pragma once
// The goods received shop with what transfers need besides: this branch (1,
// local), two others it trades with (2 and 3), an inter-branch account, and
// the 'IBT Receipt' type's journal: the value to stock against the transfer
// account, the VAT within it moved from stock to the VAT account. Helpers
// build received lines and receipts.
#include "receivefixture.h"
#include "stock/ibtreceipt.h"

namespace ibtfixture {

using namespace receivefixture;

constexpr int kTransferAccount = 720;

inline int transferType(qm::DbConnection& db)
{
    return db.scalar("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'IBT Receipt'").toInt();
}

inline void seedTransfers(qm::DbConnection& db)
{
    seed(db);
    db.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL, PHARMREGNO) VALUES (1, 'Home', 1, ''), (2, 'Harbour', 0, ''), "
               "(3, 'Hillside', 0, '')");
    db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID) "
               "VALUES (?, '2450', '000', 5, 'Inter-Branch Transfers', 0, 1)",
               {kTransferAccount});
    const int type = transferType(db);
    const auto setup = [&](int account, int costType, const char* side) {
        db.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, ?, ?, 1)",
                   {type, account, costType, QString::fromLatin1(side)});
    };
    setup(kStockAccount, 1, "DR");
    setup(kTransferAccount, 1, "CR");
    setup(kVatAccount, 3, "DR");
    setup(kStockAccount, 3, "CR");
}

inline qm::stock::TransferReceipt transfer(qm::DbConnection& db, QList<qm::stock::ReceiptLine> lines, int fromBranch = 2)
{
    qm::stock::TransferReceipt r;
    r.tranType = transferType(db);
    r.fromBranch = fromBranch;
    r.invoice = {QStringLiteral("3051"), QDate(2026, 6, 13)};
    r.lines = std::move(lines);
    r.userId = 4;
    r.tillNo = 2;
    r.branchNo = QStringLiteral("1");
    r.at = QDateTime(kToday, QTime(10, 30, 0));
    return r;
}

}  // namespace ibtfixture
