// The script lists and the day end's check, loading scripts into the sale,
// the register of scripts in sales, taking sold scripts off the lists, and
// the Rx barcode.
#include "core/apperror.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/menucommands.h"
#include "core/windows.h"
#include "pharmacy/scriptlist.h"
#include "pharmacy/scriptloader.h"
#include "pharmacy/scriptregister.h"
#include "sale/salesscreen.h"
#include "scriptfixture.h"
#include "testmain.h"

#include <QtTest>

using namespace qm;
using namespace qm::pharmacy;

namespace tst_scripts {

// "script:amount" of a list, in its order.
QString listed(DbConnection& db, ScriptMoney kind)
{
    // dueScripts decides the order and nothing is sorted here, so comparing this text checks the
    // order of the scripts as well as their sums. Script 8 with 10.00 ahead of script 5 with 30.00
    // gives "8:10.00|5:30.00"; a list without scripts gives an empty text.
    QStringList out;
    for (const DueScript& s : dueScripts(db, kind)) out << QStringLiteral("%1:%2").arg(s.scriptNo).arg(fmt::money(s.amount));
    return out.join(QLatin1Char('|'));
}

// Writes a case's script lines: one line per ';', its values in the order
// `columns` names them (script, line, product, selling, shortfall,
// dependant, society, ingredient, time; a dependant or time of "--" leaves
// it empty).
void addLines(test::ScriptFixture& f, const QString& lines, const QStringList& columns)
{
    // Values are matched to columns by position alone, so a line must hold at least as many values
    // as `columns` has names; a shorter one would be read past its end. Fields that no column
    // names keep the defaults of test::ScriptLine, which is how a case can leave out the amounts
    // or the time.
    for (const QString& l : lines.split(QLatin1Char(';'))) {
        const QStringList v = l.split(QLatin1Char(','));
        test::ScriptLine s;
        bool noTime = false;
        bool noDependant = false;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString& c = columns.at(i);
            if (c == QLatin1String("script")) s.scriptNo = v[i].toInt();
            else if (c == QLatin1String("line")) s.lineNo = v[i].toInt();
            else if (c == QLatin1String("product")) s.product = v[i].toInt();
            else if (c == QLatin1String("selling")) s.selling = v[i];
            else if (c == QLatin1String("shortfall")) s.shortfall = v[i];
            else if (c == QLatin1String("dependant")) {
                // "--" turns into 0 here, so the row goes in with dependant 0 at first. The flag
                // remembers that the case wants the column empty, which is a different case from
                // dependant 0.
                s.dependent = v[i].toInt();
                noDependant = v[i] == QLatin1String("--");
            }
            else if (c == QLatin1String("society")) s.society = v[i].toInt();
            else if (c == QLatin1String("ingredient")) s.ingredient = v[i].toInt();
            else if (c == QLatin1String("time")) {
                // "--" does not parse as hh:mm and gives an invalid time, which is what marks the
                // line as one without a time. A mistyped time in a case would end up the same way,
                // without a failure here.
                s.time = QTime::fromString(v[i], QStringLiteral("hh:mm"));
                noTime = !s.time.isValid();
            }
        }
        // The row has to be stored before the statements below can empty its columns. They find it
        // by script, line and ingredient together, because the ingredients of a mixture share one
        // line number and the others must keep their values.
        f.add(s);
        if (noDependant)
            f.db().execute("UPDATE SCRIPT SET DEPENDENTID = NULL WHERE SCRIPTNO = ? AND SCRIPTLINENO = ? AND INGREDIENTID = ?",
                           {s.scriptNo, s.lineNo, s.ingredient});
        if (noTime)
            f.db().execute("UPDATE SCRIPT SET TIMETRANS = NULL WHERE SCRIPTNO = ? AND SCRIPTLINENO = ? AND INGREDIENTID = ?",
                           {s.scriptNo, s.lineNo, s.ingredient});
    }
}

