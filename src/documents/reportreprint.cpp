/*
 * Rebuilds the inputs of a report invoice from a stored document and sends the result to the print
 * preview. The button handler parses the typed number, has the document read back, and prints only
 * when lines were found. The inputs go through reportInvoiceFor, the same step that serves a fresh
 * sale, so the template and parameter order are decided in one place. The total is not read from
 * the database but comes from the preview's last drawing.
 */
#include "documents/reportreprint.h"

#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/messages.h"
#include "documents/invoicepreview.h"
#include "transactions/documentrows.h"

#include <QSqlRecord>

namespace qm::documents {

std::optional<ReportInvoice> reportReprintFor(DbConnection& db, qint64 transNo, Money transTotal, const QString& vatRegNo)
{
    const Dialect::Condition own = pos::ownDocument(transNo, QStringLiteral("T"));
    // The lowest TRANSLINENO speaks for the whole document. The left join keeps that line when its
    // user is gone, which leaves the operator name empty instead of losing the document.
    const auto first = db.firstRow(db.dialect().limit(QStringLiteral("SELECT T.ACCOUNTID, T.PRODUCTCODE, T.TILLNO, U.FULLNAME "
                                                                     "FROM TRANSACTIONS T LEFT JOIN SYSTEMUSERS U ON U.USERID = T.USERID "
                                                                     "WHERE ") + own.sql + QStringLiteral(" ORDER BY T.TRANSLINENO"),
                                                      1),
                                   own.binds);
    if (!first) return std::nullopt;
    const qint64 accountId = first->value(0).toLongLong();

    ReportInvoiceInputs in;
    in.transNo = transNo;
    in.payment = first->value(1).toLongLong() == 2;  // a debtor payment
    in.tillNo = first->value(2).toInt();
    in.operatorName = first->value(3).toString();
    // The total stands in as the amount tendered, which agrees with the change of 0 below.
    in.amountTendered = transTotal;
    in.changeText = QStringLiteral("0");
    in.vatRegNo = vatRegNo;
    if (const auto cod = db.firstRow(QStringLiteral("SELECT SURNAME, STREET, AREA, CITY FROM CODTRANS WHERE TRANSNO = ?"), {transNo}))
        in.delivery = {cod->value(0).toString(), cod->value(1).toString(), cod->value(2).toString(), cod->value(3).toString()};
    // Account 0 leaves keptAccountNo empty, which marks a cash document. When the debtor row is
    // gone the number is still passed on and only the holder stays blank.
    if (accountId != 0) {
        in.keptAccountNo = QString::number(accountId);
        if (const auto d = db.firstRow(QStringLiteral("SELECT TITLE, FIRSTNAME, SURNAME, STREET, AREA, CITY FROM DEBTORS WHERE ACCOUNTID = ?"),
                                       {accountId}))
            in.holder = {d->value(0).toString(), d->value(1).toString(), d->value(2).toString(),
                         d->value(3).toString(), d->value(4).toString(), d->value(5).toString()};
    }
    ReportInvoice r = reportInvoiceFor(in);
    r.copies = 1;  // a copy: printed from the preview as often as asked
    return r;
}

void printReportReprintFor(InvoicePreview& preview)
{
    try {
        const auto no = parseTransNo(preview.transNoText);
        if (!no) {
            msgBox(transNoRefusal(preview.transNoText), QStringLiteral("Invoice Preview Error"), MsgIcon::Warning);
            return;
        }
        const auto invoice = reportReprintFor(preview.db(), *no, preview.sums.total, branchSettings(preview.db()).vatRegNo);
        if (!invoice) {
            msgBox(QStringLiteral("Transaction not found"), QStringLiteral("Reprint Error"), MsgIcon::Warning);
            return;
        }
        PrintCrystalInvoice(preview.db(), *invoice);
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
}

}  // namespace qm::documents
