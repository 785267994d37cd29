/*
 * Carries VAT codes and debtor classes between branches, and names in the file's notes the codes
 * that documents and products use but this database lacks. An imported code or class is added only
 * when its number is free here; otherwise the one here stays and the differences are noted.
 * nameMissingCodes works from what reading the lines left in ImportNotes, so it belongs after the
 * file's lines have been applied.
 */
#include "exchange/coderecords.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "debtors/debtorclasses.h"
#include "exchange/transactionrecords.h"
#include "reference/vatcodes.h"

#include <QMap>
#include <QSqlQuery>

namespace qm::exchange {

namespace {

// Never returns, so the code after a failed check can use the value without a further test. Fields
// count from 1 after the line's type number: a VAT code's rate is field 2.
[[noreturn]] void refuse(int field, const QString& text, const char* what)
{
    throw AppError(AppError::TypeMismatch,
                   QStringLiteral("Type mismatch (field %1, \"%2\", is not %3)").arg(field).arg(text, QString::fromLatin1(what)));
}

// A percent from 0 to 100, read exactly.
Money percentOf(int field, const QString& text)
{
    // The text has to pass both parsers. An empty result is tested first, so the comparisons and
    // the return only ever read a parsed amount. Both ends are allowed: 0 and 100 pass, -1 and 101
    // are refused.
    const auto n = FieldReader::parseNumber(text);
    const auto m = n ? Money::parse(text) : std::nullopt;
    if (!m || *m < Money(0) || *m > Money(100)) refuse(field, text, "a percent from 0 to 100");
    return *m;
}

QString percentText(const Money& m) { return plainNumber(m.toString()); }

}  // namespace

// ---- Type 14: VAT codes ----

void exportTaxCodeLines(DbConnection& db, const ExportFile&, LineSink& out)
{
    // A file with none of these three kinds of line gets no VAT codes. Otherwise every code on
    // file goes, not just those its lines name, and nameMissingCodes counts on that when it leaves
    // out its VAT test.
    if (!out.holds(RecordType::Product) && !out.holds(RecordType::Transaction) && !out.holds(RecordType::OwnRecord)) return;
    for (const reference::VatCodes::Code& c : reference::VatCodes::all(db))
        out.write(RecordType::TaxCode, {QString::number(c.code), percentText(c.rate), textField(c.status), textField(c.fiscalLetter)});
}

void importTaxCodeLine(DbConnection& db, const ImportLine& line)
{
    FieldReader r(line.text);
    reference::VatCodes::Code c;
    c.code = r.smallWholeNumber();
    // Code 0 is accepted. Every field is checked before addExchanged is called, so a refused line
    // adds nothing.
    if (c.code < 0) refuse(1, QString::number(c.code), "a VAT code");
    c.rate = percentOf(2, r.text());
    c.status = r.text();
    if (c.status.size() > 5) refuse(3, c.status, "a VAT category");
    c.fiscalLetter = r.rest();
    if (c.fiscalLetter.size() > 1) refuse(4, c.fiscalLetter, "a fiscal printer's tax letter");
    // Set before the code is added or compared, so it also holds for a file whose codes were all
    // here already.
    if (line.notes) line.notes->taxCodesCarried = true;
    if (reference::VatCodes::addExchanged(db, c, line.today)) {
        if (line.notes)
            line.notes->taken << QStringLiteral("Branch %1's VAT code %2 (%3 %), which this branch did not have, is added here")
                                     .arg(QString::number(line.source), QString::number(c.code), fmt::money(c.rate));
        // A code just added is the sender's own, so there is nothing to compare.
        return;
    }
    if (!line.notes) return;
    // A code of the same number here: it stays as it is, named when it
    // differs (a category or letter the sender leaves to its database is
    // not compared).
    for (const reference::VatCodes::Code& here : reference::VatCodes::all(db)) {
        if (here.code != c.code) continue;
        QStringList differs;
        // The sender's rate comes first: 16 in the file against 18 here is named as 16 there and
        // 18 here.
        if (here.rate != c.rate) differs << QStringLiteral("%1 % there and %2 % here").arg(fmt::money(c.rate), fmt::money(here.rate));
        // The value here is trimmed and letter case is ignored, so "a" from the sender matches "A
        // " here.
        if (!c.status.isEmpty() && c.status.compare(here.status.trimmed(), Qt::CaseInsensitive) != 0)
            differs << QStringLiteral("category %1 there and %2 here").arg(c.status, here.status.trimmed());
        if (!c.fiscalLetter.isEmpty() && c.fiscalLetter.compare(here.fiscalLetter.trimmed(), Qt::CaseInsensitive) != 0)
            differs << QStringLiteral("fiscal letter %1 there and %2 here").arg(c.fiscalLetter, here.fiscalLetter.trimmed());
        if (!differs.isEmpty())
            line.notes->kept << QStringLiteral("Branch %1's VAT code %2 is %3: kept as it is here; change it at one of the two branches "
                                               "(Administration, V.A.T Codes) so that they charge the same")
                                    .arg(QString::number(line.source), QString::number(c.code), differs.join(QStringLiteral(", ")));
    }
}

// ---- Type 15: debtor classes ----

namespace {

// A class of the same number here stays as it is, named when it differs.
void nameDifferentClass(DbConnection& db, const ImportLine& line, const debtors::ExchangedClass& c)
{
    // The caller has made sure that line.notes is set; it is used below without a test. A class
    // without a payment period reads "none", which is not the same as 0 days.
    const auto days = [](const std::optional<int>& d) { return d ? QString::number(*d) : QStringLiteral("none"); };
    for (const debtors::ExchangedClass& here : debtors::exchangedClasses(db)) {
        if (here.code != c.code) continue;
        QStringList differs;
        // The sender's name is cut to 20 characters before it is compared, so a name of 25 whose
        // first 20 match the one here is no difference. The note still shows the sender's name in
        // full.
        if (here.name != c.name.left(20).trimmed()) differs << QStringLiteral("named \"%1\" there and \"%2\" here").arg(c.name, here.name);
        // Two optionals are compared: none equals none, but none against 0 is a difference.
        if (here.periodDays != c.periodDays)
            differs << QStringLiteral("a payment period of %1 days there and %2 here").arg(days(c.periodDays), days(here.periodDays));
        if (here.discount != c.discount)
            differs << QStringLiteral("discount %1 % there and %2 % here").arg(fmt::money(c.discount), fmt::money(here.discount));
        if (here.interest != c.interest)
            differs << QStringLiteral("interest %1 % there and %2 % here").arg(fmt::money(c.interest), fmt::money(here.interest));
        if (here.seekAuthorisation != c.seekAuthorisation)
            differs << (c.seekAuthorisation ? QStringLiteral("sales on account authorised there and not here")
                                            : QStringLiteral("sales on account authorised here and not there"));
        if (!differs.isEmpty())
            line.notes->kept << QStringLiteral("Branch %1's debtor class %2 is %3: kept as it is here; change it at one of the two branches "
                                               "(Debtors, Account Classes) so that they agree")
                                    .arg(QString::number(line.source), QString::number(c.code), differs.join(QStringLiteral(", ")));
    }
}

}  // namespace

void exportDebtorClassLines(DbConnection& db, const ExportFile&, LineSink& out)
{
    // Either test is enough, and then every class goes. A class without a payment period is
    // written with an empty field, which importDebtorClassLine reads back as none.
    if (!out.holds(RecordType::Debtor) && !out.carries(RecordType::Debtor)) return;
    for (const debtors::ExchangedClass& c : debtors::exchangedClasses(db))
        out.write(RecordType::DebtorClass, {QString::number(c.code), textField(c.name), c.periodDays ? QString::number(*c.periodDays) : QString(),
                                            percentText(c.discount), percentText(c.interest),
                                            c.seekAuthorisation ? QStringLiteral("1") : QStringLiteral("0")});
}

void importDebtorClassLine(DbConnection& db, const ImportLine& line)
{
    FieldReader r(line.text);
    debtors::ExchangedClass c;
    c.code = r.wholeNumber();
    if (c.code < 1 || c.code > 99) refuse(1, QString::number(c.code), "a debtor class from 1 to 99");
    c.name = r.text();
    const QString period = r.text();
    // An empty period leaves periodDays unset.
    if (!period.isEmpty()) {
        const auto days = FieldReader::roundedWhole(period);
        // Checked before it is narrowed to int: 0 and 32767 pass, -1 and 32768 are refused.
        if (!days || *days < 0 || *days > 32767) refuse(3, period, "a number of days");
        c.periodDays = int(*days);
    }
    c.discount = percentOf(4, r.text());
    c.interest = percentOf(5, r.text());
    const QString seek = r.rest();
    const auto asks = FieldReader::roundedWhole(seek);
    if (!asks) refuse(6, seek, "0 or 1");
    // Any whole number other than 0 means yes, so 2 reads like 1.
    c.seekAuthorisation = *asks != 0;
    // A class that was not added returns here, before highestClassAdded is touched, so that figure
    // only counts classes new to this database.
    if (!debtors::addExchangedClass(db, c, line.userId)) {
        if (line.notes) nameDifferentClass(db, line, c);
        return;
    }
    if (!line.notes) return;
    // Lines may come in any order: class 12 and then class 7 leave 12. nameMissingCodes hands the
    // figure to classesArrived.
    line.notes->highestClassAdded = std::max(line.notes->highestClassAdded, c.code);
    // The numbers are made strings so that one arg call fills all the places at once; a class name
    // that contains "%1" is then left as it is.
    line.notes->taken << QStringLiteral("Branch %1's debtor class %2 \"%3\", which this branch did not have, is added here")
                             .arg(QString::number(line.source), QString::number(c.code), c.name);
}

// ---- Codes named but missing here ----

namespace {

// A kind of code a product names: its column, the test (on PRODUCTS P) that
// the product names one and none is here, and what to do.
struct NamedCode {
    const char* what;  // "VAT code"
    QString column;    // "P.TAXCODE"
    // A whole bracketed condition, placed after WHERE in nameMissingCodes; it has to call PRODUCTS
    // by the alias P.
    QString missing;
    // Ends the note's sentence after a colon, so it starts in lower case and has no full stop.
    QString step;
};

QString absent(const QString& column, const QString& exists)
{
    // Null and 0 both mean that the product names no code. A department of 0 is never reported; 7
    // is, when DEPARTMENTS has no row 7.
    return QStringLiteral("(%1 IS NOT NULL AND %1 <> 0 AND NOT EXISTS (%2))").arg(column, exists);
}

// The documents that name a code: "branch 3's document 12 (CASH SALE) of
// 14-Dec-2026", or "4 of branch 3's documents: 12 (…) of …, 13 (…) of …,
// 15 (…) of … and 1 more".
QString documentsNaming(DbConnection& db, int source, const QList<ImportNotes::DocumentNamed>& documents)
{
    constexpr int kListed = 3;
    QStringList named;
    for (qsizetype i = 0; i < documents.size() && i < kListed; ++i)
        named << documentOf(db, documents[i].transNo, documents[i].tranType, documents[i].day);
    // With one document the loop has added exactly one name, so first() has something to return.
    if (documents.size() == 1) return QStringLiteral("branch %1's document %2").arg(source).arg(named.first());
    QString list = named.join(QStringLiteral(", "));
    if (documents.size() > kListed) list += QStringLiteral(" and %1 more").arg(documents.size() - kListed);
    // The list is filled in last, so a percent sign in a document's description is not taken for a
    // place to fill.
    return QStringLiteral("%1 of branch %2's documents: %3").arg(documents.size()).arg(source).arg(list);
}

// At the central branch: each product and VAT code a branch's document
// lines name that is not on file here (a product the central branch deleted
// or a branch made before its records travelled; a VAT code of a sender of
// an earlier version, whose file carried none), with the step.
void nameDocumentCodes(DbConnection& db, int source, ImportNotes& notes)
{
    // One lookup and at most one note for each code, however many documents name it.
    for (auto it = notes.productsNamed.cbegin(); it != notes.productsNamed.cend(); ++it)
        if (!db.exists(QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE = ?"), {it.key()}))
            notes.taken << QStringLiteral("Product %1, which this branch does not have, is named by %2: the reports here name no product for "
                                          "those lines until one is added under that code (Inventory, Products)")
                               .arg(QString::number(it.key()), documentsNaming(db, source, it.value()));
    for (auto it = notes.taxCodesNamed.cbegin(); it != notes.taxCodesNamed.cend(); ++it)
        if (!db.exists(QStringLiteral("SELECT 1 FROM TAXCODES WHERE TAXCODE = ?"), {it.key()}))
            notes.taken << QStringLiteral("VAT code %1, which this branch does not have, is named by %2: the reports here count those lines "
                                          "under no VAT code until it is added (Administration, V.A.T Codes)")
                               .arg(QString::number(it.key()), documentsNaming(db, source, it.value()));
}

}  // namespace

void nameMissingCodes(DbConnection& db, int source, bool fromCentral, ImportNotes& notes)
{
    // Classes start at 1, so 0 means that the file added none.
    if (notes.highestClassAdded > 0) debtors::classesArrived(db, notes.highestClassAdded);
    nameDocumentCodes(db, source, notes);
    // What follows concerns products only. The two calls above come before this return so that a
    // file without products still gets them.
    if (notes.productsBrought.isEmpty()) return;
    // The records the central branch sends when its upload settings tick
    // their box, each when changed since its upload date.
    const auto sent = [&](const char* plural, const char* box) {
        // The box need not bear the records' own name: stock locations, manufacturers and dosage
        // forms are all asked for under Departments.
        return QStringLiteral("have branch %1 send its %2 (there: Upload Data Settings, %3 ticked, and Reset Upload Date to a day before it "
                              "was made; then Create File)")
            .arg(QString::number(source), QString::fromLatin1(plural), QString::fromLatin1(box));
    };
    // Asking the sender to send its records is offered only when the file came from the central
    // branch; otherwise the advice is just to add the code here.
    const auto addOrSent = [&](const char* window, const char* plural, const char* box) {
        const QString add = QStringLiteral("add it here (%1)").arg(QString::fromLatin1(window));
        return fromCentral ? add + QStringLiteral(", or ") + sent(plural, box) : add;
    };
    // The step for a location, manufacturer or dosage form missing here when the file is not from
    // the central branch.
    const QString another = QStringLiteral("choose another for the products here (Inventory, Products)");
    const Dialect& d = db.dialect();
    // The VAT test does not go through absent(): 0 is a VAT code like the others there, so only
    // null counts as naming none.
    QList<NamedCode> codes;
    // A file that carried its sender's VAT codes brought every one it has.
    if (!notes.taxCodesCarried)
        codes.append({"VAT code", QStringLiteral("P.TAXCODE"),
                      QStringLiteral("(P.TAXCODE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM TAXCODES T WHERE T.TAXCODE = P.TAXCODE))"),
                      QStringLiteral("they sell without VAT until it is added here (Administration, V.A.T Codes)")});
    // Each step is settled here from fromCentral. A missing manufacturer, for example, is asked
    // for from the central branch, but for a file from another branch the products are to be given
    // a different one.
    codes << QList<NamedCode>{
        {"Department", QStringLiteral("P.DEPTID"), absent(QStringLiteral("P.DEPTID"), QStringLiteral("SELECT 1 FROM DEPARTMENTS X WHERE X.DEPTID = P.DEPTID")),
         addOrSent("Inventory, Departments", "departments", "Departments")},
        {"Supplier", QStringLiteral("P.SUPPLIERCODE"),
         absent(QStringLiteral("P.SUPPLIERCODE"), QStringLiteral("SELECT 1 FROM SUPPLIERS X WHERE X.SUPPLIERCODE = P.SUPPLIERCODE")),
         addOrSent("Inventory, Suppliers", "suppliers", "Suppliers")},
        {"Stock location", QStringLiteral("P.LOCATIONID"),
         absent(QStringLiteral("P.LOCATIONID"), QStringLiteral("SELECT 1 FROM STOCKLOCATIONS X WHERE X.LOCATIONID = P.LOCATIONID")),
         fromCentral ? sent("stock locations", "Departments") : another},
        {"Manufacturer", QStringLiteral("P.MANUCODE"),
         absent(QStringLiteral("P.MANUCODE"), QStringLiteral("SELECT 1 FROM MANUFACTURERS X WHERE X.MANUCODE = P.MANUCODE")),
         fromCentral ? sent("manufacturers", "Departments") : another},
        // By its text code, letter case aside.
        {"Dosage form", QStringLiteral("P.FORMCODE"),
         QStringLiteral("(P.FORMCODE IS NOT NULL AND TRIM(P.FORMCODE) <> '' AND NOT EXISTS (SELECT 1 FROM FORM X WHERE %1 = %2))")
             .arg(d.folded(QStringLiteral("X.FORMCODE")), d.folded(QStringLiteral("P.FORMCODE"))),
         fromCentral ? sent("dosage forms", "Departments") : another},
    };
    for (const NamedCode& c : codes) {
        // Each code, with the products of the file naming it, in order.
        QMap<QString, QStringList> named;
        // Keeps the codes in the query's order. The map sorts its keys as text, which would put
        // "10" before "2".
        QStringList order;
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1, P.PRODUCTCODE, P.PRODUCTNAME FROM PRODUCTS P WHERE %2 ORDER BY %1, P.PRODUCTCODE")
                                  .arg(c.column, c.missing));
        while (q.next()) {
            // The query finds every product here that names a missing code; those the file did not
            // bring are passed over, so that older gaps are not reported with each file.
            if (!notes.productsBrought.contains(q.value(1).toInt())) continue;
            const QString code = q.value(0).toString().trimmed();
            // Tested before named[code] below, which creates the entry; after it the code would
            // never look new.
            if (!named.contains(code)) order << code;
            named[code] << QStringLiteral("%1 \"%2\"").arg(q.value(1).toString(), q.value(2).toString().trimmed());
        }
        for (const QString& code : order) {
            const QStringList& products = named[code];
            // Products 5 and 9 naming the missing department 7 give one note, with "2 products the
            // file brought" and both listed; a single product is named without a count.
            const QString by = products.size() == 1
                                   ? QStringLiteral("product %1").arg(products.first())
                                   : QStringLiteral("%1 products the file brought: %2").arg(products.size()).arg(products.join(QStringLiteral(", ")));
            notes.taken << QStringLiteral("%1 %2, which this branch does not have, is named by %3: %4").arg(QString::fromLatin1(c.what), code, by, c.step);
        }
    }
}

}  // namespace qm::exchange
