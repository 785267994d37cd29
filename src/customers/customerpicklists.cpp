/*
 * Runs the searches behind the till's pick lists and turns a chosen row back into a typed person.
 * pickListRows builds one statement per kind, binds the search text and writes each cell as
 * display text; pickedOf later reads those cells by position. The column order of each SELECT is
 * therefore a contract between the two: the id comes first, and name, address and phone hold
 * positions 1 to 6 in each list.
 */
#include "customers/customerpicklists.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/valueconv.h"

#include <QSqlQuery>

namespace qm::pos {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A null stays an empty cell, so it can be told from an amount of zero.
QString amount(const QVariant& v)
{
    if (v.isNull()) return {};
    return fmt::plain(Money::fromVariant(v));
}

}  // namespace

QList<PickRow> pickListRows(DbConnection& db, PickListKind kind, const QString& searchText, int cap)
{
    const Dialect& d = db.dialect();
    QList<PickRow> rows;
    QString sql;
    QVariantList binds;
    switch (kind) {
    case PickListKind::Customers: {
        // Customers by surname or by card, each once; the balance is summed
        // for these customers only, from the points index.
        const QString columns = QStringLiteral(
            "SELECT C.CUSTOMERID, C.SURNAME, C.FIRSTNAME, C.STREET, C.AREA, C.CITY, C.CELLPHONENO, C.EMAIL, "
            "(SELECT SUM(COALESCE(P.POINTSEARNED, 0)) - SUM(COALESCE(P.POINTSUSED, 0)) FROM CUSTOMERLOYALTYPOINTS P "
            "WHERE P.CUSTOMERID = C.CUSTOMERID) AS LOYALTYPOINTS, C.LOYALTYBARCODE, C.CLIENTID FROM CUSTOMERS C ");
        const Dialect::Condition surname = d.textStartsWith(QStringLiteral("C.SURNAME"), searchText);
        // Added to both halves of the UNION below. It holds no placeholder, so it does not disturb
        // the order of the binds.
        const QString hasPoints =
            QStringLiteral(" AND EXISTS (SELECT 1 FROM CUSTOMERLOYALTYPOINTS E WHERE E.CUSTOMERID = C.CUSTOMERID)");
        // UNION drops identical rows, so a customer who matches by surname and by barcode appears
        // once; UNION ALL would list him twice.
        sql = d.limit(columns + QStringLiteral("WHERE ") + surname.sql + hasPoints + QStringLiteral(" UNION ") + columns +
                          QStringLiteral("WHERE C.LOYALTYBARCODE = ?") + hasPoints,
                      cap);
        // The binds follow the placeholders: those of the surname test first, then the barcode.
        binds = surname.binds + QVariantList{searchText};
        break;
    }
    case PickListKind::SalesPersons: {
        const Dialect::Condition surname = d.textStartsWith(QStringLiteral("SURNAME"), searchText);
        sql = d.limit(QStringLiteral("SELECT SALESPERSONID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONE FROM SALESPERSONS WHERE ") +
                          surname.sql,
                      cap);
        binds = surname.binds;
        break;
    }
    case PickListKind::LaybyAccounts: {
        const Dialect::Condition surname = d.textStartsWith(QStringLiteral("L.SURNAME"), searchText);
        sql = d.limit(QStringLiteral("SELECT L.LAYBYACCOUNTID, L.SURNAME, L.FIRSTNAME, L.STREET, L.AREA, L.CITY, L.CELLPHONENO, L.EMAIL, "
                                     "L.CURRENTBALANCE, L.ACTIVE FROM LAYBYACCOUNTS L WHERE ") +
                          surname.sql,
                      cap);
        binds = surname.binds;
        break;
    }
    }
    // The till asks often: the statement stays prepared on the connection.
    QSqlQuery& q = db.execPrepared(sql, binds);
    while (q.next()) {
        PickRow row;
        const int n = q.record().count();
        for (int c = 0; c < n; ++c) {
            const QVariant v = q.value(c);
            // Column 8 is the points sum for customers but the balance for lay-by accounts, and
            // column 9 is the barcode or the active flag. Moving a column in a SELECT means
            // changing these numbers and those in pickedOf.
            if (kind == PickListKind::Customers && c == 8) row << amount(v);
            else if (kind == PickListKind::LaybyAccounts && c == 8) row << (v.isNull() ? QString() : fmt::money(Money::fromVariant(v)));
            else if (kind == PickListKind::LaybyAccounts && c == 9) row << (yesNo(v) ? QStringLiteral("True") : QStringLiteral("False"));
            else row << text(v);
        }
        rows << row;
    }
    // `q` refers to a statement that outlives this call, so leaving the function would not end its
    // result set; finish() does, and keeps it prepared.
    q.finish();
    return rows;
}

std::optional<PickedPerson> pickedOf(PickListKind kind, const PickRow& row)
{
    // The empty test must come first, because first() may not be called on an empty list.
    if (row.isEmpty() || !isNumeric(row.first())) return std::nullopt;
    // A row shorter than expected gives empty text instead of an index out of range.
    const auto cell = [&row](int i) { return i < row.size() ? row[i] : QString(); };
    PickedPerson p;
    p.id = toInt32(row.first());
    p.surname = cell(1);
    p.firstName = cell(2);
    p.street = cell(3);
    p.area = cell(4);
    p.city = cell(5);
    p.cellPhoneNo = cell(6);
    switch (kind) {
    case PickListKind::Customers:
        p.email = cell(7);
        p.loyaltyBarcode = cell(9);
        // A null client id reached the row as empty text, which is not numeric and so becomes 0.
        p.clientId = isNumeric(cell(10)) ? toInt32(cell(10)) : 0;
        break;
    case PickListKind::SalesPersons: break;
    case PickListKind::LaybyAccounts:
        p.email = cell(7);
        p.laybyBalance = fmt::parseMoney(cell(8));
        // Matches the "True" or "False" written by pickListRows; a missing cell counts as
        // inactive.
        p.laybyActive = cell(9).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
        break;
    }
    return p;
}

PickListRef pickListRef(PickListKind kind)
{
    switch (kind) {
    case PickListKind::Customers: return kCustomerPick;
    case PickListKind::SalesPersons: return kSalesPersonPick;
    case PickListKind::LaybyAccounts: return kLaybyPick;
    }
    // Reached only by a value outside the enum.
    return kCustomerPick;
}

}  // namespace qm::pos
