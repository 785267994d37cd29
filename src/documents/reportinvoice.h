#pragma once
// The report invoices of an 80-column workstation: the sale's or the account
// payment's invoice as a report template (CashInvoice.rpt, AccInvoice.rpt or
// AccReceipt.rpt in the program folder's KvorReps), filled from the database
// by the transaction number and the named values the sales screen hands
// over, and shown in the print preview, from which the user prints it.
//
// The templates ship with the program: a template file in the program
// folder's KvorReps takes precedence, so a site may lay out its own.

#include "core/money.h"
#include "documents/tilldocument.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace qm {
class DbConnection;
}

namespace qm::documents {

// What the save leaves for the report invoice.
struct ReportInvoiceInputs {
    QString keptAccountNo;  // the sale's debtor account, empty for a cash or lay-by document
    bool payment = false;   // an account or lay-by payment without sale lines
    qint64 transNo = 0;
    QString operatorName;
    int tillNo = 0;
    Money amountTendered;
    QString changeText;     // the change as the screen shows it
    DeliveryAddress delivery;
    AccountHolder holder;
    QString vatRegNo;       // the branch's
    int accInvCopies = 0;
};
// The document just saved (its number and what was tendered for it) with
// the program-wide values (UserFullName, TillNo, AccInvCopies), the branch's
// VAT number from its kept settings (whether or not a sale screen has opened
// in this run) and what the screen kept: the account number, the payment flag, the account
// holder, the change as shown and the sale's delivery address.
ReportInvoiceInputs reportInvoiceInputs(qint64 transNo, Money amountTendered, const QString& keptAccountNo, bool payment,
                                        const AccountHolder& holder, const QString& changeText, const DeliveryAddress& delivery = {});

struct ReportInvoice {
    QString templateName;  // "CashInvoice.rpt", "AccReceipt.rpt" or "AccInvoice.rpt"
    QList<QPair<QString, QString>> parameters;  // by position: name and value
    int copies = 1;

    // Each parameter as the report engines take them: name, ";", value, ";true".
    QStringList engineParameters() const;
    // The parameters by name, for the template layer.
    QMap<QString, QVariant> named() const;
};

// The template, its parameters in their order and the copies.
ReportInvoice reportInvoiceFor(const ReportInvoiceInputs& in);

// Where the template is read from: the program folder's KvorReps, else the
// copy shipped with the program.
QString reportInvoiceTemplatePath(const QString& templateName);

// Renders the invoice into the print preview (its printer set to the
// copies). Throws AppError when the template cannot be read or filled.
void PrintCrystalInvoice(DbConnection& db, const ReportInvoice& invoice, QWidget* parent = nullptr);

}  // namespace qm::documents
