/*
 * Searches the stock of another branch over a second connection that is opened for one search and
 * set to read only. A branch name leads to its number and settings text, the text is parsed into
 * connection settings, and the password is added from a file of this workstation. The pricing
 * settings come from the local database, while products, stock and costs come from the remote one.
 * The rows found are copied out, the connection is closed, and only then are the values priced and
 * formatted for display.
 */
#include "pos/otherbranchenquiry.h"

#include "catalogue/departments.h"
#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/keyvaluefile.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "sale/productfinder.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::pos {

namespace {

// In seconds, used when the settings text gives no TIMEOUT.
constexpr int kDefaultConnectTimeout = 10;

AppError refused(const QString& why)
{
    return AppError(AppError::InvalidArgument, QStringLiteral("The branch's connection settings are not usable: %1").arg(why));
}

// A null gives an empty text, and a value that is no date is shown as it stands.
QString shownDate(const QVariant& v)
{
    if (v.isNull()) return {};
    const QDate d = v.toDate();
    return d.isValid() ? fmt::date(d) : v.toString();
}

// "0.##" and "##0" of the grids.
QString upToTwo(Quantity q) { return fmt::plain(q.rounded(2, Rounding::HalfAwayFromZero)); }
QString whole(Quantity q) { return q.toString(0); }

// A null quantity is an error here and not a zero; searchOtherBranch catches it and stops
// formatting at that row.
Quantity quantityOf(const QVariant& v)
{
    if (v.isNull()) throw AppError::invalidUseOfNull();
    return Quantity::fromVariant(v);
}

// The session of the second connection refuses every write.
void makeReadOnly(DbConnection& c)
{
    // Has to run straight after opening, before any other statement. An engine without a read-only
    // session here is refused, so that no writable connection is handed on.
    switch (c.engine()) {
    case Engine::SQLite: c.exec(QStringLiteral("PRAGMA query_only = 1")); break;
    case Engine::PostgreSQL: c.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")); break;
    case Engine::SqlServer: throw refused(QStringLiteral("the server cannot be opened read-only"));
    }
}

void createBranchNameIndex(DbConnection& db)
{
    createFoldedIndex(db, QStringLiteral("IX_BRANCHES_NAME_F"), QStringLiteral("BRANCHES"), QStringLiteral("BRANCHNAME"), false);
}

}  // namespace

SchemaModule otherBranchSchemaModule()
{
    return SchemaModule{QStringLiteral("otherbranch"), {{1, createBranchNameIndex}}};
}

// Reads settings such as "Driver=QPSQL; Host=shop2; Database=stock". Names are matched without
// regard to case, blanks around names and values are dropped, and empty parts are skipped.
// Anything unknown, repeated or out of range throws, so the caller gets either complete settings
// or an error.
DbSettings parseBranchConnection(const QString& settingsText)
{
    DbSettings s;
    // Emptied so that the checks at the end see only what the text itself gave.
    s.driver.clear();
    s.database.clear();
    s.timeoutSeconds = kDefaultConnectTimeout;
    // A lookup must not bring a new, empty database into being when the name is wrong.
    s.createIfMissing = false;
    QStringList seen;
    for (const QString& part : settingsText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty()) continue;
        // Only the first equals sign divides, so a value may contain more of them; a semicolon
        // always ends the value.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) throw refused(QStringLiteral("a setting without \"=\""));
        const QString key = part.left(eq).trimmed().toUpper();
        const QString value = part.mid(eq + 1).trimmed();
        // The name is already in upper case, so "Port" and "PORT" count as the same setting.
        if (seen.contains(key)) throw refused(QStringLiteral("%1 is given twice").arg(key));
        seen << key;
        if (key == QLatin1String("DRIVER")) {
            s.driver = value.toUpper();
            if (s.driver != QLatin1String("QPSQL") && s.driver != QLatin1String("QSQLITE"))
                throw refused(QStringLiteral("the driver is not one this workstation opens"));
        } else if (key == QLatin1String("HOST")) {
            s.server = value;
        } else if (key == QLatin1String("PORT")) {
            bool ok = false;
            s.port = value.toInt(&ok);
            if (!ok || s.port < 1 || s.port > 65535) throw refused(QStringLiteral("the port is no port number"));
        } else if (key == QLatin1String("DATABASE")) {
            s.database = value;
        } else if (key == QLatin1String("USER")) {
            s.user = value;
        } else if (key == QLatin1String("TIMEOUT")) {
            bool ok = false;
            s.timeoutSeconds = value.toInt(&ok);
            if (!ok || s.timeoutSeconds < 1 || s.timeoutSeconds > 60) throw refused(QStringLiteral("the time-out must be 1 to 60 seconds"));
        } else if (key == QLatin1String("PASSWORD") || key == QLatin1String("PWD")) {
            // The password is taken from the workstation's own file by branchPassword, so one
            // given here is refused and not quietly ignored.
            throw refused(QStringLiteral("a password does not belong in the shared settings"));
        } else {
            throw refused(QStringLiteral("%1 is not a known setting").arg(key.left(30)));
        }
    }
    if (s.driver.isEmpty()) throw refused(QStringLiteral("no driver"));
    if (s.database.isEmpty()) throw refused(QStringLiteral("no database"));
    return s;
}

