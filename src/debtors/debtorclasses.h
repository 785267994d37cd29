#pragma once
// Debtor classes: a number, a name and the class's terms.

#include "core/money.h"

#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

struct DebtorClass {
    int code = 0;
    QString name;
    QString periodDays;
    QString discount;
    QString interest;
};

// The class of a typed number; nothing for a text that is not a whole number.
std::optional<DebtorClass> findClassByCode(DbConnection& db, const QString& codeText);
// The first class of that name (letter case aside), exactly as typed.
std::optional<DebtorClass> findClassByName(DbConnection& db, const QString& name);
// Hands out the next class number from CONTROLS.NEXTACCCLASSNO; nothing when
// there is no CONTROLS row.
std::optional<qint64> takeNextClassNo(DbConnection& db);
// Which of a class's boxes holds what the class cannot take: its number or
// its period (days; blank is none) no whole number or beyond its limit, a
// term beyond what a percentage holds (a scan in the box). The first, in
// its box's words ("Class ID must be a whole number", "Acc Period must not
// be above 9,999", "Discount % must not be above 100"); nothing when all
// are taken.
enum class ClassField { Code, Period, Discount, Interest };
struct ClassRefusal {
    ClassField field;
    QString text;
};
std::optional<ClassRefusal> classEntryRefusal(const QString& codeText, const QString& periodText, const QString& discount,
                                              const QString& interest);
// A discount or interest that is no number becomes "0"; a discount above 30
// (rounded to a whole number, halves to even) becomes "30".
void normaliseClassTerms(QString& discount, QString& interest);
// Adds or changes the class of that number: the first 20 characters of the
// name and the terms as given, stamped with the user given. A box the class
// cannot take (classEntryRefusal) is refused in words ("Classes Error") and
// nothing is written: false.
bool saveClass(DbConnection& db, const QString& codeText, const QString& name, const QString& periodText,
               const QString& discount, const QString& interest, int userId);
// Deletes the class of that number; false when there is none.
bool deleteClass(DbConnection& db, const QString& codeText);

// A class as the branch exchange carries it.
struct ExchangedClass {
    int code = 0;
    QString name;
    std::optional<int> periodDays;
    Money discount, interest;
    bool seekAuthorisation = false;
};
// Every class, by number.
QList<ExchangedClass> exchangedClasses(DbConnection& db);
// Adds a class another branch has that this one does not, stamped with the
// user given; a class here stays as it is. True when it was added (a class
// another workstation adds meanwhile is left as it is). Inside the caller's
// transaction.
bool addExchangedClass(DbConnection& db, const ExchangedClass& c, int userId);
// The class numbers Add hands out (CONTROLS.NEXTACCCLASSNO) moved past
// `highest`, a class added so; a counter past it already stays. At the end
// of the caller's transaction: the counters' row is then held only to the
// commit.
void classesArrived(DbConnection& db, int highest);

}  // namespace qm::debtors
