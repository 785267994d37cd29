/*
 * Reads what is typed into creditor windows and builds the refusals their saves can meet.
 * Unreadable text comes back as an empty optional, while a closed period is thrown as Refused,
 * which unwinds the caller's work.
 */
#include "creditors/creditorforms.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/session.h"
#include "reference/closedperiod.h"
#include "suppliers/suppliers.h"

namespace qm::creditors {

Clerk Clerk::ofSession()
{
    if (!hasSession()) return {};
    const Session& s = session();
    return Clerk{s.user.id, s.tillNo, s.branch.branchNo};
}

void Refusal::show() const { msgBox(text, title, icon); }

Refusal closedPeriodRefusal()
{
    // FormField::None, because this refusal names no control to go back to.
    return Refusal{reference::closedPeriodText(reference::PeriodLedger::Creditors),
                   reference::closedPeriodTitle(reference::PeriodLedger::Creditors), MsgIcon::Stop, FormField::None};
}

void checkOpenPeriod(DbConnection& db, const QDate& day)
{
    if (reference::inClosedPeriod(db, day)) throw Refused{closedPeriodRefusal()};
}

std::optional<int> supplierCodeOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // isDigit() also accepts digits of other scripts, hence the ASCII limit. Signs and points are
    // refused too, so "-5" and "5.0" give nothing.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
    bool ok = false;
    const int code = t.toInt(&ok);
    // Digits alone can still exceed an int: "99999999999" gives nothing.
    if (!ok) return std::nullopt;
    return code;
}

std::optional<SupplierShown> findSupplier(DbConnection& db, const QString& codeText)
{
    const std::optional<int> code = supplierCodeOf(codeText);
    if (!code) return std::nullopt;
    // Searching by the parsed number drops leading zeros, so "007" looks for "7".
    const auto f = catalogue::Suppliers::find(db, QString::number(*code));
    if (!f) return std::nullopt;
    return SupplierShown{*code, f->name, f->street, f->area, f->city};
}

std::optional<Money> amountOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return fmt::parseMoney(t);
}

std::optional<QString> amountShown(const QString& text)
{
    const auto m = amountOf(text);
    if (!m) return std::nullopt;
    return fmt::money(*m);
}

}  // namespace qm::creditors
