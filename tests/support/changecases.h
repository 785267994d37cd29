#pragma once
// How a sale of 12.00 was paid, tender row by tender row (each in its own
// money at its own rate), and what every slip, drawn invoice and fiscal
// receipt then says of the change: a "Change:" line naming the tender that
// gave it and what it gave, "Change : 0.00" for a cash sale paid short, or
// nothing for a sale paid exactly. The rows hold the cases where adding up
// the amounts of different currencies, or weighing a foreign amount against
// the base total, gives another answer.

#include "core/money.h"
#include "documents/tilldocument.h"

#include <QString>
#include <QVector>
#include <QtTest>

namespace qm::test {

struct ChangeCase {
    const char* name;
    QVector<documents::TenderRow> rows;
    QString changeTender;  // empty: no change given
    QString changeAmount;
    bool paidShort = false;
};

inline Money changeCaseDue() { return Money(12); }

inline QVector<ChangeCase> changeCases()
{
    using documents::TenderRow;
    const auto row = [](const char* name, const char* amount, const char* change, const char* rate) {
        return TenderRow{QString::fromLatin1(name), *Money::parse(QString::fromLatin1(amount)),
                         *Money::parse(QString::fromLatin1(change)), *Rate::parse(QString::fromLatin1(rate))};
    };
    return {
        {"cash, exact", {row("Cash", "12.00", "0", "1")}, {}, {}},
        {"cash, short", {row("Cash", "10.00", "0", "1")}, {}, {}, true},
        {"cash, change", {row("Cash", "20.00", "8.00", "1")}, "Cash", "8.00"},
        {"dollars at 1.25, exact", {row("US Dollar", "15.00", "0", "1.25")}, {}, {}},
        {"dollars at 1.25, change", {row("US Dollar", "20.00", "5.00", "1.25")}, "US Dollar", "5.00"},
        {"pounds at 0.5, exact", {row("Pound", "6.00", "0", "0.5")}, {}, {}},
        {"pounds at 0.5, change", {row("Pound", "10.00", "4.00", "0.5")}, "Pound", "4.00"},
        {"split, exact", {row("US Dollar", "5.00", "0", "1.25"), row("Cash", "8.00", "0", "1")}, {}, {}},
        {"split, cash gives change", {row("US Dollar", "5.00", "0", "1.25"), row("Cash", "10.00", "2.00", "1")}, "Cash", "2.00"},
        {"split, dollars give change", {row("Cash", "8.00", "0", "1"), row("US Dollar", "10.00", "5.00", "1.25")}, "US Dollar", "5.00"},
        {"split, pounds give change", {row("Cash", "8.00", "0", "1"), row("Pound", "4.00", "2.00", "0.5")}, "Pound", "2.00"},
        {"delivery, nothing paid yet", {row("COD OUT", "0", "0", "1")}, {}, {}, true},
    };
}

// The cases as the rows of a data-driven test, each by its number
// ("caseNo").
inline void addChangeCaseRows()
{
    QTest::addColumn<int>("caseNo");
    const QVector<ChangeCase> cases = changeCases();
    for (int i = 0; i < cases.size(); ++i) QTest::addRow("%s", cases.at(i).name) << i;
}

// The sale's payment as the till document keeps it: the first row's tender
// and rate, and amounts and changes added up as the loaded records add them.
inline void payTillDocument(documents::TillDocument& d, const ChangeCase& c)
{
    d.tenderName = c.rows.first().name;
    d.rate = c.rows.first().rate;
    d.tendered = Money();
    d.change = Money();
    for (const documents::TenderRow& r : c.rows) {
        d.tendered += r.amount;
        d.change += r.change;
    }
    d.tenders = c.rows.size() > 1 ? c.rows : QVector<documents::TenderRow>();
}

}  // namespace qm::test
