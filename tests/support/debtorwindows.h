#pragma once
// What each balance window shows of a debtor account, beside the balance
// kept for it (DEBTOR_BALS.CURRENT_BALANCE): the account chooser, the
// history since the last ageing day (its closing, and its opening with its
// listed lines), Debtor Management and the ageing at today. Header only: a
// test that uses it links the debtors and reports folders and lays out the
// reports' tables.
#include "core/dbconnection.h"
#include "core/money.h"
#include "core/workstation.h"
#include "debtors/accounthistory.h"
#include "debtors/accountsearch.h"
#include "debtors/balancewalk.h"
#include "debtors/debtormanagement.h"
#include "reports/ageinganalysis.h"

#include <QStringList>

namespace qm::test {

// "kept 12.00", "chooser 12.00", "history 12.00", "history lines 12.00",
// "management 12.00", "ageing 12.00" for the account.
inline QStringList balanceWindows(DbConnection& db, const QString& accountNo)
{
    constexpr int kAgeingTill = 9;
    const int id = db.scalar(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTNO = ?"), {accountNo}).toInt();
    const auto shown = [](const char* window, const Money& m) { return QString::fromLatin1(window) + QLatin1Char(' ') + m.toString(2); };
    const auto moneyOf = [](const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); };
    QStringList out;
    out << shown("kept", moneyOf(db.scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {id})));
    const auto chosen = debtors::lookUpChooserAccount(db, accountNo, false);
    out << (chosen ? shown("chooser", chosen->currentBalance) : QStringLiteral("chooser none"));
    const QDate today = Clock::today();
    const debtors::AccountHistory h = debtors::loadAccountHistory(db, id, debtors::lastAgeingDay(db).addDays(1), today, false);
    out << shown("history", h.closing);
    Money lines = h.opening;
    for (const debtors::HistoryLine& l : h.lines) lines += l.invoice - l.receipt;
    out << shown("history lines", lines);
    out << shown("management", debtors::LoadAccountTransactions(db, id).closing);
    reports::runAgeing(db, reports::AgeingLedger::Debtors, kAgeingTill, today);
    out << shown("ageing", moneyOf(db.scalar(QStringLiteral("SELECT CLOSINGBALANCE FROM TEMP_ACCAGEING WHERE TILLNO = ? AND ACCOUNTID = ?"),
                                             {kAgeingTill, id})));
    return out;
}

// The list balanceWindows gives when every window shows `balance`.
inline QStringList everyWindowShowing(const char* balance)
{
    QStringList out;
    for (const char* window : {"kept", "chooser", "history", "history lines", "management", "ageing"})
        out << QString::fromLatin1(window) + QLatin1Char(' ') + QString::fromLatin1(balance);
    return out;
}

}  // namespace qm::test
