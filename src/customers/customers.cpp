/*
 * Saves cash customers with their opening loyalty points, and holds the helpers for text checks
 * and numbering that a record save is built from. saveCustomer runs its checks first, each ending
 * the save with a warning and the box to focus. It then updates or inserts inside one transaction
 * and reports success after the commit. The last functions locate and start the loyalty companion
 * program.
 */
#include "customers/customers.h"

#include "customers/loyaltypoints.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/textcheck.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QDir>

namespace qm::pos {

namespace {
const QString kCustomerError = QStringLiteral("Customer Error");

// Shows the warning and builds the unsaved result together, so a check can end the save in one
// return statement.
RecordSave refuse(const QString& text, const QString& title, PersonField focus)
{
    msgBox(text, title, MsgIcon::Warning);
    return {false, 0, focus};
}
}  // namespace

int recordIdOf(const QString& hiddenBoxText)
{
    if (!isNumeric(hiddenBoxText)) return 0;
    return toInt32(hiddenBoxText);
}

QVariantList storedTexts(std::initializer_list<QString> texts)
{
    QVariantList out;
    // A null QString would be bound as SQL NULL, so it is replaced by an empty string that is not
    // null.
    for (const QString& t : texts) out << (t.isNull() ? QStringLiteral("") : t);
    return out;
}

// The order of `boxes` decides which problem is reported, since the loop stops at the first. The
// length limit is looked up for the table's column, not written here.
std::optional<RecordSave> refuseUnstorableText(DbConnection& db, const QString& table, const QList<BoxText>& boxes,
                                               const QString& title)
{
    for (const BoxText& b : boxes) {
        const QString problem = textProblem(b.label, b.value, textColumnLength(db, table, b.column));
        if (!problem.isEmpty()) return refuse(problem, title, b.field);
    }
    return std::nullopt;
}

// The cellphone column is a parameter because the tables name it differently: CELLPHONENO in
// CUSTOMERS, CELLPHONE in SALESPERSONS.
QList<BoxText> personBoxes(const QString& surname, const QString& firstName, const QString& street, const QString& area,
                           const QString& city, const QString& cellPhone, const QString& cellPhoneColumn)
{
    return {{QStringLiteral("SURNAME"), QStringLiteral("Surname"), PersonField::Surname, surname},
            {QStringLiteral("FIRSTNAME"), QStringLiteral("First name"), PersonField::FirstName, firstName},
            {QStringLiteral("STREET"), QStringLiteral("Street"), PersonField::Street, street},
            {QStringLiteral("AREA"), QStringLiteral("Area"), PersonField::Area, area},
            {QStringLiteral("CITY"), QStringLiteral("City"), PersonField::City, city},
            {cellPhoneColumn, QStringLiteral("Cellphone"), PersonField::CellPhone, cellPhone}};
}

int insertWithNextId(DbConnection& db, const QString& table, const QString& idColumn,
                     const std::function<void(int id)>& insert)
{
    // Table and column names cannot be bound as values, so they are pasted into the statement and
    // must come from code, never from typed text.
    const QString highest = QStringLiteral("SELECT MAX(%1) FROM %2").arg(idColumn, table);
    // The number is worked out in a lambda, so each call reads the table afresh. With a highest id
    // of 57 it gives 58; in an empty table MAX is null, toInt() makes it 0 and the result is 1.
    return insertUnderNextNumber(db, [&] { return db.scalar(highest).toInt() + 1; }, insert, 6);
}

// A missing row returns nothing, which the caller can tell apart from initial points of zero.
std::optional<Money> customerInitialPoints(DbConnection& db)
{
    const auto row = db.firstRow(QStringLiteral("SELECT CUSTOMERINITPOINTS FROM CONTROLS"));
    if (!row) return std::nullopt;
    return Money::fromVariant(row->value(0));
}

// Compares with '0' to '9' because QChar::isDigit would also accept digits of other scripts.
// "0123" passes, "12 3" does not.
bool isLoyaltyBarcode(const QString& text)
{
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

void WriteOpeningPoints(DbConnection& db, int customerId, Money initialPoints, int localClientId, int userId)
{
    // Any points row counts, not just an opening one, so a repeated call cannot credit the initial
    // points twice.
    if (db.exists(QStringLiteral("SELECT CUSTOMERID FROM CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = ?"), {customerId})) return;
    LoyaltyPointsEntry opening;
    opening.clientId = localClientId;
    opening.customerId = customerId;
    opening.pointsEarned = initialPoints;
    opening.pointsUsed = Money();
    opening.userId = userId;
    opening.at = QDateTime(Clock::today(), QTime(0, 0));
    addLoyaltyPoints(db, opening);
}

// The initial points, client id and user id matter only for a new customer; an update ignores
// them. All checks run before the transaction starts, so no warning box waits for the user while
// it is open.
RecordSave saveCustomer(DbConnection& db, const CustomerForm& f, Money initialPoints, int localClientId, int userId)
{
    // Trimming serves the test only; the text is stored with its blanks.
    if (f.surname.trimmed().isEmpty()) return refuse(QStringLiteral("Enter Customer Surname"), kCustomerError, PersonField::Surname);
    if (f.firstName.trimmed().isEmpty())
        return refuse(QStringLiteral("Enter Customer firstname"), kCustomerError, PersonField::FirstName);
    if (f.barcode.trimmed().isEmpty())
        return refuse(QStringLiteral("Barcode is needed for each Loyalty Customer"), kCustomerError, PersonField::FirstName);
    // Tests the untrimmed text, so a barcode with a blank before or after its digits is refused
    // here.
    if (!isLoyaltyBarcode(f.barcode))
        return refuse(QStringLiteral("Invalid Barcode. Barcode must consist on only digits"), kCustomerError,
                      PersonField::FirstName);
    {
        QList<BoxText> boxes = personBoxes(f.surname, f.firstName, f.street, f.area, f.city, f.cellPhone, QStringLiteral("CELLPHONENO"));
        boxes << BoxText{QStringLiteral("EMAIL"), QStringLiteral("Email"), PersonField::Email, f.email}
              << BoxText{QStringLiteral("LOYALTYBARCODE"), QStringLiteral("Barcode"), PersonField::Barcode, f.barcode}
              << BoxText{QStringLiteral("VATREGNO"), QStringLiteral("VAT Reg No"), PersonField::VatRegNo, f.vatRegNo}
              << BoxText{QStringLiteral("TINNO"), QStringLiteral("TIN No"), PersonField::TinNo, f.tinNo};
        if (auto refused = refuseUnstorableText(db, QStringLiteral("CUSTOMERS"), boxes, kCustomerError)) return *refused;
    }

    // This order must match the columns from LOYALTYBARCODE to TINNO in both the UPDATE and the
    // INSERT below. A value moved in one place only would land in the wrong column.
    const QVariantList details =
        storedTexts({f.barcode, f.surname, f.firstName, f.street, f.area, f.city, f.cellPhone, f.email, f.vatRegNo, f.tinNo});
    int id = recordIdOf(f.idText);
    Transaction tx(db);
    // An id without a row in CUSTOMERS is treated as a new customer and is not reused: with "42"
    // in the box, no such row and a highest id of 57, the first number tried is 58.
    const bool existing = id != 0 && db.exists(QStringLiteral("SELECT CUSTOMERID FROM CUSTOMERS WHERE CUSTOMERID = ?"), {id});
    if (existing) {
        // An existing customer keeps its client id and gets no points row.
        db.execute(QStringLiteral("UPDATE CUSTOMERS SET LOYALTYBARCODE = ?, SURNAME = ?, FIRSTNAME = ?, STREET = ?, AREA = ?, CITY = ?, "
                                  "CELLPHONENO = ?, EMAIL = ?, VATREGNO = ?, TINNO = ? WHERE CUSTOMERID = ?"),
                   details + QVariantList{id});
    } else {
        // The customer first, then its opening row, in one transaction: a
        // failure leaves neither.
        id = insertWithNextId(db, QStringLiteral("CUSTOMERS"), QStringLiteral("CUSTOMERID"), [&](int next) {
            // Both rows are written under `next` inside the lambda, so an attempt repeated with
            // another number moves the points row along with the customer.
            db.execute(QStringLiteral("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME, STREET, AREA, "
                                      "CITY, CELLPHONENO, EMAIL, VATREGNO, TINNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       QVariantList{localClientId, next} + details);
            WriteOpeningPoints(db, next, initialPoints, localClientId, userId);
        });
    }
    // Committed before the message box, which waits for the user and would otherwise keep the
    // transaction open.
    tx.commit();
    msgBox(QStringLiteral("Customer saved successfully"), QStringLiteral("Cash Customer"), MsgIcon::Information);
    // For a new customer this is the number just assigned, not the one from the form.
    return {true, id, {}};
}

// Null columns also come back as empty text, so the result does not show whether the customer
// exists.
CustomerTaxNumbers customerTaxNumbers(DbConnection& db, int customerId)
{
    const auto r = db.firstRow(QStringLiteral("SELECT VATREGNO, TINNO FROM CUSTOMERS WHERE CUSTOMERID = ?"), {customerId});
    if (!r) return {};
    return {r->value(0).toString(), r->value(1).toString()};
}

QString loyaltyCompanionFolder() { return Workstation::path(QStringLiteral("Yonderlink")); }

// Built on the folder function, so the program and its exchange files stay in one place if the
// folder changes.
QString loyaltyCompanionProgram() { return QDir(loyaltyCompanionFolder()).filePath(QStringLiteral("QelYonderlink.exe")); }

bool startLoyaltyCompanion(int argument)
{
    return startCompanionProgram(loyaltyCompanionProgram(), {QString::number(argument)});
}

}  // namespace qm::pos