// Gives an empty password when the file is missing or has no entry for the branch; opening then
// goes ahead with that. The entry's name must equal the branch number in plain digits, and a later
// match replaces an earlier one.
QString branchPassword(int branchNo)
{
    const QString path = Workstation::path(QStringLiteral("BranchLogins.ini"));
    if (!QFile::exists(path)) return {};
    QString password;
    const QString key = QString::number(branchNo);
    readKeyValueFile(path, [&](const QString& k, const QString& v) {
        if (k == key) password = v;
    });
    return password;
}

// A database error is not passed on: the caller gets the names read up to then, possibly none. A
// local branch number that is no number is bound as 0.
QStringList otherBranchNames(DbConnection& db, const QString& localBranchNo)
{
    QStringList names;
    try {
        QSqlQuery q = db.exec(QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE BRANCHNO <> ? ORDER BY BRANCHNAME"),
                              {localBranchNo.trimmed().toInt()});
        while (q.next()) names << q.value(0).toString();
    } catch (const AppError&) {
    }
    return names;
}

// No value means that no branch has this name. A branch with null settings is still returned, with
// an empty text that parseBranchConnection refuses for want of a driver.
std::optional<BranchConnection> branchConnection(DbConnection& db, const QString& branchName)
{
    const auto row = db.firstRow(
        QStringLiteral("SELECT BRANCHNO, CONSETTINGS FROM BRANCHES WHERE %1").arg(db.dialect().textEquals(QStringLiteral("BRANCHNAME"))),
        {branchName});
    if (!row) return std::nullopt;
    return BranchConnection{row->value(0).toInt(), row->value(1).toString()};
}

// Unusable settings throw before any connection is tried, and the connection is returned only once
// it has been made read only.
std::shared_ptr<DbConnection> openBranchDatabase(const BranchConnection& branch)
{
    DbSettings settings = parseBranchConnection(branch.settings);
    settings.password = branchPassword(branch.branchNo);
    const std::shared_ptr<DbConnection> remote = DbConnection::open(settings);
    makeReadOnly(*remote);
    return remote;
}

ForexPricing readForexPricing(DbConnection& db)
{
    ForexPricing p;
    const SettingsRow setup = SettingsRow::setup(
        db, {QStringLiteral("DISPENSARYSECTIONID"), QStringLiteral("USEFOREXFACTOR"), QStringLiteral("ROUNDOFFPRICE")});
    if (setup.exists()) {
        p.dispensarySectionId = setup.notNull(QStringLiteral("DISPENSARYSECTIONID")).toInt();
        p.useForexFactor = setup.yesNo(QStringLiteral("USEFOREXFACTOR"));
        p.roundOffPrice = setup.yesNo(QStringLiteral("ROUNDOFFPRICE"));
    }
    // Without the forex factor the stored selling price is used, so the exchange rate need not be
    // read.
    if (!p.useForexFactor) return p;
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("EXCHANGERATE"), QStringLiteral("ROUNDOFFACTOR")});
    const QVariant rate = controls.value(QStringLiteral("EXCHANGERATE"));
    // With a missing, null, zero or negative rate, the rate and the rounding factor keep their
    // initial values.
    if (controls.exists() && !rate.isNull() && Rate::fromVariant(rate) > Rate()) {
        p.exchangeRate = Rate::fromVariant(rate);
        p.roundOffFactor = Money::fromVariant(controls.notNull(QStringLiteral("ROUNDOFFACTOR")));
    }
    return p;
}