// "code|description|pack|qty|price|cost|script|vat|shortfall|warehouse" of each basket line.
QStringList basket(const pos::SalesScreen& sale)
{
    QStringList out;
    // The reference is used for reading only; the sale handed in stays as it was, so a test can
    // call this at any point between its other checks.
    pos::SalesScreen& s = const_cast<pos::SalesScreen&>(sale);
    for (int r = 0; r < s.lineCount(); ++r) {
        // The shortfall field has three states in the text: T for a patient's shortfall, F for the
        // medical aid's part and - when the line carries neither. A shortfall line of script 7
        // reads "101|Amoxil 250|10|10|30|15|7|1|T|2".
        const pos::SaleLine& l = s.basket().line(r);
        out << QStringList{QString::number(l.productCode), l.description, fmt::plain(l.packSize), fmt::plain(l.quantity), fmt::plain(l.price),
                           fmt::plain(l.cost), QString::number(l.scriptNo), pos::textOf(l.vatCode),
                           l.shortfall ? (*l.shortfall ? QStringLiteral("T") : QStringLiteral("F")) : QStringLiteral("-"), pos::textOf(l.warehouse)}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// The rows an operator picked, as LoadChosenScripts takes them. A number of 0 or below becomes a
// row without a script number, so taken({9, 0, 8, 6}) is script 9, an empty row, script 8 and
// script 6, in that order.
QList<std::optional<int>> taken(std::initializer_list<int> scripts)
{
    QList<std::optional<int>> rows;
    for (int n : scripts) rows << (n > 0 ? std::optional<int>(n) : std::nullopt);
    return rows;
}

// Load options for one kind of money. The account pick is on unless a test turns it off, and the
// progress callback is left unset; a test that wants it fills it in afterwards.
ScriptLoadOptions mode(ScriptMoney kind, bool autoPick = true)
{
    ScriptLoadOptions o;
    o.kind = kind;
    o.autoPickMedAidAccount = autoPick;
    return o;
}

// Each test builds its own ScriptFixture, writes SCRIPT rows through it, calls the pharmacy
// functions on its connection and compares lists, basket, register rows and recorded messages as
// short texts. Where a function has a partner ending in _data, Qt Test runs it once per row of
// that table, so rows cannot lean on one another and a new rule is mostly a new row.
class TstScripts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, also after a failed one.
    // The three hooks outlive the test that sets them, and some of them hold references to its
    // local fixture or list; left in place they would reach into destroyed objects from the next
    // test.
    void cleanup()
    {
        setCheckAuthorisation({});
        setUnprocessedScriptsCheck({});
        setWindowOpener({});
    }

    // What each list offers and whether the day end finds scripts waiting.
    void dueRules_data()
    {
        QTest::addColumn<QString>("lines");     // SCRIPT rows: script, line, product, selling, shortfall, dependant, society
        QTest::addColumn<QString>("change");    // statements run after them, ';' between
        QTest::addColumn<QString>("shortfalls");
        QTest::addColumn<QString>("medicalAid");
        QTest::addColumn<bool>("outstanding");
        // The patient owes the shortfall, 30, and the society owes the selling price less the
        // shortfall, 100 - 30 = 70. Most rows below vary this one line and change one thing about
        // it.
        QTest::newRow("a script due on both sides") << "7,1,101,100,30,0,1" << "" << "7:30.00" << "7:70.00" << true;
        QTest::newRow("highest script first") << "5,1,101,100,30,0,1;8,1,101,50,10,1,1" << "" << "8:10.00|5:30.00" << "8:40.00|5:70.00"
                                              << true;
        QTest::newRow("a shortfall of 0: only the medical aid's part") << "7,1,101,100,0,0,1" << "" << "" << "7:100.00" << true;
        // The patient's side sums to 20 - 20 = 0 and the aid's to 30 - 30 = 0, so neither list
        // offers the script. The day end does not go by the lists here: an unpaid shortfall line
        // is enough for it, even when another line cancels it.
        QTest::newRow("lines summing to 0 are not offered, a shortfall line still counts")
            << "7,1,101,50,20,0,1;7,2,102,-50,-20,0,1" << "" << "" << "" << true;
        // The aid's part is -5 - (-5) = 0 and a sum of -5 is not offered, yet the day end still
        // waits. The test is for a shortfall that differs from 0, not for one above it.
        QTest::newRow("a negative shortfall alone keeps the day end waiting") << "7,1,101,-5,-5,0,1" << "" << "" << "" << true;
        QTest::newRow("codes 11 or below and unknown products leave the sum")
            << "7,1,101,100,30,0,1;7,2,5,100,30,0,1;7,3,999,100,30,0,1" << "" << "7:30.00" << "7:70.00" << true;
        QTest::newRow("missing dependant") << "7,1,101,100,30,9,1" << "" << "" << "" << false;
        QTest::newRow("missing society") << "7,1,101,100,30,0,3" << "" << "" << "" << false;
        QTest::newRow("missing member") << "7,1,101,100,30,0,1" << "UPDATE SCRIPT SET MEMBERCODE = 11" << "" << "" << false;
        QTest::newRow("a line of a missing dependant leaves its script's sum")
            << "7,1,101,100,30,0,1;7,2,102,100,30,9,1;7,3,103,100,30,0,3" << "" << "7:30.00" << "7:70.00" << true;
        QTest::newRow("an empty dependant is no patient, not dependant 0") << "7,1,101,100,30,0,1" << "UPDATE SCRIPT SET DEPENDENTID = NULL" << ""
                                                                           << "" << false;
        // Member 0 is made to exist first. Were the empty member read as 0, it would find that
        // patient and the script would be listed; without this step the row could not tell the two
        // apart.
        QTest::newRow("an empty member is no patient, not member 0")
            << "7,1,101,100,30,0,1"
            << "UPDATE PATIENTS SET MEMBERCODE = 0;UPDATE PATIENTDEPENDENTS SET MEMBERCODE = 0;UPDATE SCRIPT SET MEMBERCODE = NULL" << ""
            << "" << false;
        // Here too the code 0 is given to a real society, so that an empty code read as 0 would
        // match it and show up as a listed script.
        QTest::newRow("an empty society is not society 0")
            << "7,1,101,100,30,0,1" << "UPDATE MEDICALAIDSOCIETIES SET MEDICALAIDCODE = 0 WHERE MEDICALAIDCODE = 1;UPDATE SCRIPT SET MEDICALAIDCODE = NULL"
            << "" << "" << false;
        QTest::newRow("a line without a selling price adds nothing to the aid's part")
            << "7,1,101,100,30,0,1;7,2,102,100,30,0,1" << "UPDATE SCRIPT SET SELLINGPRICE = NULL WHERE SCRIPTLINENO = 2" << "7:60.00"
            << "7:70.00" << true;
        QTest::newRow("not dispensed") << "7,1,101,100,30,0,1" << "UPDATE SCRIPT SET DISP_FLAG = 'ND'" << "" << "" << false;
        QTest::newRow("returned") << "7,1,101,100,30,0,1" << "UPDATE SCRIPT SET DELETED = 1" << "" << "" << false;
        QTest::newRow("taken off the lists") << "7,1,101,100,30,0,1" << "UPDATE SCRIPT SET UNPAID = 1" << "" << "" << false;
        QTest::newRow("both sides paid") << "7,1,101,100,30,0,1" << "UPDATE SCRIPT SET POS_AMOUNTPAID = 30, POS_MEDAIDPAID = 70" << ""
                                         << "" << false;
        // The patient's 30 is settled, so only the aid's side remains. An empty paid amount has to
        // be treated as nothing paid; a plain comparison with NULL in SQL is not true and would
        // drop the script.
        QTest::newRow("a part never charged (Null) is due") << "7,1,101,100,30,0,1"
                                                            << "UPDATE SCRIPT SET POS_AMOUNTPAID = 30, POS_MEDAIDPAID = NULL" << ""
                                                            << "7:70.00" << true;
        // Any payment towards the shortfall takes it off the list, and the remaining 20 is not
        // offered. The aid's side has its own paid column and is untouched by it.
        QTest::newRow("a shortfall partly paid is off the list") << "7,1,101,100,30,0,1" << "UPDATE SCRIPT SET POS_AMOUNTPAID = 10" << ""
                                                                 << "7:70.00" << true;
        QTest::newRow("selling price equal to the shortfall: nothing from the aid")
            << "7,1,101,100,100,0,1" << "UPDATE SCRIPT SET POS_AMOUNTPAID = 100" << "" << "" << false;
        // A register row hides the script from the list of its own kind only: ISSHORTFALL 1 hides
        // the shortfall, 0 the medical aid's part. The next row is the mirror case.
        QTest::newRow("held for its shortfall: still on the medical-aid list")
            << "7,1,101,100,30,0,1" << "INSERT INTO SCRIPTSALESCURRENT (SCRIPTNO, ISSHORTFALL, USERID) VALUES (7, 1, 2)" << ""
            << "7:70.00" << true;
        QTest::newRow("held for the medical aid: still on the shortfall list")
            << "7,1,101,100,30,0,1" << "INSERT INTO SCRIPTSALESCURRENT (SCRIPTNO, ISSHORTFALL, USERID) VALUES (7, 0, 2)" << "7:30.00"
            << "" << true;
        // The two claims belong to different operators, which makes no difference: with both kinds
        // held there is no side left for the day end to wait for.
        QTest::newRow("held on both sides: nothing outstanding")
            << "7,1,101,100,30,0,1"
            << "INSERT INTO SCRIPTSALESCURRENT (SCRIPTNO, ISSHORTFALL, USERID) VALUES (7, 0, 2), (7, 1, 1)" << "" << "" << false;
        // Parts finer than a cent: each line's part to the cent, then added,
        // on the lists and for the day end alike.
        QTest::newRow("parts finer than a cent, each to the cent") << "7,1,101,18.055,0,0,1;7,2,102,7.205,0,0,1" << "" << ""
                                                                   << "7:25.27" << true;
        // The half is rounded up, away from 0. Together with the next row this pins the border:
        // 0.005 is due as 0.01 and 0.004 is not due at all.
        QTest::newRow("half a cent is a cent") << "7,1,101,0.005,0,0,1" << "" << "" << "7:0.01" << true;
        QTest::newRow("a part under half a cent is nothing due") << "7,1,101,0.004,0,0,1" << "" << "" << "" << false;
        // Rounding comes before adding. Added first, the two would make 0.008, which rounds to
        // 0.01 and would put the script on the list and hold up the day end.
        QTest::newRow("parts under half a cent each add nothing, whatever their sum")
            << "7,1,101,0.004,0,0,1;7,2,102,0.004,0,0,1" << "" << "" << "" << false;
        // 10.004 becomes 10.00 before -10 is added, so the sum is exactly 0. Unrounded, the 0.004
        // left over would count as above 0 and offer a script with nothing to collect.
        QTest::newRow("a part finer than a cent beside a negative one: to the cent they make 0")
            << "7,1,101,10.004,0,0,1;7,2,102,-10,0,0,1" << "" << "" << "" << false;
        QTest::newRow("a script of whole cents beside one of nothing due") << "7,1,101,0.004,0,0,1;8,1,101,1,0,0,1" << "" << ""
                                                                          << "8:1.00" << true;
        // The medical aid's part is the price less the patient's to the
        // cent: the two make the script's 30.00.
        QTest::newRow("a shortfall finer than a cent") << "7,1,101,20,18.055,0,1;7,2,102,10,7.205,0,1" << "" << "7:25.27"
                                                       << "7:4.73" << true;
        QTest::newRow("no shortfall on file: no part on either side") << "7,1,101,100,30,0,1;7,2,102,50,30,0,1"
                                                                      << "UPDATE SCRIPT SET SHORTFALL = NULL WHERE SCRIPTLINENO = 2"
                                                                      << "7:30.00" << "7:70.00" << true;
        QTest::newRow("a shortfall above the price comes off the script's other lines")
            << "7,1,101,100,30,0,1;7,2,102,50,60,0,1" << "" << "7:90.00" << "7:60.00" << true;
        QTest::newRow("other scripts held on both sides: this one still counts")
            << "5,1,101,100,30,0,1;7,1,101,100,30,0,1;8,1,101,100,30,0,1"
            << "INSERT INTO SCRIPTSALESCURRENT (SCRIPTNO, ISSHORTFALL, USERID) VALUES (5, 0, 2), (5, 1, 2), (8, 0, 1), (8, 1, 1)" << "7:30.00"
            << "7:70.00" << true;
    }
    void dueRules()
    {
        QFETCH(QString, lines);
        QFETCH(QString, change);
        QFETCH(QString, shortfalls);
        QFETCH(QString, medicalAid);
        QFETCH(bool, outstanding);
        test::ScriptFixture f;
        addLines(f, lines, {"script", "line", "product", "selling", "shortfall", "dependant", "society"});
        // The changes run after the lines are stored, since most of them update those rows.
        // SkipEmptyParts lets a case without a change run nothing instead of sending an empty
        // statement.
        for (const QString& statement : change.split(QLatin1Char(';'), Qt::SkipEmptyParts)) f.db().execute(statement);
        QCOMPARE(listed(f.db(), ScriptMoney::Shortfall), shortfalls);
        QCOMPARE(listed(f.db(), ScriptMoney::MedicalAid), medicalAid);
        // The day end's answer is compared on its own because it does not follow from the two
        // lists: it can be true while both are empty, as with shortfalls that cancel out.
        QCOMPARE(HasUnprocessedScripts(f.db()), outstanding);
    }

    // A row shows the patient (the member's surname when the dependant has
    // none), the society and the day dispensed.
    void rowShowsPatient()
    {
        test::ScriptFixture f;
        f.add({.scriptNo = 5});
        f.add({.scriptNo = 8, .dependent = 1});
        const QList<DueScript> rows = dueScripts(f.db(), ScriptMoney::Shortfall);
        QCOMPARE(rows.size(), 2);
        // The highest script comes first, so rows[0] is script 8 with dependant 1, who has a
        // surname of her own. rows[1] is script 5 with the fixture's default dependant, where the
        // member's surname Moyo is filled in.
        QCOMPARE(rows[0].patient, QStringLiteral("Dube Rudo"));
        QCOMPARE(rows[1].patient, QStringLiteral("Moyo Tendai"));
        QCOMPARE(rows[1].medicalAid, QStringLiteral("CIMAS"));
        QCOMPARE(rows[1].dispensed.date(), QDate(2026, 3, 9));
        QCOMPARE(rows[1].societyAccountId, 50);
    }

    // The row shows the last line that is listed: a later line without its
    // patient or society is left out of the names as well as of the sum.
    void rowShowsLastListedLine()
    {
        test::ScriptFixture f;
        f.add({.scriptNo = 8, .lineNo = 1, .dependent = 1});
        f.add({.scriptNo = 8, .lineNo = 2, .dependent = 9});
        f.add({.scriptNo = 8, .lineNo = 3, .society = 3});
        const QList<DueScript> rows = dueScripts(f.db(), ScriptMoney::MedicalAid);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].patient, QStringLiteral("Dube Rudo"));
        QCOMPARE(rows[0].amount, Money(70));
        QCOMPARE(rows[0].societyAccountId, 50);
    }

    // Which line a script's row shows when its lines differ in patient,
    // society, product or time, on both lists: the last line that counts
    // (by line number, then the order of the list's index: member,
    // dependant, society, product, ...), while the sum takes every line
    // that counts.
    void rowShowsItsLastCountedLine_data()
    {
        QTest::addColumn<QString>("lines");  // script, line, product, dependant, society, ingredient, time; ...
        QTest::addColumn<QString>("row");    // patient|society|account|time|shortfall|medical aid
        // The lines use the fixture's default amounts, 30 for the patient and 70 for the aid, so
        // the last two values tell how many lines were counted: 60.00 and 140.00 mean two, 90.00
        // and 210.00 three.
        QTest::newRow("two patients: the last line's") << "8,1,101,0,1,1,09:15;8,2,102,1,1,1,09:15"
                                                      << "Dube Rudo|CIMAS|50|09:15|60.00|140.00";
        // The row takes the society from the last line as well, while the sum runs over both
        // societies' lines. PSMAS has no account in the fixture, which shows as account 0.
        QTest::newRow("two societies: the last line's") << "8,1,101,0,1,1,09:15;8,2,102,0,2,1,09:15"
                                                       << "Moyo Tendai|PSMAS|0|09:15|60.00|140.00";
        QTest::newRow("the last line's patient missing: the line before") << "8,1,101,1,1,1,09:15;8,2,102,9,1,1,09:45"
                                                                         << "Dube Rudo|CIMAS|50|09:15|30.00|70.00";
        QTest::newRow("the last line's product unknown: the line before, same patient")
            << "8,1,101,0,1,1,09:15;8,2,999,0,1,1,09:45" << "Moyo Tendai|CIMAS|50|09:15|30.00|70.00";
        QTest::newRow("ingredients at the last line: the higher dependant") << "8,1,101,0,1,1,09:15;8,2,101,1,1,1,09:15;8,2,102,0,1,2,09:15"
                                                                          << "Dube Rudo|CIMAS|50|09:15|90.00|210.00";
        // Member, dependant and society are equal here, so the product decides: 102 ranks above
        // 101 and its 09:20 is shown, although the line of 101 was dispensed later, at 09:30.
        QTest::newRow("ingredients at the last line: the higher product's time, not the latest")
            << "8,1,101,0,1,1,09:00;8,2,101,0,1,1,09:30;8,2,102,0,1,2,09:20" << "Moyo Tendai|CIMAS|50|09:20|90.00|210.00";
        QTest::newRow("an ingredient of an unknown product at the last line is passed over")
            << "8,2,101,0,1,1,09:20;8,2,999,1,1,2,09:30" << "Moyo Tendai|CIMAS|50|09:20|30.00|70.00";
        QTest::newRow("a patient's group before the last line adds to the sum only")
            << "8,1,101,1,1,1,09:00;8,2,102,0,1,1,09:10;8,3,103,1,1,1,09:20;8,4,5,1,1,1,09:30"
            << "Dube Rudo|CIMAS|50|09:20|90.00|210.00";
        QTest::newRow("the last line's dependant empty: the line before, with its own time")
            << "8,1,101,0,1,1,09:15;8,2,102,--,1,1,09:45" << "Moyo Tendai|CIMAS|50|09:15|30.00|70.00";
        QTest::newRow("the last line without a time, one before with one") << "8,1,101,0,1,1,09:15;8,2,102,0,1,1,--"
                                                                          << "Moyo Tendai|CIMAS|50||60.00|140.00";
    }
    void rowShowsItsLastCountedLine()
    {
        QFETCH(QString, lines);
        QFETCH(QString, row);
        test::ScriptFixture f;
        addLines(f, lines, {"script", "line", "product", "dependant", "society", "ingredient", "time"});
        const QList<DueScript> shortfalls = dueScripts(f.db(), ScriptMoney::Shortfall);
        const QList<DueScript> medicalAid = dueScripts(f.db(), ScriptMoney::MedicalAid);
        QCOMPARE(shortfalls.size(), 1);
        QCOMPARE(medicalAid.size(), 1);
        // Both lists must describe the script alike, so the row of each is compared with the same
        // text. The two amounts are read one from each list and are the same in both rounds.
        for (const DueScript* r : {&shortfalls[0], &medicalAid[0]}) {
            const QString shown = QStringList{r->patient, r->medicalAid, QString::number(r->societyAccountId),
                                              r->dispensed.time().toString(QStringLiteral("hh:mm")), fmt::money(shortfalls[0].amount),
                                              fmt::money(medicalAid[0].amount)}
                                      .join(QLatin1Char('|'));
            QCOMPARE(shown, row);
            // A row whose last line has no time has no valid moment at all, and there is no day to
            // compare. For the others the day must be the fixture's.
            if (r->dispensed.isValid()) QCOMPARE(r->dispensed.date(), QDate(2026, 3, 9));
        }
    }

    // Scripts of the same patient and society: each row shows its own
    // line's day and time and sums its own lines.
    void scriptsOfOnePatient()
    {
        test::ScriptFixture f;
        // Scripts 9, 8 and 7 share a member and a society, so a lookup that mixes them up would
        // show a wrong time or sum. Script 7 also begins with another dependant: its second line
        // gives the name and 08:30, and both lines give 60.00.
        addLines(f, "9,1,101,0,1,1,10:00;9,2,102,0,1,1,10:00;8,1,101,0,1,1,09:00;7,1,101,1,1,1,08:00;7,2,102,0,1,1,08:30",
                 {"script", "line", "product", "dependant", "society", "ingredient", "time"});
        QStringList shown;
        for (const DueScript& r : dueScripts(f.db(), ScriptMoney::Shortfall))
            shown << QStringLiteral("%1 %2 %3 %4").arg(r.scriptNo).arg(r.patient, r.dispensed.time().toString(QStringLiteral("hh:mm")),
                                                       fmt::money(r.amount));
        QCOMPARE(shown, (QStringList{"9 Moyo Tendai 10:00 60.00", "8 Moyo Tendai 09:00 30.00", "7 Moyo Tendai 08:30 60.00"}));
    }

    // Many patients at once: every script finds its own patient's name
    // however many are listed together.
    void manyPatients()
    {
        test::ScriptFixture f;
        const int n = 1100;
        f.db().execute("INSERT INTO PATIENTS (MEMBERCODE, SURNAME) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ?) "
                       "SELECT 1000 + I, 'Member' FROM N",
                       {n});
        // The dependant's surname is empty on purpose, so each name has to be put together from
        // two tables: the surname from the member's row and the first name from the dependant's.
        f.db().execute("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME) "
                       "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ?) SELECT 1000 + I, 0, '', 'P' || I FROM N",
                       {n});
        f.db().execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, PRODUCTCODE, "
                       "PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE, SHORTFALL, TIMETRANS) "
                       "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ?) "
                       "SELECT I, 1, 1, 1000 + I, 0, 1, 101, 1, 2, 1, 5, 100, I, ? FROM N",
                       {n, QDateTime(QDate(2026, 3, 9), QTime(9, 15))});
        const QList<DueScript> rows = dueScripts(f.db(), ScriptMoney::Shortfall);
        QCOMPARE(rows.size(), n);
        for (const DueScript& r : rows) {
            QCOMPARE(r.patient, QStringLiteral("Member P%1").arg(r.scriptNo));
            QCOMPARE(r.amount, Money(r.scriptNo));
        }
    }

    // Line by line: a mixture's ingredients make one line under the mixture
    // product (with its VAT code) with their amounts and cost shares summed;
    // the shortfall is taken whole also when part of it was paid.
    void detailedLoadWithMixture()
    {
        test::ScriptFixture f;
        f.add({.lineNo = 1, .product = 101, .selling = "100", .shortfall = "30", .quantity = "10", .cost = "50"});
        f.add({.lineNo = 2, .product = 101, .selling = "40", .shortfall = "10", .ingredient = 1, .mixture = "Cough Mix", .quantity = "100",
               .cost = "20"});
        f.add({.lineNo = 2, .product = 103, .selling = "60", .shortfall = "20", .ingredient = 2, .mixture = "Cough Mix", .quantity = "200",
               .cost = "30"});
        f.db().execute("UPDATE SCRIPT SET POS_AMOUNTPAID = 5 WHERE SCRIPTLINENO = 1");
        pos::SalesScreen sale;
        QCOMPARE(LoadChosenScripts(f.db(), sale, taken({7}), mode(ScriptMoney::Shortfall)), LoadOutcome::Finished);
        QCOMPARE(basket(sale), (QStringList{"101|Amoxil 250|10|10|30|15|7|1|T|2", "900|Cough Mix|200|200|30|15|7|2|T|2"}));
        QCOMPARE(sale.state().totals.sum, Money(60));
        QCOMPARE(sale.lineCount(), 2);
        QVERIFY(sale.state().forexRated);  // Ventolin's department is forex-rated
        QVERIFY(!sale.state().isMedAidSale);
        QVERIFY(sale.state().tenderedEnabled);
        QCOMPARE(sale.state().party.accountNo, QString());  // shortfalls never touch the account
        // A register row reads script:kind:operator, with kind 1 for the shortfall and 0 for the
        // medical aid. The load itself made this claim; it is what keeps another sale from taking
        // the same part.
        QCOMPARE(f.registerRows(), QStringLiteral("7:1:1"));
        QVERIFY(f.env.messages().boxes.isEmpty());
    }

    // One line for the whole script under the mixture product; the medical
    // aid's part goes on the society's account.
    void summaryLoadOnTheSocietyAccount()
    {
        test::ScriptFixture f;
        // With this setting at 0 the load makes one line for the whole script instead of one per
        // script line, so the Amoxil line and the mixture end up together under product 900.
        f.db().execute("UPDATE SETUP SET DETAILEDSCRIPTPROD = 0");
        f.add({.lineNo = 1, .selling = "100", .shortfall = "30", .cost = "50"});
        f.add({.lineNo = 2, .selling = "40", .shortfall = "10", .ingredient = 1, .mixture = "Cough Mix", .cost = "20"});
        f.add({.lineNo = 2, .selling = "60", .shortfall = "20", .ingredient = 2, .mixture = "Cough Mix", .cost = "30"});
        pos::SalesScreen sale;
        QCOMPARE(LoadChosenScripts(f.db(), sale, taken({7}), mode(ScriptMoney::MedicalAid)), LoadOutcome::Finished);
        // Due 140 of 200: the cost share is 100 x 140 / 200.
        QCOMPARE(basket(sale), QStringList{"900|Mixture [7]|1|1|140|70|7|2|F|3"});
        QCOMPARE(sale.state().totals.sum, Money(140));
        const pos::SaleParty& p = sale.state().party;
        QCOMPARE(p.accountId, 50);
        QCOMPARE(p.accountNo, QStringLiteral("CIM001"));
        QCOMPARE(p.glDebtorAccountId, 700);
        QCOMPARE(p.debtorName, QStringLiteral("Cimas  Medical"));
        QCOMPARE(p.debtorAddress, QStringLiteral("1 Baker Ave    Avondale"));
        // What the account may still spend is its limit less what it owes: 1,000.00 - 250 =
        // 750.00. The case without a balance row in medicalAidAccountRules shows the full limit.
        QCOMPARE(p.toSpend, QStringLiteral("750.00"));
        QCOMPARE(p.toSpendCaption, QStringLiteral("To Spend"));
        QVERIFY(sale.state().isMedAidSale);
        // The society is charged on account, so nothing is tendered and the box is closed. A
        // shortfall load leaves it open, as detailedLoadWithMixture checks.
        QCOMPARE(sale.state().tendered, QStringLiteral("0.00"));
        QVERIFY(!sale.state().tenderedEnabled);
        QCOMPARE(f.registerRows(), QStringLiteral("7:0:1"));
    }

    // Each sale line carries the VAT of what it sells and its price without
    // it, as the slip and the stored line take them: its product's code, or
    // the mixture product's for a compounded line and a whole script.
    void linesCarryTheirProductsVat_data()
    {
        QTest::addColumn<QString>("setup");    // a statement run before the load, or empty
        QTest::addColumn<bool>("mixture");     // the line is an ingredient of a mixture
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<QString>("vatCode");  // empty: none
        QTest::addColumn<QString>("priceExVat");
        // The line: 23.00 due of 100.00; VAT 1 at 15 %, 2 at 5 %, 0 at 0 %.
        QTest::newRow("a standard-rated medicine") << "" << false << true << "1" << "20";
        QTest::newRow("a zero-rated medicine") << "UPDATE PRODUCTS SET TAXCODE = 0 WHERE PRODUCTCODE = 101" << false << true << "0"
                                               << "23";
        // Code 3 has no row in TAXCODES. The line keeps the code as it is on the product, and the
        // price without VAT is the full price, the same as at 0 %.
        QTest::newRow("a code without a rate on file: no VAT taken off")
            << "UPDATE PRODUCTS SET TAXCODE = 3 WHERE PRODUCTCODE = 101" << false << true << "3" << "23";
        QTest::newRow("a product that names no code") << "UPDATE PRODUCTS SET TAXCODE = NULL WHERE PRODUCTCODE = 101" << false << true << ""
                                                      << "23";
        // The ingredient's own product has code 1, but the mixture product's code 2 is taken: 23 /
        // 1.05 = 21.904..., which is 21.90 to the cent and 21.9 in the plain form without closing
        // zeros.
        QTest::newRow("a compounded line: the mixture product's") << "" << true << true << "2" << "21.9";
        // Without product 900 there is no code to take. The line does not fall back on the
        // ingredient's code, which would give 20; it still loads, with an empty code and the full
        // price.
        QTest::newRow("a compounded line with the mixture product not on file")
            << "DELETE FROM PRODUCTS WHERE PRODUCTCODE = 900" << true << true << "" << "23";
        QTest::newRow("the whole script: the mixture product's") << "" << false << false << "2" << "21.9";
    }
    void linesCarryTheirProductsVat()
    {
        QFETCH(QString, setup);
        QFETCH(bool, mixture);
        QFETCH(bool, detailed);
        QFETCH(QString, vatCode);
        QFETCH(QString, priceExVat);
        test::ScriptFixture f;
        // The rates are replaced as a whole, so that codes 0, 1 and 2 are the ones on file and
        // code 3 is certain to have none.
        f.db().execute("DELETE FROM TAXCODES");
        f.db().execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (0, 0), (1, 15), (2, 5)");
        if (!setup.isEmpty()) f.db().execute(setup);
        f.db().execute("UPDATE SETUP SET DETAILEDSCRIPTPROD = ?", {detailed ? 1 : 0});
        f.add({.selling = "100", .shortfall = "23", .mixture = mixture ? QStringLiteral("Cough Mix") : QString()});
        pos::SalesScreen sale;
        QCOMPARE(LoadChosenScripts(f.db(), sale, taken({7}), mode(ScriptMoney::Shortfall)), LoadOutcome::Finished);
        QCOMPARE(sale.lineCount(), 1);
        const pos::SaleLine& l = sale.basket().line(0);
        QCOMPARE(pos::textOf(l.vatCode), vatCode);
        QCOMPARE(l.price, Money(23));
        QCOMPARE(fmt::plain(l.priceExVat), priceExVat);
    }

    // Scripts that cannot be loaded: held by another sale, nothing due, a row
    // without a number; the others still load in list order.
    void scriptsNotLoaded()
    {
        test::ScriptFixture f;
        f.add({.scriptNo = 9});
        f.add({.scriptNo = 8, .selling = "50", .shortfall = "12"});
        f.add({.scriptNo = 6});
        f.db().execute("UPDATE SCRIPT SET POS_AMOUNTPAID = 30 WHERE SCRIPTNO = 6");
        // The claim is for the shortfall, the same kind as the load below; a claim for the medical
        // aid's part would not stand in its way.
        f.hold(9, true, 2);
        pos::SalesScreen sale;
        QList<int> progress;
        ScriptLoadOptions o = mode(ScriptMoney::Shortfall);
        // One number holds both values: 24 is row 2 of 4. The expected 14, 24, 34, 44 show that
        // progress moves on for every picked row, also for the held script, the row without a
        // number and the paid one.
        o.showProgress = [&progress](int total, int current, const QString&) { progress << current * 10 + total; };
        QCOMPARE(LoadChosenScripts(f.db(), sale, taken({9, 0, 8, 6}), o), LoadOutcome::Finished);
        QCOMPARE(basket(sale), QStringList{"101|Amoxil 250|10|10|12|12|8|1|T|2"});
        // There are two messages for three rows that load nothing: the row without a number is
        // passed over in silence. Neither message ends the load, since script 8 comes after the
        // first one and still reaches the basket.
        QCOMPARE(f.env.messages().texts(), (QStringList{"Script No 9 is already in a sale held by Ben Phiri",
                                                        "Either Script is already paid up, or the Script does not exist."}));
        QCOMPARE(f.env.messages().titles(), (QStringList{"Script Sales Error", "Script Error"}));
        QCOMPARE(f.registerRows(), QStringLiteral("6:1:1|8:1:1|9:1:2"));  // the paid script keeps its row
        QCOMPARE(progress, (QList<int>{14, 24, 34, 44}));
    }

    // A medical-aid pick with nothing to load still makes the sale a
    // medical-aid sale; without the setting, or without a society account,
    // the account stays as it was.
    void medicalAidAccountRules_data()
    {
        QTest::addColumn<bool>("autoPick");
        QTest::addColumn<int>("society");
        QTest::addColumn<QString>("change");  // a statement run first
        QTest::addColumn<QString>("accountNo");
        QTest::addColumn<QString>("toSpend");  // and the balance shown
        // The last column joins what may still be spent and the balance owed, 750.00 and 250. It
        // is left empty in the rows where the old account stays, and then the two are not
        // compared.
        QTest::newRow("the society's account replaces the chosen one") << true << 1 << "" << "CIM001" << "750.00 250";
        // An account from an import or the dispensing side: the sale's save
        // makes its balance row as it charges it.
        QTest::newRow("an account without a balance row yet, owing nothing")
            << true << 1 << "DELETE FROM DEBTOR_BALS" << "CIM001" << "1,000.00 0";
        QTest::newRow("setting off") << false << 1 << "" << "OLD1" << "";
        QTest::newRow("society without an account") << true << 2 << "" << "OLD1" << "";
        // The society names account 99, which does not exist. The pick must leave the party whole
        // in that case, not clear it or set half of it.
        QTest::newRow("society whose account is not on file") << true << 1 << "UPDATE MEDICALAIDSOCIETIES SET ACCOUNTID = 99" << "OLD1"
                                                              << "";
    }
    void medicalAidAccountRules()
    {
        QFETCH(bool, autoPick);
        QFETCH(int, society);
        QFETCH(QString, change);
        QFETCH(QString, accountNo);
        QFETCH(QString, toSpend);
        test::ScriptFixture f;
        if (!change.isEmpty()) f.db().execute(change);
        f.add({.society = society});
        pos::SalesScreen sale;
        // The party starts with an account number and no id, so an untouched party is recognised
        // by OLD1 together with id 0, and a replaced one by CIM001 with id 50.
        sale.state().party.accountNo = QStringLiteral("OLD1");
        QCOMPARE(LoadChosenScripts(f.db(), sale, taken({7}), mode(ScriptMoney::MedicalAid, autoPick)), LoadOutcome::Finished);
        QCOMPARE(sale.state().party.accountNo, accountNo);
        QCOMPARE(sale.state().party.accountId, accountNo == QLatin1String("CIM001") ? 50 : 0);
        if (!toSpend.isEmpty()) QCOMPARE(sale.state().party.toSpend + QLatin1Char(' ') + sale.state().party.currentBalance, toSpend);
        QCOMPARE(sale.lineCount(), 1);
        // The load itself writes no balance row.
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 50").toInt(), change.startsWith(QLatin1String("DELETE")) ? 0 : 1);

        // A fresh sale with nothing picked shows that the kind of load alone marks the sale,
        // whatever the account setting of the row. The first sale could not show this, because it
        // has a line.
        pos::SalesScreen empty;
        QCOMPARE(LoadChosenScripts(f.db(), empty, {}, mode(ScriptMoney::MedicalAid, autoPick)), LoadOutcome::Finished);
        QVERIFY(empty.state().isMedAidSale);
        QCOMPARE(empty.lineCount(), 0);
    }

    void costShare_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("selling");
        QTest::addColumn<QString>("share");
        QTest::newRow("all due") << "50" << "100" << "100" << "50";
        // A selling price of 0 cannot be divided by, so the whole cost is taken instead of a
        // share.
        QTest::newRow("no selling price") << "50" << "30" << "0" << "50";
        QTest::newRow("pro rata") << "50" << "30" << "100" << "15";
        // 10 x 1 / 3 = 3.33333..., kept to four decimals. The share is finer than a cent, so
        // shares of several ingredients can be added without losing cents on the way.
        QTest::newRow("pro rata, rounded to the cent's hundredth") << "10" << "1" << "3" << "3.3333";
    }
    void costShare()
    {
        QFETCH(QString, cost);
        QFETCH(QString, due);
        QFETCH(QString, selling);
        QFETCH(QString, share);
        QCOMPARE(fmt::plain(pharmacy::costShare(*Money::parse(cost), *Money::parse(due), *Money::parse(selling))), share);
    }

    // The register: a claim of a held script is refused; the resets free a
    // number (both kinds, all operators), the operator's own, or all after
    // the authorisation.
    void claimTwice()
    {
        test::ScriptFixture f;
        QCOMPARE(AddScriptToSale(f.db(), 7, true), ClaimResult::Claimed);
        // The two kinds are separate claims, so the same operator can hold both parts of script 7
        // and the second call is not refused.
        QCOMPARE(AddScriptToSale(f.db(), 7, false), ClaimResult::Claimed);
        // The claim is made in the name of the session's operator, who changes from 1 to 2 here.
        // The refusal names the holder, operator 1, and the register keeps its two rows unchanged.
        test::editSession([&](Session& edited) { edited.user.id = 2; });
        QCOMPARE(AddScriptToSale(f.db(), 7, true), ClaimResult::Held);
        QCOMPARE(f.env.messages().texts(), QStringList{"Script No 7 is already in a sale held by Anna Banda"});
        QCOMPARE(f.registerRows(), QStringLiteral("7:0:1|7:1:1"));
    }

    void resets_data()
    {
        QTest::addColumn<int>("scriptNo");
        QTest::addColumn<int>("answer");  // 0 none, 1 No, 2 Yes
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("left");
        // The start is 7:0:2, 7:1:1, 8:1:1 and 9:0:2, and the session's operator is 1. Resetting
        // number 7 removes both of its rows, including the one of operator 2, and asks nothing.
        QTest::newRow("by number: both kinds, all operators") << 7 << 0 << false << "8:1:1|9:0:2";
        // Number 0 means no particular script and brings up the question. After No the rows of
        // operator 1 go, 7:1:1 and 8:1:1, and those of operator 2 stay.
        QTest::newRow("all? No: the operator's own") << 0 << 1 << false << "7:0:2|9:0:2";
        QTest::newRow("all? Yes, authorised") << 0 << 2 << true << "";
        // A refused authorisation ends the reset: it does not fall back to the operator's own
        // rows, so all four remain.
        QTest::newRow("all? Yes, refused") << 0 << 2 << false << "7:0:2|7:1:1|8:1:1|9:0:2";
    }
    void resets()
    {
        QFETCH(int, scriptNo);
        QFETCH(int, answer);
        QFETCH(bool, granted);
        QFETCH(QString, left);
        test::ScriptFixture f;
        f.hold(7, true, 1);
        f.hold(7, false, 2);
        f.hold(8, true, 1);
        f.hold(9, false, 2);
        // The answer has to be set before the call, since the question is asked inside it. With 0
        // none is set, as a reset by number must not ask.
        if (answer) f.env.messages().answer(answer == 2 ? MsgAnswer::Yes : MsgAnswer::No);
        setCheckAuthorisation([granted] { return granted; });
        ResetScriptsInSale(f.db(), scriptNo);
        QCOMPARE(f.registerRows(), left);
        if (answer) {
            QCOMPARE(f.env.messages().texts(), QStringList{"Do you want to reset scripts of all users"});
            QCOMPARE(f.env.messages().boxes.first().title, QStringLiteral("Reset Rx"));
        }
    }

    // A saved sale or a deleted line gives up one claim: its script, of its
    // kind, held by its operator; a claim of another operator stays.
    void releaseOwnClaim_data()
    {
        QTest::addColumn<int>("scriptNo");
        QTest::addColumn<bool>("shortfall");
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("left");
        QTest::newRow("the operator's shortfall claim") << 7 << true << 1 << "7:0:2|8:1:1";
        // Operator 1 does hold script 7, but for the shortfall. Script, kind and operator must all
        // match, so neither that row nor operator 2's row of the named kind is removed.
        QTest::newRow("the other kind, held by another operator") << 7 << false << 1 << "7:0:2|7:1:1|8:1:1";
        QTest::newRow("the other operator's own") << 7 << false << 2 << "7:1:1|8:1:1";
        QTest::newRow("a script not held") << 9 << true << 1 << "7:0:2|7:1:1|8:1:1";
    }
    void releaseOwnClaim()
    {
        QFETCH(int, scriptNo);
        QFETCH(bool, shortfall);
        QFETCH(int, userId);
        QFETCH(QString, left);
        test::ScriptFixture f;
        f.hold(7, true, 1);
        f.hold(7, false, 2);
        f.hold(8, true, 1);
        releaseScriptClaim(f.db(), scriptNo, shortfall, userId);
        QCOMPARE(f.registerRows(), left);
        // Releasing a claim that is not there, as for script 9, is no error and shows no message.
        QCOMPARE(f.env.messages().texts(), QStringList());
    }

    // The Z-read waits while scripts are due and the branch asks for it.
    void zReadGuard()
    {
        test::ScriptFixture f;
        f.add({});
        f.db().execute("UPDATE SETUP SET SALERXB4DAYEND = 1");
        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
        QStringList opened;
        // The opener notes the window's name instead of opening one, so the test can tell a
        // blocked command from one that went through.
        setWindowOpener([&opened](const QString& name, WindowMode) { opened << name; });
        setUnprocessedScriptsCheck([&f] { return HasUnprocessedScripts(f.db()); });
        // The default script is due, so the command must stop with the message and never reach the
        // opener. The text is compared letter by letter; a change of its wording in the program
        // has to be made here too.
        MenuCommands().run(QStringLiteral("mnuZread"));
        QCOMPARE(opened, QStringList());
        QCOMPARE(f.env.messages().texts(), QStringList{"There are scrits that are not yet processed.\nProcess them before proceeding"});
        // 30 and 70 settle both sides of the script. The same command then opens the window, which
        // shows that the check is made anew on each run.
        f.db().execute("UPDATE SCRIPT SET POS_AMOUNTPAID = 30, POS_MEDAIDPAID = 70");
        MenuCommands().run(QStringLiteral("mnuZread"));
        QCOMPARE(opened, QStringList{"frmZRead"});
    }

    // Who sold a script, whether it was sold in full, and taking sold
    // scripts off the lists: every line of the script itself, no other.
    void soldScriptsLeaveTheLists()
    {
        test::ScriptFixture f;
        f.add({.scriptNo = 7});
        f.add({.scriptNo = 7, .lineNo = 2, .shortfall = "0"});
        // Script 70 begins with the digit of script 7. A match on part of the number would take it
        // off the lists as well, which the last two checks would notice.
        f.add({.scriptNo = 70});
        f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, SCRIPTNO, USERID, LINETOTAL) VALUES (300, 1, 7, 2, 20), "
                       "(300, 2, 7, 2, 10), (301, 1, 70, 1, 5)");
        QCOMPARE(scriptSoldBy(f.db(), 7), std::optional<QString>(QStringLiteral("Ben Phiri")));
        QCOMPARE(scriptSoldBy(f.db(), 8), std::nullopt);
        // The sale's two lines make 20 + 10 = 30. An amount up to that sum counts as sold, 31 does
        // not.
        QVERIFY(IsScriptSold(f.db(), 7, Money(30)));
        QVERIFY(!IsScriptSold(f.db(), 7, Money(31)));
        // Script 8 has no sale lines. Its sum must not be read as 0 and found enough for an amount
        // of 0.
        QVERIFY(!IsScriptSold(f.db(), 8, Money(0)));
        takeOffUnpaidList(f.db(), {7}, 2);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM SCRIPT WHERE UNPAID = 1 AND UNPAIDBY = 2 AND SCRIPTNO = 7").toInt(), 2);
        QCOMPARE(listed(f.db(), ScriptMoney::Shortfall), QStringLiteral("70:30.00"));
        QCOMPARE(listed(f.db(), ScriptMoney::MedicalAid), QStringLiteral("70:70.00"));
    }

    // Whether every script taken is sold, in one go, as each alone would
    // answer: the sum of the operator whose sale came first counts, lines of
    // an operator who is gone do not.
    void everyTakenScriptSold_data()
    {
        QTest::addColumn<QString>("taken");  // script:amount ...
        QTest::addColumn<bool>("sold");
        QTest::newRow("nothing taken") << "" << false;
        QTest::newRow("sold in full") << "7:30" << true;
        QTest::newRow("one short") << "7:31" << false;
        QTest::newRow("never sold") << "8:0" << false;
        // Script 9 was sold by operator 1 for 5 in sale 302 and by operator 2 for 50 in sale 303.
        // The first operator's 5 is what counts, so 5 is covered and 6 is not, despite the 50.
        QTest::newRow("the first operator's part") << "9:5" << true;
        QTest::newRow("not the later operator's") << "9:6" << false;
        // Sale 299 of script 11 came first, but its operator 5 is not on file. It is passed over,
        // and the 40 of operator 2 decides; the 90 is not added.
        QTest::newRow("an operator who is gone") << "11:40" << true;
        QTest::newRow("all of several") << "7:30 9:5 11:40" << true;
        QTest::newRow("one of several unsold") << "7:30 8:0 9:5" << false;
        // Each pair is tested by itself. Keeping one amount per script could lose the 31 behind
        // the 30 and answer true.
        QTest::newRow("one script twice, one amount too high") << "7:30 7:31" << false;
    }
    void everyTakenScriptSold()
    {
        QFETCH(QString, taken);
        QFETCH(bool, sold);
        test::ScriptFixture f;
        f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, SCRIPTNO, USERID, LINETOTAL) VALUES (300, 1, 7, 2, 20), "
                       "(300, 2, 7, 2, 10), (302, 1, 9, 1, 5), (303, 1, 9, 2, 50), (299, 1, 11, 5, 90), (304, 1, 11, 2, 40)");
        QList<QPair<int, Money>> scripts;
        // Nothing taken counts as not sold, so the running answer must start as false for an empty
        // case; starting from true would disagree with AreScriptsSold.
        bool each = !taken.isEmpty();
        for (const QString& s : taken.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            scripts << qMakePair(s.section(QLatin1Char(':'), 0, 0).toInt(), Money(s.section(QLatin1Char(':'), 1).toInt()));
            each = each && IsScriptSold(f.db(), scripts.last().first, scripts.last().second);
        }
        // The joint answer and the one built from single calls are held against the same expected
        // value, so the two functions cannot drift apart unnoticed.
        QCOMPARE(AreScriptsSold(f.db(), scripts), sold);
        QCOMPARE(each, sold);
    }

    void scans_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<int>("scriptNo");  // -1 refused as invalid, -2 an error
        // The script number is cut out of the middle: 0001234 loses its leading zeros and the
        // closing 999 is no part of it.
        QTest::newRow("15 characters") << "RX0010001234999" << 1234;
        // The blanks are taken off before the length is checked; counted with them the scan would
        // be longer than 15 and refused.
        QTest::newRow("blanks around 15 characters") << "  RX0010001234999 " << 1234;
        QTest::newRow("14 characters") << "RX001000123499" << -1;
        QTest::newRow("16 characters") << "RX00100012349999" << -1;
        QTest::newRow("no number in the slice") << "RX001ABC1234999" << -2;
    }
    void scans()
    {
        QFETCH(QString, scan);
        QFETCH(int, scriptNo);
        // Three outcomes go into one number: a script number as it is, an empty result as -1 and
        // an AppError as -2. If the bad slice raised no error, the comparison inside the try would
        // fail against -2, so a missing error is noticed too.
        try {
            const std::optional<int> n = scannedScriptNo(scan);
            QCOMPARE(n.value_or(-1), scriptNo);
        } catch (const AppError&) {
            QCOMPARE(scriptNo, -2);
        }
    }
};

}  // namespace tst_scripts

QM_TEST_GUILESS_MAIN(tst_scripts::TstScripts)
#include "tst_scripts.moc"
