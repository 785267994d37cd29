/*
 * Turns a chosen report title, branch, dates and product into a filled-in template and previews
 * it. Preparing and running are separate steps: prepareLauncherReport finds the template, reads
 * the parameters it declares and has launcherParameterSlots turn them into ordered texts, which
 * runLauncherReport later hands to the report control by position. Preparing can also write: a
 * template that declares OLDSTOCKVALUE or TRADING has this workstation's rows of
 * TEMP_STOCKMOVEMENTS rebuilt, and the gross profit query reads those rows, so the rebuild has to
 * come first. The remaining functions serve the window before that point, with its settings,
 * branch list, date limit and product lookup.
 */
#include "reports/reportlauncher.h"

#include "core/apperror.h"
#include "core/barcodes.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/reportcatalogue.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "platform/reporttemplate.h"
#include "reports/stockmovements.h"

#include <QSqlQuery>

namespace qm::reports {

namespace {

// A whole number the way a setting holds it: Null stops the load.
qint64 wholeSetting(const SettingsRow& row, const QString& column)
{
    // Text that is no plain integer gets a second chance as a decimal, rounded to a whole number:
    // "2.7" fails toLongLong, parses as a decimal and comes back as 3. Text that is neither is a
    // type mismatch.
    const QVariant v = row.notNull(column);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok) return n;
    const auto d = Decimal<6>::parse(v.toString());
    if (!d) throw AppError::typeMismatch();
    return d->rounded(0).units() / Decimal<6>::factor;
}

// A number written without trailing zeros ("1.25", "3").
template <int S>
QString plainNumber(const Decimal<S>& d)
{
    // Zeros are stripped only behind a decimal point, so "100" keeps its own. "1.250000" becomes
    // "1.25", and "3.000000" shrinks to "3." and then loses the point as well.
    QString s = d.toString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

// One parameter as the report control receives it: name, value and a closing "true", parted by
// semicolons, as in "TILLNO;3;true". An empty value still yields a slot, so the positions after it
// do not shift.
QString slot(const QString& name, const QString& value) { return name + QLatin1Char(';') + value + QStringLiteral(";true"); }
QString yesNoText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
// Gives 5 March 2024 as " date(2024,03,05)", with the leading space and two-digit month and day.
QString dateValue(const QDate& d) { return QStringLiteral(" date(") + d.toString(QStringLiteral("yyyy,MM,dd")) + QLatin1Char(')'); }

// The hidden product boxes as the walk reads them: empty before a product
// has been looked up, which stops the run.
QString productNumber(const QString& text, bool whole)
{
    // A whole number is parsed and written again, so "007" gives "7" while "12.5" is refused. A
    // pack size may have decimals and loses its trailing zeros.
    const QString t = text.trimmed();
    if (t.isEmpty()) throw AppError::typeMismatch();
    if (whole) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok) throw AppError::typeMismatch();
        return QString::number(n);
    }
    const auto d = Decimal<6>::parse(t);
    if (!d) throw AppError::typeMismatch();
    return plainNumber(*d);
}

// The leading digits of a text as a whole number (0 when there are none).
qint64 leadingNumber(const QString& text)
{
    // Stops at the first character that is not a digit: "0012345" gives 12345 and "12A4567" gives
    // 12. There is no overflow check, so the text must stay short; the one caller passes at most
    // seven characters.
    qint64 n = 0;
    for (const QChar c : text) {
        if (!c.isDigit()) break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

}  // namespace

LauncherSettings loadLauncherSettings(DbConnection& db, int userGroupClass)
{
    LauncherSettings s;
    const SettingsRow setup = SettingsRow::setup(
        db, {QStringLiteral("ISWAREHOUSE"), QStringLiteral("DISPENSARYSECTIONID"), QStringLiteral("COSTWITHOUTVAT"),
             QStringLiteral("REPORTINGTILL"), QStringLiteral("SHOP2NAME"), QStringLiteral("MAXHISTORYDAYS"), QStringLiteral("USEFOREXFACTOR"),
             QStringLiteral("SEARCHBYBARCODE"), QStringLiteral("REPORTCASHPICKUPS")});
    if (setup.exists()) {
        // Read in this order: an empty value stops the load there, and what
        // comes after keeps its default.
        s.isWarehouse = setup.yesNo(QStringLiteral("ISWAREHOUSE"));
        s.dispensarySectionId = wholeSetting(setup, QStringLiteral("DISPENSARYSECTIONID"));
        s.costWithoutVat = setup.yesNo(QStringLiteral("COSTWITHOUTVAT"));
        // Goes through a decimal so that the slot later carries a bare number: a stored "2.000000"
        // is kept as "2".
        const auto till = Decimal<6>::parse(setup.notNull(QStringLiteral("REPORTINGTILL")).toString());
        if (!till) throw AppError::typeMismatch();
        s.reportingTill = plainNumber(*till);
        s.shop2Name = setup.notNull(QStringLiteral("SHOP2NAME")).toString();
        const qint64 days = wholeSetting(setup, QStringLiteral("MAXHISTORYDAYS"));
        // The setting is read before the user's group is looked at, so a Null stops the load for
        // group class 1 too. The clamp keeps a huge value from wrapping when it is narrowed to
        // int.
        s.maxHistoryDays = userGroupClass == 1 ? 0 : int(std::clamp<qint64>(days, INT32_MIN, INT32_MAX));
        s.useForexFactor = setup.yesNo(QStringLiteral("USEFOREXFACTOR"));
        s.searchByBarcode = setup.yesNo(QStringLiteral("SEARCHBYBARCODE"));
        s.reportCashPickups = setup.yesNo(QStringLiteral("REPORTCASHPICKUPS"));
    }
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("EXCHANGERATE")});
    if (controls.exists()) s.exchangeRate = controls.rate(QStringLiteral("EXCHANGERATE"), Rate(1));
    return s;
}

