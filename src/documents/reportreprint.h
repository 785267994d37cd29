#pragma once
// The invoice preview's copy on an 80-column workstation: the stored
// document as a report invoice (CashInvoice.rpt, AccInvoice.rpt or
// AccReceipt.rpt of the report invoices), run to the print preview. The
// operator and the till are those of the document, the delivery details those
// of its cash-on-delivery record (blank when it has none), and the account
// holder that of its own account, looked up by the exact account.

#include "core/money.h"
#include "documents/reportinvoice.h"

#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::documents {

class InvoicePreview;

// The template and its parameters for the document; nothing when the number
// has no lines. transTotal is the total the window's last drawing left.
std::optional<ReportInvoice> reportReprintFor(DbConnection& db, qint64 transNo, Money transTotal, const QString& vatRegNo);

// The window's Print on an 80-column workstation: a number that is no number
// gives "Invalid Transaction Number", one without lines "Transaction not
// found" (title "Reprint Error"), and nothing is run; a failure of the
// report shows the standard error box.
void printReportReprintFor(InvoicePreview& preview);

}  // namespace qm::documents
