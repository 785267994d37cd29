#pragma once
// Cash and loyalty customers (CUSTOMERS) with their opening points row, and
// what the three record windows of the till's people share: a new record's
// number (the highest plus one, retried when another till took it first) and
// the outcome of a save.

#include "core/money.h"

#include <QString>
#include <QList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// The boxes of the till's people records (cash customer, lay-by account,
// sales person); each record has the first few, the customer all of them.
enum class PersonField { Surname, FirstName, Street, Area, City, CellPhone, Email, Barcode, VatRegNo, TinNo };

// How a record window's save ended. Refused: the warning was shown and the
// focus belongs in `focus`; Saved: the record's number, the success message
// shown.
struct RecordSave {
    bool saved = false;
    int id = 0;
    std::optional<PersonField> focus;
};

// The number a record window's hidden box holds: a whole number, else 0
// (a new record). A number past the 32-bit range throws AppError 6.
int recordIdOf(const QString& hiddenBoxText);

// The values of boxes as stored: texts as typed, an empty box as an empty
// text (never null).
QVariantList storedTexts(std::initializer_list<QString> texts);

// A record window's box: its text, the column that keeps it and the names
// the refusal uses.
struct BoxText {
    QString column;
    QString label;      // as the refusal names the field
    PersonField field;  // the box that takes the focus
    QString value;
};
// The first box whose text its column in `table` cannot hold (a control
// character such as a NUL, or more than the column takes): its warning is
// shown under `title` and the refusal names its field; nothing when all fit.
std::optional<RecordSave> refuseUnstorableText(DbConnection& db, const QString& table, const QList<BoxText>& boxes,
                                               const QString& title);

// The boxes every person record shares (customer, lay-by account, sales
// person), the cellphone kept in `cellPhoneColumn`.
QList<BoxText> personBoxes(const QString& surname, const QString& firstName, const QString& street, const QString& area,
                           const QString& city, const QString& cellPhone, const QString& cellPhoneColumn);

// Inserts a record under the highest `idColumn` of `table` plus one (1 for an
// empty table). `insert` writes the rows for that number; when another till
// took the number meanwhile the key refuses it, the savepoint undoes the
// attempt and the next number is tried. Joins the caller's transaction.
int insertWithNextId(DbConnection& db, const QString& table, const QString& idColumn,
                     const std::function<void(int id)>& insert);

// The boxes of the customer window, as typed.
struct CustomerForm {
    QString idText;  // txtCustomerID
    QString surname, firstName, street, area, city, cellPhone, email, barcode, vatRegNo, tinNo;
};

// The branch's initial points for a new customer (CONTROLS.CUSTOMERINITPOINTS);
// nothing without a CONTROLS row.
std::optional<Money> customerInitialPoints(DbConnection& db);

// A loyalty barcode is digits only, as typed (no blank, sign or point).
bool isLoyaltyBarcode(const QString& text);

// Saves the customer window: the checks in their order (each refusal shows
// its warning), then an update of the customer in hand, or a new customer
// with its opening points row, one transaction; then "Customer saved
// successfully". Texts are written as typed.
RecordSave saveCustomer(DbConnection& db, const CustomerForm& form, Money initialPoints, int localClientId, int userId);

// The opening points row of a customer number, unless the number already has
// points rows: earned = the initial points, used 0, today's date.
void WriteOpeningPoints(DbConnection& db, int customerId, Money initialPoints, int localClientId, int userId);

// VATREGNO and TINNO of a customer; both empty when there is none.
struct CustomerTaxNumbers {
    QString vatRegNo, tinNo;
};
CustomerTaxNumbers customerTaxNumbers(DbConnection& db, int customerId);

// The online loyalty companion's folder ("Yonderlink" in the program folder),
// which holds its program and the files exchanged with it, and the program.
// The till's balance exchange, the sale's request file and the customer
// windows all find the companion here.
QString loyaltyCompanionFolder();
QString loyaltyCompanionProgram();
// The companion started hidden with its one numeric argument and not waited
// for; no shell. False when it could not be started (the caller shows the
// standard error box).
bool startLoyaltyCompanion(int argument);

}  // namespace qm::pos
