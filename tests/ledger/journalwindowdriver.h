#pragma once
// Driving a journal window (the general journal, the cash book) through its
// widgets as the operator does: its boxes by name, pick lists that answer
// what the test names, a line typed and the credit box left for the grid,
// the grid's rows as text, and a closing key given after a line was added.

#include "core/dbconnection.h"
#include "core/ui/datebox.h"
#include "ledger/journalcapture.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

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
    // The cases of a closing key given after a line was added: the key and
    // its modifiers, the box it is given from (empty: the date box, where
    // the line added left the keys), what is typed there first, and whether
    // the window closes (else the journal is cancelled). The rows from the
    // date box, alike in both windows; each window adds its own.
    static void closingKeyCases()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        const int none = Qt::NoModifier;
        QTest::newRow("F6 from the date box") << int(Qt::Key_F6) << none << QString() << QString() << false;
        QTest::newRow("F7 from the date box") << int(Qt::Key_F7) << none << QString() << QString() << true;
        QTest::newRow("Esc from the date box") << int(Qt::Key_Escape) << none << QString() << QString() << true;
        QTest::newRow("Alt+L from the date box") << int(Qt::Key_L) << int(Qt::AltModifier) << QString() << QString() << false;
        QTest::newRow("F6 from a date half typed") << int(Qt::Key_F6) << none << QString() << "15/1" << false;
        QTest::newRow("Esc from a date half typed") << int(Qt::Key_Escape) << none << QString() << "31/11/2026" << true;
    }
    // The case's key given as the operator gives it, a line added: nothing
    // said, nothing saved; the window gone, or empty with the keys in the
    // date box, today's date in it.
    void giveClosingKey(ScriptedMessages& messages, DbConnection& db)
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, from);
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        QCOMPARE(rows({0}).size(), 1);
        QCOMPARE(QApplication::focusWidget(), date());
        if (!from.isEmpty()) w.template findChild<QWidget*>(from)->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ACC_JOURNALS")).toInt(), 0);
        QCOMPARE(w.isVisible(), !closes);
        if (closes) return;
        QCOMPARE(grid("dgClaims")->rowCount(), 0);
        QVERIFY(w.lines().isEmpty());
        QCOMPARE(date()->text(), QStringLiteral("15/06/2026"));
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
