#pragma once
// The account history: one debtor's transaction lines between two days with
// the balance before the first and at the end of the last, in the base
// currency or rated, and the statement preview through a report template.

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

struct HistoryLine {
    QDate date;
    qint64 transNo = 0;
    QString description;  // empty when the product does not exist
    Money invoice;        // already multiplied by the line's rate when rated
    Money receipt;
    Rate rate;
};

struct AccountHistory {
    Money opening;
    Money closing;
    QList<HistoryLine> lines;
};

// SETUP.PRICEBASEDONTENDEREXCHANGERATE (no row: false).
bool priceBasedOnTenderRate(DbConnection& db);

// Loads the history of the account from..to. `rated` is honoured only when
// the switch is on.
AccountHistory loadAccountHistory(DbConnection& db, int accountId, const QDate& from, const QDate& to, bool rated);


// The statement preview's parameters by name.
QMap<QString, QVariant> statementPreviewParameters(const QDate& from, const QDate& to, const QString& branchName,
                                                   const QString& accountNo, Money opening, Money closing, bool rated);

// The statement template: KvorReps/StatementRealTime.rpt in the program
// folder when present, else the one built in.
QString statementTemplatePath();
QString builtInStatementTemplate();

}  // namespace qm::debtors
