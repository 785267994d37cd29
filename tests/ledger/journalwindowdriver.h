#pragma once
// Driving a journal window (the general journal, the cash book) through its
// widgets as the operator does: its boxes by name, pick lists that answer
// what the test names, a line typed and the credit box left for the grid,
// and the grid's rows as text.

#include "core/ui/datebox.h"
#include "ledger/journalcapture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <initializer_list>
#include <optional>

namespace qm::test {

template <class Window>
struct JournalWindowDriver {
    Window w;
    // What every pick list answers; nothing is Esc.
    std::optional<int> pick;

    QLineEdit* edit(const char* name) { return w.template findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // The line's date box.
    ui::DateBox* date() { return w.template findChild<ui::DateBox*>(QStringLiteral("txtTransDate")); }
    QTableWidget* grid(const char* name) { return w.template findChild<QTableWidget*>(QString::fromLatin1(name)); }
    QComboBox* combo(const char* name) { return w.template findChild<QComboBox*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return w.template findChild<QPushButton*>(QString::fromLatin1(name)); }

    // The ledger-account, debtor and supplier lists, each answering `pick`.
    ledger::JournalPickers pickers()
    {
        const auto answer = [this](const QString&) { return pick; };
        return {answer, answer, answer};
    }
    void show()
    {
        w.show();
        QApplication::setActiveWindow(&w);
    }
    // Types a line: the type, the account, details and the amounts (a
    // locked amount box left as it is), then leaves the credit box for the
    // grid (the box after it may have a step of its own: the general
    // journal's number reloads the journal).
    void typeLine(const QString& type, const QString& account, const QString& details, const QString& debit, const QString& credit)
    {
        combo("cboJNLTypes")->setCurrentText(type);
        edit("txtAccountNo")->setFocus();
        edit("txtAccountNo")->setText(account);
        edit("txtDetails")->setFocus();
        edit("txtDetails")->setText(details);
        if (!edit("txtDRAmount")->isReadOnly()) edit("txtDRAmount")->setText(debit);
        edit("txtCRAmount")->setFocus();
        if (!edit("txtCRAmount")->isReadOnly()) edit("txtCRAmount")->setText(credit);
        grid("dgClaims")->setFocus();
    }
    // The grid's rows, these columns of each joined by "|".
    QStringList rows(std::initializer_list<int> columns)
    {
        QStringList out;
        QTableWidget* g = grid("dgClaims");
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c : columns) cells << g->item(r, c)->text();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

}  // namespace qm::test
