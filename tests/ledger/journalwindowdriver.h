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

#include "core/messages.h"
#include "core/ui/qtmessageservice.h"
#include "journalfixture.h"
#include "userpace.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace qm::test {

// A journal saved and its posting declined, then the next keys: what the
// operator or a double-tapped key types on at once, and a command given on
// purpose. Each row: the keys of the save and its answer, the keys typed
// on, the defaults of the questions asked (Yes or No, in order), and
// whether the journal ends posted.
inline void declinedPostingRows()
{
    QTest::addColumn<QStringList>("declined");
    QTest::addColumn<QStringList>("next");
    QTest::addColumn<QStringList>("defaults");
    QTest::addColumn<bool>("posted");
    const QStringList byAltN{"<Alt+S>", "<Alt+N>"};
    const QStringList yesThenNo{"Yes", "No"};
    // Enter on Save saves nothing again and asks again, No the default: the
    // next Enter answers it.
    QTest::newRow("Alt+N, Enter, Enter") << byAltN << QStringList{"<Return>", "<Return>"} << yesThenNo << false;
    QTest::newRow("Alt+N, four Enters") << byAltN << QStringList{"<Return>", "<Return>", "<Return>", "<Return>"}
                                        << QStringList{"Yes", "No", "No"} << false;
    QTest::newRow("Esc, Enter, Enter") << QStringList{"<Alt+S>", "<Escape>"} << QStringList{"<Return>", "<Return>"} << yesThenNo << false;
    QTest::newRow("a click on No, Enter, Enter") << QStringList{"<Alt+S>", "[No]"} << QStringList{"<Return>", "<Return>"} << yesThenNo
                                                 << false;
    QTest::newRow("Alt+N, Save clicked again, Enter") << byAltN << QStringList{"[cmdSave]", "<Return>"} << yesThenNo << false;
    QTest::newRow("Alt+N, Save by its letter again, Enter") << byAltN << QStringList{"<Alt+S>", "<Return>"} << yesThenNo << false;
    // Posted on purpose: its own command, or Yes chosen; the box it shows put away.
    QTest::newRow("Alt+N, Enter, Enter, then Post by its letter")
        << byAltN << QStringList{"<Return>", "<Return>", "<Alt+P>", "<Return>"} << yesThenNo << true;
    QTest::newRow("Alt+N, Save clicked again, Yes by its letter") << byAltN << QStringList{"[cmdSave]", "<Alt+Y>", "<Return>"} << yesThenNo
                                                                  << true;
}

// Types the row's keys (declinedPostingRows) into the journal window with
// the program's own boxes: the save and its answer, then, the clock moved
// on, the next keys. The journal of `lines` lines is saved once as 500
// (never written again), and posted (`postedRows` rows of `postedSql`) only
// where the row says; declined, its lines stay in the window.
template <class Window>
void verifyDeclinedPosting(JournalEnv& e, JournalWindowDriver<Window>& t, const QString& question, int lines, const QString& postedSql,
                           int postedRows)
{
    QFETCH(QStringList, declined);
    QFETCH(QStringList, next);
    QFETCH(QStringList, defaults);
    QFETCH(bool, posted);
    const QDateTime later(QDate(2026, 6, 15), QTime(10, 45, 0));
    setMessageService(std::make_shared<QtMessageService>());
    QStringList asked, texts;
    {
        t.edit("txtDetails")->setFocus();
        userpace::Typist save(&t.w, declined);
        QVERIFY(save.run());
        Clock::setFixed(later);
        userpace::Typist on(&t.w, next);
        QVERIFY(on.run());
        for (const auto& list : {save.boxes, on.boxes})
            for (const userpace::Typist::Box& b : list) {
                texts << b.text;
                if (b.text == question) asked << (b.noByDefault ? QStringLiteral("No") : QStringLiteral("Yes"));
            }
    }
    setMessageService(std::shared_ptr<MessageService>(&e.messages(), [](MessageService*) {}));
    QCOMPARE(asked, defaults);
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_JOURNALS WHERE JOURNALID = 500")), lines);
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_JOURNALS WHERE TIMETRANS >= ?"), {later}), 0);
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT NEXTJOURNALID FROM CONTROLS")).toInt(), 501);
    QCOMPARE(e.count(postedSql), posted ? postedRows : 0);
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY <> 0")), posted ? lines : 0);
    QCOMPARE(texts.contains(QStringLiteral("Journal posted successfully")), posted);
    if (!posted) QCOMPARE(int(t.w.lines().size()), lines);
}

}  // namespace qm::test