QStringList launcherBranchNames(DbConnection& db, const QString& localBranchNo, const QString& localBranchName)
{
    // The local branch is put first by hand, and the query leaves its number out so that it is not
    // listed twice.
    QStringList names{localBranchName, QStringLiteral("ALL")};
    QSqlQuery q = db.exec(QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE BRANCHNO <> ? ORDER BY BRANCHNAME"), {toInt32(localBranchNo)});
    while (q.next()) names << q.value(0).toString();
    return names;
}

bool reportBranchIsSetUp(const QString& localBranchNo)
{
    // Only the number's presence is tested; BRANCHES is not queried.
    if (!localBranchNo.trimmed().isEmpty()) return true;
    msgBox(QStringLiteral("This branch is not set up yet. Add it first under Administration, Branches, then log in again."),
           QStringLiteral("Reports"), MsgIcon::Warning);
    return false;
}

QDate limitToHistory(const QDate& date, int maxHistoryDays, const QDate& tradingDate)
{
    // With a limit of 30 days and a trading date of 31 March 2024 the earliest date is 1 March, so
    // 15 February becomes 1 March. Later dates, even those beyond the trading date, pass
    // unchanged.
    if (maxHistoryDays <= 0) return date;
    const QDate earliest = tradingDate.addDays(-maxHistoryDays);
    return date < earliest ? earliest : date;
}

std::variant<QString, ProductRefusal> productSearchText(const QString& typed, bool searchByBarcode)
{
    // The barcode check works on a copy, so the text searched for stays as typed whatever the
    // check does to its argument. Only a text of 15 characters is cut down: "200000012345678" has
    // "0012345" at positions 6 to 12 and is searched as "12345".
    QString text = typed;
    if (!searchByBarcode) return text;
    QString copy = typed;
    if (!IsBarcodeInput(copy))
        return ProductRefusal{QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error")};
    // An in-store barcode: the product code stands at positions 6 to 12.
    if (text.trimmed().size() == 15) text = QString::number(leadingNumber(text.trimmed().mid(5, 7)));
    return text;
}

std::optional<QString> launcherProductName(DbConnection& db, qint64 productCode)
{
    // The lower bound sits in the query, so a system code looks the same to the caller as an
    // unknown one. A product whose name is Null still counts as found, with an empty name.
    const auto row = db.firstRow(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ? AND PRODUCTCODE >= 10"), {productCode});
    if (!row) return std::nullopt;
    return row->value(0).toString();
}

// Each of the three subqueries is an ungrouped sum and so yields exactly one row, which lets them
// be joined without a condition. The stock values come from whatever rows the till has in
// TEMP_STOCKMOVEMENTS, so those must already be built for the same period. For example, 24 units
// at 6.00 per pack of 12 are worth 12.00; a pack size of 0 or Null counts as 1, and a missing
// STARTCOST falls back to COSTPRICE.
GrossProfit grossProfit(DbConnection& db, const QDate& from, const QDate& to, int tillNo)
{
    // Document amounts are charged less credited: a sale's line total (net of
    // its discount), a return's credit; a receipt's cost, a supplier return's
    // credit. Stock values are units times the cost of a pack over its size.
    // One pass over the period's lines, one over this workstation's rows.
    const QString sql = QStringLiteral(
        "SELECT D.SALES, S.OPENINGSTOCK, S.CLOSINGSTOCK, D.PURCHASES, E.EXPENSEAMOUNT FROM "
        "(SELECT SUM(CASE WHEN Y.CATEGORYID IN (1, 2) THEN COALESCE(T.LINETOTAL, 0) - COALESCE(T.ACC_PAYMENT, 0) - "
        "CASE WHEN Y.CATEGORYID = 1 THEN COALESCE(T.DISCOUNTAMOUNT, 0) ELSE 0 END ELSE 0 END) AS SALES, "
        "SUM(CASE WHEN Y.CATEGORYID IN (3, 4) THEN COALESCE(T.LINETOTAL, 0) - COALESCE(T.ACC_PAYMENT, 0) ELSE 0 END) AS PURCHASES "
        "FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
        "WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? AND T.PRODUCTCODE >= 10 AND Y.CATEGORYID IN (1, 2, 3, 4)) D, "
        "(SELECT SUM(M.STARTQTY * COALESCE(M.STARTCOST, M.COSTPRICE, 0) / COALESCE(NULLIF(M.PACKSIZE, 0), 1)) AS OPENINGSTOCK, "
        "SUM(M.ENDQTY * COALESCE(M.COSTPRICE, 0) / COALESCE(NULLIF(M.PACKSIZE, 0), 1)) AS CLOSINGSTOCK "
        "FROM TEMP_STOCKMOVEMENTS M WHERE M.TILLNO = ?) S, "
        "(SELECT SUM(X.AMOUNT) AS EXPENSEAMOUNT FROM EXPENSEJOURNALS X WHERE X.EFFECTIVEDATE >= ? AND X.EFFECTIVEDATE < ?) E");
    // The upper bound is the day after, compared with "<", so entries timed during the last day
    // are included: a period to 31 March takes all before 1 April.
    const QDate after = to.addDays(1);
    QSqlQuery q = db.exec(sql, {from, after, tillNo, from, after});
    GrossProfit g;
    if (!q.next()) return g;
    // A sum over no rows is Null, which is read here as zero.
    const auto money = [&](int i) { return q.value(i).isNull() ? Money() : Money::fromVariant(q.value(i)); };
    g.sales = money(0);
    g.openingStock = money(1);
    g.closingStock = money(2);
    g.purchases = money(3);
    g.expenses = money(4);
    return g;
}

QStringList launcherParameterSlots(const QStringList& declared, const LauncherRequest& r, const LauncherSettings& s, const AccountRange& range,
                                   const LauncherSteps& steps)
{
    QStringList out;
    // An empty end of the account range is sent as "0".
    const auto orZero = [](const QString& t) { return t.isEmpty() ? QStringLiteral("0") : t; };
    for (const QString& parameter : declared) {
        // Names are compared in upper case, but the slot carries the spelling written in its
        // branch.
        const QString name = parameter.toUpper();
        if (name == QLatin1String("FROM")) out << slot(QStringLiteral("FROM"), dateValue(r.from));
        else if (name == QLatin1String("TO")) out << slot(QStringLiteral("TO"), dateValue(r.to));
        else if (name == QLatin1String("BRANCH")) out << slot(QStringLiteral("BRANCH"), QString::number(toInt32(r.branchNo)));
        else if (name == QLatin1String("BRANCHNAME")) out << slot(QStringLiteral("BRANCHNAME"), r.branchName);
        else if (name == QLatin1String("ACCFROM")) out << slot(QStringLiteral("ACCFROM"), orZero(range.from));
        else if (name == QLatin1String("ACCTO")) out << slot(QStringLiteral("ACCTO"), orZero(range.to));
        else if (name == QLatin1String("ISWAREHOUSE")) out << slot(QStringLiteral("ISWAREHOUSE"), yesNoText(s.isWarehouse));
        else if (name == QLatin1String("DISPENSARYSECTIONID"))
            out << slot(QStringLiteral("DISPENSARYSECTIONID"), QString::number(s.dispensarySectionId));
        else if (name == QLatin1String("COSTINFOREX")) out << slot(QStringLiteral("COSTINFOREX"), yesNoText(r.costInForex));
        else if (name == QLatin1String("EXCHANGERATE")) out << slot(QStringLiteral("EXCHANGERATE"), plainNumber(s.exchangeRate));
        else if (name == QLatin1String("PRODUCTID")) out << slot(QStringLiteral("PRODUCTID"), productNumber(r.productId, true));
        else if (name == QLatin1String("PACKSIZE")) out << slot(QStringLiteral("PACKSIZE"), productNumber(r.packSize, false));
        else if (name == QLatin1String("OLDSTOCKVALUE")) {
            // The rebuild runs while the slots are being filled, so the work table is ready before
            // the report is run. Without a step set, the slot is still added.
            if (steps.buildStockMovements) steps.buildStockMovements();
            out << slot(QStringLiteral("OLDSTOCKVALUE"), QStringLiteral("True"));
        } else if (name == QLatin1String("TRADING")) {
            // Must precede the gross profit step below, which reads the rows built here; in the
            // other order the opening and closing stock would be those of an earlier build.
            if (steps.buildStockMovements) steps.buildStockMovements();
            out << slot(QStringLiteral("TRADING"), QStringLiteral("True"));
            const GrossProfit g = steps.grossProfit ? steps.grossProfit() : GrossProfit{};
            // These five follow TRADING at once and in this order. A template that also declares
            // SALES and the others gets no second slot for them, since those names match no branch
            // of this walk.
            out << slot(QStringLiteral("SALES"), plainNumber(g.sales)) << slot(QStringLiteral("OPENINGSTOCK"), plainNumber(g.openingStock))
                << slot(QStringLiteral("PURCHASES"), plainNumber(g.purchases))
                << slot(QStringLiteral("CLOSINGSTOCK"), plainNumber(g.closingStock)) << slot(QStringLiteral("EXPENSES"), plainNumber(g.expenses));
        } else if (name == QLatin1String("COSTWITHOUTVAT")) out << slot(QStringLiteral("COSTWITHOUTVAT"), yesNoText(s.costWithoutVat));
        else if (name == QLatin1String("REPORTCASHPIKUPS")) out << slot(QStringLiteral("ReportCashPikUps"), yesNoText(s.reportCashPickups));
        else if (name == QLatin1String("REPORTINGTILL")) out << slot(QStringLiteral("REPORTINGTILL"), s.reportingTill);
        else if (name == QLatin1String("SHOP2NAME")) out << slot(QStringLiteral("SHOP2NAME"), s.shop2Name);
        // The workstation whose rows of the work tables the template reads.
        else if (name == QLatin1String("TILLNO")) out << slot(QStringLiteral("TILLNO"), QString::number(r.tillNo));
    }
    // Unknown names leave no gap: FROM, an unknown name and TO give two slots, with TO at index 1.
    return out;
}

PreparedReport prepareLauncherReport(DbConnection& db, const LauncherRequest& request, const LauncherSettings& settings, QString& fileName)
{
    // A title the catalogue does not name (or a catalogue that cannot be
    // read) keeps the file of the previous run.
    const QString found = GetReportSetting(request.title);
    // The caller's variable is updated before the template is located, so the new name stays there
    // even if a later step throws.
    if (!found.isEmpty()) fileName = found;
    PreparedReport p;
    p.path = ReportTemplate::locate(catalogueTemplatePath(fileName));
    const QStringList declared = ReportControl::declaredParameters(p.path);
    LauncherSteps steps;
    // The dates are used as given; holding them to the history limit is the caller's part.
    const StockMovementsPeriod period{request.from, request.to, request.localBranchNo, request.tillNo};
    steps.buildStockMovements = [&] { BuildStockMovements(db, period); };
    steps.grossProfit = [&] { return grossProfit(db, request.from, request.to, request.tillNo); };
    // The steps run inside this call, which is why their lambdas may capture the local period and
    // the arguments by reference. A product number that is missing throws from here, possibly
    // after the stock movements were already rebuilt.
    p.fields = launcherParameterSlots(declared, request, settings, {accountFromParameter(), accountToParameter()}, steps);
    return p;
}

void runLauncherReport(DbConnection& db, const PreparedReport& prepared)
{
    ReportControl report(db);
    report.reset();
    report.setDiscardSavedData(true);
    report.setPreviewWindow(ReportControl::maximised());
    report.setReportFileName(prepared.path);
    // A field's index is its place in the list, so the order made by launcherParameterSlots has to
    // be kept.
    for (int i = 0; i < prepared.fields.size(); ++i) report.setParameterField(i, prepared.fields[i]);
    report.setDestination(ReportControl::Destination::Preview);
    report.run();
}

// Does the same set-up as runLauncherReport but sets no parameters or destination, and leaves
// run() to whoever receives the control.
ReportControl PrintGRNBatchList(DbConnection& db)
{
    ReportControl report(db);
    report.reset();
    report.setDiscardSavedData(true);
    report.setPreviewWindow(ReportControl::maximised());
    report.setReportFileName(ReportTemplate::locate(QStringLiteral("KvorReps/GRNBatchList.rpt")));
    return report;
}

}  // namespace qm::reports