Money forexPrice(const ForexPricing& p, Money cost, Money markup, Money taxRate)
{
    // With rounding switched off a zero factor is passed in place of the one from the settings.
    return forexSellingPrice(cost, p.exchangeRate, markup, taxRate, p.roundOffPrice ? p.roundOffFactor : Money());
}

// An empty text returns no value before any database is touched. Failures in reading the settings,
// connecting or querying are thrown, whereas an AppError while a row is formatted is returned with
// the rows in formatError.
std::optional<OtherBranchSearch> searchOtherBranch(DbConnection& local, const BranchConnection& branch, const QString& productText)
{
    if (productText.isEmpty()) return std::nullopt;
    const ForexPricing pricing = readForexPricing(local);
    // The connection is this search's alone and goes when the search ends.
    const std::shared_ptr<DbConnection> remote = openBranchDatabase(branch);
    const QString t = productText.trimmed();
    const Dialect::Condition name = remote->dialect().textMatchesPattern(QStringLiteral("P.PRODUCTNAME"), t + QLatin1Char('%'));
    // The binds follow the order of the placeholders: those of the name condition first, then the
    // section.
    QVariantList binds = name.binds;
    binds << pricing.dispensarySectionId;
    QSqlQuery q = remote->exec(
        QStringLiteral("SELECT P.PRODUCTCODE, P.PRODUCTNAME, P.UNITOFMEASURE, S.PACKSIZE, S.QUANTITY, S.SELLINGPRICE, S.COSTINFOREX, "
                       "P.TAXCODE, P.MARKUP, S.BATCHEXPIRY, P.REORDERLEVEL FROM PRODUCTS P INNER JOIN STOCKMAST S ON P.PRODUCTCODE = "
                       "S.PRODUCTCODE INNER JOIN DEPARTMENTS D ON P.DEPTID = D.DEPTID WHERE %1 AND P.PRODUCTCODE >= 10 AND "
                       "P.DISCONTINUEDON IS NULL AND %2 ORDER BY P.PRODUCTNAME, S.PACKSIZE")
            .arg(name.sql, catalogue::outsideSection(QStringLiteral("D.SECTIONID"))),
        binds);
    // The records are copied so that the query and the connection can be released before
    // formatting begins.
    QList<QSqlRecord> records;
    while (q.next()) records << q.record();
    q.finish();
    remote->close();

    OtherBranchSearch out;
    out.text = t;
    // Every row first gets its values as plain text. Should formatting fail at the third of five
    // rows, the first two are formatted, and the last two still show what the database held.
    for (const QSqlRecord& r : records) {
        out.rows << OtherBranchStockRow{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                                        r.value(4).toString(),  r.value(5).toString(), r.value(9).toString()};
    }
    TaxRates taxRates;
    for (int i = 0; i < records.size(); ++i) {
        // Both lists were filled in the same order, so one index serves the record and its row.
        const QSqlRecord& r = records[i];
        OtherBranchStockRow& row = out.rows[i];
        try {
            const Quantity stock = quantityOf(r.value(4));
            Money price = Money::fromVariant(r.value(5));
            if (pricing.useForexFactor) {
                const Money cost = r.value(6).isNull() ? Money() : Money::fromVariant(r.value(6));
                // A null markup counts as 50 and a null cost as zero.
                const Money markup = r.value(8).isNull() ? Money(50) : Money::fromVariant(r.value(8));
                row.expiry = shownDate(r.value(9));
                const Money tax = r.value(7).isNull() ? Money() : taxRates.of(int16_t(r.value(7).toInt()));
                // With a negative markup or a zero exchange rate the branch's stored selling price
                // stands.
                if (markup >= Money() && pricing.exchangeRate != Rate()) price = forexPrice(pricing, cost, markup, tax);
            } else {
                row.expiry = shownDate(r.value(9));
            }
            // A null reorder level throws here, before the pack size, stock and price texts are
            // replaced.
            row.mark = reorderMark(quantityOf(r.value(10)), stock);
            row.packSize = whole(Quantity::fromVariant(r.value(3)));
            row.stock = upToTwo(stock);
            row.price = fmt::money(price);
        } catch (const AppError& e) {
            // The first error ends the loop, so at most one is reported for a search.
            out.formatError = e;
            break;
        }
    }
    return out;
}

}  // namespace qm::pos
