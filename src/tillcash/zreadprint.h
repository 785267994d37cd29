#pragma once
// Printing a saved Z reading: the readings list of a date range, and the
// reading's printout per operator and tender, each operator's till float
// just above the cash tender's line, on a 40- or 32-column slip (the body
// lines also in Zread.txt or Zread32.txt in the program folder) or as a
// non-fiscal receipt on the fiscal printer (34-column body lines).
//
// The rows are the tender records of the reading's document range
// (VIEW_ZREADVALUES), in operator, tender name and document order. The net
// of a record is AMOUNTTENDERED - CHANGEAMOUNT. The tender line sums the net
// in the tender's own money; the operator and grand totals sum the counted
// value: the net itself when the actual cash values are added, else the net
// divided by the record's rate and rounded to cents, a half to the even
// digit. The rows count by the till takings' rules. An empty amount counts
// as 0; a value wider than its field prints whole.

#include "core/money.h"
#include "tillcash/readingoutput.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QVariant>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

// One saved reading as the list shows it.
struct ZReadListEntry {
    int zreadId = 0;
    qint64 transFrom = 0;
    qint64 transTo = 0;
    QString userName;        // the operator who saved it
    QString authorisedBy;    // empty when the reading was saved without an authorisation
    QDate transDate;
};

// The readings dated from..to, the newest (highest last document) first. A
// reading whose operator or authoriser has no user row is listed all the
// same, with an empty name.
QList<ZReadListEntry> zReadList(DbConnection& db, const QDate& from, const QDate& to);

// The chosen reading and how its cash is counted.
struct ZReadChoice {
    int zreadId = 0;
    qint64 transFrom = 0;  // 0: nothing chosen
    qint64 transTo = 0;
    bool addActualCashValues = false;
};

// Everything a heading shows besides the operator.
struct ZReadHeading {
    QString branchName;
    QString branchStreet;
    QString branchArea;
    QString supervisor;  // the logged-in user's full name
};

struct ZReadRow {
    int userId = 0;
    int tenderType = 0;
    QString tenderName;
    int category = 0;
    int tranType = 0;
    std::optional<int> accountId;
    Money amountTendered;
    Money changeAmount;
    Rate rate = Rate(1);
    qint64 transNo = 0;
};

struct ZReadHooks {
    std::function<std::optional<QString>(int userId)> fullName;
    // The operator's till float above 0; nothing when there is none.
    std::function<std::optional<Money>(int userId)> tillFloat;
    std::function<void(qint64 rowsRead)> progress;
    bool pickupsReported = true;
};

// The counted value of an amount (see above). Throws "Division by zero" for
// a rate of 0 while values are converted.
Money countedValue(Money amount, Rate rate, bool addActualCashValues);

// Writes the reading of the rows to `out` (slips: with their closing feed
// and cut, and the 32-column drawer kick). A missing operator shows
// "User ID: <id> Not found" (title "Z-Read Error") and gets no heading.
// Returns the rows read.
qint64 writeZRead(ReadingForm form, const ZReadChoice& choice, const ZReadHeading& heading,
                  const std::function<std::optional<ZReadRow>()>& next, const ZReadHooks& hooks, ReadingOutput& out);

// The records of the chosen range in tenders of TENDERS, read at once when
// the object is made (see OrderedRows) and handed out in operator, tender
// name and document order.
class ZReadRows {
public:
    ZReadRows(DbConnection& db, const ZReadChoice& choice);
    ~ZReadRows();
    bool isEmpty();
    std::optional<ZReadRow> next();
    // How many records the selection holds.
    qint64 count();

private:
    struct Line;
    struct Key;
    TillLookups m_lookups;
    OrderedRows<Line, Key> m_rows;
};

QString zReadFilePath(ReadingForm form);

// SETUP.ADDACTUALZREADCASHVALUES; false without a row.
bool addActualZReadCashValues(DbConnection& db);

// The printout in the form asked for, with its messages; on the fiscal
// printer its own daily Z report (option 0) is printed first, whether or not
// a reading is chosen. Nothing chosen:
// "Select The Z-Read To Print" (the wording of each form); no rows: "No
// Transactions were found" (not on the 32-column slip, which ends
// silently). The print job is always ended, the file closed and the fiscal
// receipt closed; a failed fiscal operation is reported, not success.
ReadingOutcome PrintZRead(DbConnection& db, ReadingForm form, const ZReadChoice& choice,
                          const std::function<void(const QString&, int)>& progress = {});

// The preview's two report templates, ZreadValidation.rpt (the saved
// totals of the reading) and Zread.rpt (its takings by operator and tender),
// from KvorReps in the program folder, else the built-in ones; and their
// parameters.
QString zReadValidationTemplatePath();
QString zReadTemplatePath();
QString zReadValidationTemplateText();
QString zReadTemplateText();
QMap<QString, QVariant> zReadValidationParameters(int zreadId, const QString& branchName);
QMap<QString, QVariant> zReadParameters(const ZReadChoice& choice, const QString& branchName, bool pickupsReported);

}  // namespace qm::tillcash
