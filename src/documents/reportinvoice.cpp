/*
 * Chooses the template, parameters and copy count for an invoice or account receipt and hands them
 * to the report preview. The inputs are first gathered from the session, the branch settings and
 * the caller, then turned into a ReportInvoice from those inputs alone, and only the last step
 * loads a template. The kept account number decides first: when it is empty the cash form is used,
 * whatever the payment flag says.
 */
#include "documents/reportinvoice.h"

#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "documents/sliptext.h"
#include "platform/reporttemplate.h"

#include <QFileInfo>

namespace qm::documents {

ReportInvoiceInputs reportInvoiceInputs(qint64 transNo, Money amountTendered, const QString& keptAccountNo, bool payment,
                                        const AccountHolder& holder, const QString& changeText, const DeliveryAddress& delivery)
{
    const Session& who = session();
    ReportInvoiceInputs in;
    in.keptAccountNo = keptAccountNo;
    in.payment = payment;
    in.transNo = transNo;
    in.operatorName = who.user.fullName;
    in.tillNo = who.tillNo;
    in.amountTendered = amountTendered;
    in.changeText = changeText;
    in.delivery = delivery;
    in.holder = holder;
    const BranchSettings& branch = branchSettings(qm::db());
    in.vatRegNo = branch.vatRegNo;
    in.accInvCopies = branch.accInvCopies;
    return in;
}

QStringList ReportInvoice::engineParameters() const
{
    QStringList out;
    // Each entry becomes name;value;true, for example TRANSNO;1234;true, in the order the
    // parameters were appended.
    for (const auto& [name, value] : parameters) out << name + QLatin1Char(';') + value + QStringLiteral(";true");
    return out;
}

QMap<QString, QVariant> ReportInvoice::named() const
{
    QMap<QString, QVariant> out;
    // The map is sorted by name, so the order of the list is lost here, and a name added twice
    // would keep its last value.
    for (const auto& [name, value] : parameters) out.insert(name, value);
    return out;
}

ReportInvoice reportInvoiceFor(const ReportInvoiceInputs& in)
{
    using P = QPair<QString, QString>;
    const P transNo{QStringLiteral("TRANSNO"), QString::number(in.transNo)};
    const P operatorName{QStringLiteral("OPERATORNAME"), in.operatorName};
    const P tillNo{QStringLiteral("TILLNO"), QString::number(in.tillNo)};
    const P tendered{QStringLiteral("TENDERED"), slip::plainNumber(in.amountTendered)};
    const QList<P> delivery{{QStringLiteral("STREET"), in.delivery.street},
                            {QStringLiteral("AREA"), in.delivery.area},
                            {QStringLiteral("CITY"), in.delivery.city},
                            {QStringLiteral("SURNAME"), in.delivery.surname}};
    const AccountHolder& h = in.holder;
    // Only the ends of the joined name are trimmed: an empty title leaves no leading blank, but an
    // empty first name leaves two blanks between title and surname.
    const QList<P> account{{QStringLiteral("ACCOUNTNO"), in.keptAccountNo},
                           {QStringLiteral("ACCSTREET"), h.street.trimmed()},
                           {QStringLiteral("ACCAREA"), h.area.trimmed()},
                           {QStringLiteral("ACCCITY"), h.city.trimmed()},
                           {QStringLiteral("ACCNAME"), (h.title + QLatin1Char(' ') + h.firstName + QLatin1Char(' ') + h.surname).trimmed()}};
    const P vatNo{QStringLiteral("VATNO"), in.vatRegNo};

    ReportInvoice r;
    r.parameters << transNo << operatorName << tillNo;
    if (in.keptAccountNo.isEmpty()) {
        r.templateName = QStringLiteral("CashInvoice.rpt");
        r.parameters << tendered << P{QStringLiteral("CHANGE"), in.changeText} << delivery << vatNo;
        r.copies = 2;
    } else if (in.payment) {
        r.templateName = QStringLiteral("AccReceipt.rpt");
        // The payment receipt gets neither TENDERED nor CHANGE, unlike the two invoice forms.
        r.parameters << delivery << account << vatNo;
        r.copies = in.accInvCopies;
    } else {
        r.templateName = QStringLiteral("AccInvoice.rpt");
        // On an account invoice CHANGE is the fixed text 0; the caller's change text is used only
        // on the cash form.
        r.parameters << tendered << P{QStringLiteral("CHANGE"), QStringLiteral("0")} << delivery << account << vatNo;
        r.copies = in.accInvCopies;
    }
    return r;
}

QString reportInvoiceTemplatePath(const QString& templateName)
{
    // A template in the KvorReps folder takes precedence over the one built into the program's
    // resources. The check is made on each call, so a file added while the program runs is used
    // from the next print on.
    const QString site = Workstation::path(QStringLiteral("KvorReps/") + templateName);
    if (QFileInfo::exists(site)) return site;
    return QStringLiteral(":/qm/reports/") + templateName;
}

void PrintCrystalInvoice(DbConnection& db, const ReportInvoice& invoice, QWidget* parent)
{
    const ReportTemplate report = ReportTemplate::fromFile(reportInvoiceTemplatePath(invoice.templateName));
    report.preview(db, invoice.named(), parent, invoice.copies);
}

}  // namespace qm::documents
