/*
 * Sorts a tender type into money, loyalty or COD OUT from its name and loyalty flag, and refuses
 * uses that kind may not pay. tenderPaymentRefusal() reads the tender by id, then asks about the
 * use and then the change. tillTenders() filters its list through the same tenderMayPay(), so list
 * and refusal cannot disagree. An empty optional means allowed; otherwise it holds the words to
 * show.
 */
#include "core/tenderuse.h"

#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/valueconv.h"

#include <QSqlQuery>

namespace qm {

namespace {

// What the use asks of a tender, as the refusal says it.
QString useWords(TenderUse use)
{
    switch (use) {
    case TenderUse::Sale: return QStringLiteral("pay for a sale");
    case TenderUse::Delivery: return QStringLiteral("pay for a delivery");
    case TenderUse::AccountPayment: return QStringLiteral("pay into an account");
    case TenderUse::LaybyPayment: return QStringLiteral("pay into a lay-by");
    case TenderUse::PointsFunding: return QStringLiteral("fund loyalty points");
    case TenderUse::PickUp: return QStringLiteral("be picked up from the drawer");
    }
    // Reached only by a value outside the enum; with every use cased, a compiler can warn when a
    // new one is added without words.
    return {};
}

// Why a tender that is not money pays none of them.
QString kindWords(TenderKind kind)
{
    switch (kind) {
    case TenderKind::Loyalty: return QStringLiteral("points pay only for goods on a cash sale, as the points claimed");
    case TenderKind::CodOut: return QStringLiteral("it only marks a cash sale as paid on delivery, and the money comes in through COD IN");
    // Money may pay every use, so tenderUseRefusal() returns before it would ask for these words.
    case TenderKind::Money: break;
    }
    return {};
}

}  // namespace

bool isCodOutTender(const QString& name) { return name.trimmed().compare(QLatin1String("COD OUT"), Qt::CaseInsensitive) == 0; }

TenderKind tenderKindOf(const QString& name, bool isLoyalty)
{
    // The flag is asked before the name: a loyalty tender named "COD OUT" counts as loyalty.
    if (isLoyalty) return TenderKind::Loyalty;
    if (isCodOutTender(name)) return TenderKind::CodOut;
    return TenderKind::Money;
}

bool tenderMayPay(TenderKind kind, TenderUse use) { return kind == TenderKind::Money || use == TenderUse::Sale; }

std::optional<TenderFacts> tenderFacts(DbConnection& db, int tranType)
{
    // (the tender types and their setup are laid out together)
    const auto r = db.firstRow(QStringLiteral("SELECT T.TRANTYPE, T.TENDERTYPE, T.ISLOYALTY, "
                                              "(SELECT MAX(S.ISCHANGEABLE) FROM TENDERS S WHERE S.TENDERTYPE = T.TRANTYPE) "
                                              "FROM TRANTYPE T WHERE T.TRANTYPE = ?"),
                               {tranType});
    if (!r) return std::nullopt;
    TenderFacts t;
    t.tranType = r->value(0).toInt();
    t.name = r->value(1).toString();
    t.kind = tenderKindOf(t.name, yesNo(r->value(2)));
    // MAX gives NULL when TENDERS has no row for the type, so the type itself is still found.
    t.givesChange = yesNo(r->value(3));
    return t;
}

QSet<int> changeGivingTenders(DbConnection& db)
{
    QSet<int> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT TENDERTYPE, ISCHANGEABLE FROM TENDERS"));
    while (q.next())
        if (yesNo(q.value(1))) out.insert(q.value(0).toInt());
    return out;
}

std::optional<QString> tenderUseRefusal(const TenderFacts& tender, TenderUse use)
{
    if (tenderMayPay(tender.kind, use)) return std::nullopt;
    // All three texts go in with one arg() call, so a "%2" inside a tender's name is not taken for
    // a placeholder.
    return QStringLiteral("%1 cannot %2: %3. Choose a tender that is money.").arg(tender.name, useWords(use), kindWords(tender.kind));
}

std::optional<QString> tenderChangeRefusal(const TenderFacts& tender, Money change)
{
    // Zero or negative change passes in any tender; only an amount above zero needs givesChange.
    if (!(change > Money()) || tender.givesChange) return std::nullopt;
    return QStringLiteral("%1 gives no change, and %2 would be given in it. Tender no more than is paid, or choose a tender that gives change.")
        .arg(tender.name, fmt::money(change));
}

std::optional<QString> tenderPaymentRefusal(DbConnection& db, int tranType, TenderUse use, Money change)
{
    const std::optional<TenderFacts> tender = tenderFacts(db, tranType);
    if (!tender) return QStringLiteral("Tender Type Not Found");
    // The use is judged before the change, so a tender failing both is refused for its use.
    if (auto no = tenderUseRefusal(*tender, use)) return no;
    return tenderChangeRefusal(*tender, change);
}

QList<TillTender> tillTenders(DbConnection& db, TenderUse use)
{
    QList<TillTender> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT TRANTYPE, TENDERTYPE, ISLOYALTY FROM TRANTYPE WHERE %1 AND TENDERTYPE IS NOT NULL ORDER BY %2")
                              .arg(db.dialect().textEquals(QStringLiteral("MODULE")), tenderListOrder(db.dialect())),
                          {QStringLiteral("POS")});
    while (q.next()) {
        // The kind is worked out here rather than in the SELECT, which keeps the name rule in
        // tenderKindOf() alone.
        TillTender t{q.value(0).toInt(), q.value(1).toString()};
        if (tenderMayPay(tenderKindOf(t.name, yesNo(q.value(2))), use)) out << t;
    }
    return out;
}

QStringList tillTenderNames(DbConnection& db, TenderUse use)
{
    QStringList names;
    for (const TillTender& t : tillTenders(db, use)) names << t.name;
    return names;
}

}  // namespace qm
