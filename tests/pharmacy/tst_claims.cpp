// The claim export: both claim files byte for byte, the field rules, claim
// numbers running out, runs that select nothing or fail part-way, the claim
// folder and its file modes, the window's list and the claims report.
#include "claimfixture.h"
#include "pharmacy/claimexport.h"
#include "pharmacy/claimrecords.h"
#include "pharmacy/claimreview.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace qm;
using namespace qm::pharmacy;

namespace tst_claims {

QString sp(int n) { return QString(n, QLatin1Char(' ')); }
QString pad(const QString& s, int n) { return s.leftJustified(n, QLatin1Char(' ')); }

ClaimRunInput cimas(test::ClaimFixture& f)
{
    ClaimRunInput in;
    in.societyCode = 1;
    in.societyName = QStringLiteral("CIMAS");
    in.accountId = 50;
    in.mixtureCode = QStringLiteral("777");
    in.folder = f.claimFolder();
    in.pharmRegNo = QStringLiteral("12345");
    in.from = QDate(2026, 3, 1);
    in.to = QDate(2026, 3, 9);
    in.runDate = QDate(2026, 3, 10);
    return in;
}

ClaimRunInput psmas(test::ClaimFixture& f)
{
    ClaimRunInput in = cimas(f);
    in.societyCode = 2;
    in.societyName = QStringLiteral("PSMAS");
    in.accountId = 51;
    in.claimCode = QStringLiteral("654321");
    in.mixtureCode.clear();
    in.pharmRegNo.clear();
    return in;
}

QByteArray lines(const QStringList& records)
{
    QByteArray out;
    for (const QString& r : records) out += r.toLatin1() + "\r\n";
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The text of an RTF file: groups of destinations dropped, control words
// taken out, one entry per paragraph or table row.
QStringList rtfText(const QByteArray& rtf)
{
    QString s = QString::fromLatin1(rtf);
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));  // line ends in RTF text mean nothing
    s.remove(QRegularExpression(QStringLiteral("\\{\\\\fonttbl[^}]*\\}\\}")));
    s.replace(QRegularExpression(QStringLiteral("\\\\(par|row)\\b ?")), QStringLiteral("\n"));
    s.replace(QRegularExpression(QStringLiteral("\\\\cell\\b ?")), QStringLiteral(" | "));
    s.remove(QRegularExpression(QStringLiteral("\\\\[a-z]+-?\\d* ?")));
    s.remove(QLatin1Char('{'));
    s.remove(QLatin1Char('}'));
    QStringList out;
    for (const QString& l : s.split(QLatin1Char('\n'))) {
        const QString t = l.simplified();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

class TstClaims : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // CIMAS: a mixture line (rows 2 and 3 of script 7 make line 03), the
    // society's own product code without its zeros written back in six
    // digits, a NAPPI code that is no number, a script that keeps its own
    // claim number, a blank authorisation code, a short member number.
    void cimasFilesByteForByte()
    {
        test::ClaimFixture f;
        f.standardScripts();
        const ClaimRunResult r = ExportClaims(f.db(), cimas(f));
        QCOMPARE(int(r.outcome), int(ClaimRunResult::Outcome::Exported));
        QCOMPARE(r.fileNo, 42);
        QCOMPARE(r.claims, 2);
        QCOMPARE(r.rowsSelected, 5);
        QCOMPARE(r.reportFileName, QStringLiteral("CIMAS120345_000042RPT.rtf"));
        QCOMPARE(r.headerFile, f.claimFolder() + QStringLiteral("/CIMAS120345_000042HDR.txt"));

        const QString amoxil = pad(QStringLiteral("Amoxil 250 CAP 250mg"), 25);
        const QByteArray header = lines({
            "HHR20260310" + sp(9) + "120345000042Pharmacy Claims001",
            "CLM000001000" + pad("Tendai Moyo", 20) + "23456789" + "00" + "19800501" + "120345" + "20260309" + pad("7", 10) + "120345" +
                "00000000000001873" + "AB12CD" + sp(7),
            "CLM000000555" + pad("Farai Ncube", 20) + "4567    " + "00" + "20260310" + "120345" + "20260309" + pad("8", 10) + "010234" +
                "00000000000000300" + sp(13),
            "HTL00000000000002173" "00000000000000" "000002",
        });
        const QByteArray detail = lines({
            "DHR20260310" + sp(9) + "120345000042Pharmacy Claims001",
            "LNE00000100001000789" + amoxil + "00" + "0010" + "20260309" + "00000000000123",
            "LNE00000100003000777" + amoxil + "00" + "0002" + "20260309" + "00000000001550",
            "LNE00000100004000000" + pad("Panado  ", 25) + "00" + "0010" + "20260309" + "00000000000200",
            "LNE00000055501000789" + amoxil + "00" + "0002" + "20260309" + "00000000000300",
            "DTL00000000000002173" "00000000000000" "000002",
        });
        QCOMPARE(readAll(r.headerFile), header);
        QCOMPARE(readAll(r.detailFile), detail);
        QCOMPARE(f.marks(), QStringLiteral("7:1000:42|7:1000:42|7:1000:42|7:1000:42|8:555:42"));
        QCOMPARE(f.counters(), QStringLiteral("43:1001"));
        const auto claim = f.db().firstRow("SELECT FILENO, MEDICALAIDID, RECORDS, AMOUNTCLAIMED, USERID, TIMETRANS FROM EDICLAIMS");
        QVERIFY(claim);
        QCOMPARE(claim->value(0).toInt(), 42);
        QCOMPARE(claim->value(1).toInt(), 1);
        QCOMPARE(claim->value(2).toInt(), 2);
        QCOMPARE(Money::fromVariant(claim->value(3)), Money::parse("21.73").value());
        QCOMPARE(claim->value(4).toInt(), 1);
        QCOMPARE(claim->value(5).toDate(), QDate(2026, 3, 10));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM SCRIPT WHERE CLAIMDATE = ?", {QDate(2026, 3, 10)}).toInt(), 5);
        QCOMPARE(folderEntries(f.claimFolder()), (QStringList{"CIMAS120345_000042DTL.txt", "CIMAS120345_000042HDR.txt"}));
        // Claimed scripts are not selected again: the next run takes no number.
        QCOMPARE(int(ExportClaims(f.db(), cimas(f)).outcome), int(ClaimRunResult::Outcome::NothingSelected));
        QCOMPARE(f.counters(), QStringLiteral("43:1001"));
    }

    // PSMAS: a script whose rows all lack an authorisation code is left out
    // and stays unclaimed; the member number keeps its first eight digits;
    // without a registration number the claim code makes the provider code.
    void psmasFilesByteForByte()
    {
        test::ClaimFixture f;
        f.row({.scriptNo = 20, .product = 103, .selling = "4", .auth = "   "}, 51);
        f.row({.scriptNo = 21, .product = 103, .selling = "5", .dependent = 1, .auth = "X1"}, 51);
        const ClaimRunResult r = ExportClaims(f.db(), psmas(f));
        QCOMPARE(r.fileNo, 5);
        QCOMPARE(readAll(r.headerFile), lines({
                                            "HHR20260310" + sp(9) + "654321000005Pharmacy Claims001",
                                            "CLM000000001" + pad("Rudo Dube", 20) + "12345678" + "01" + "20260310" + "654321" + "20260309" +
                                                pad("21", 10) + "120345" + "00000000000000500" + "X1" + sp(11),
                                            "HTL00000000000000500" "00000000000000" "000001",
                                        }));
        QCOMPARE(readAll(r.detailFile), lines({
                                            "DHR20260310" + sp(9) + "654321000005Pharmacy Claims001",
                                            "LNE00000000101004321" + pad("Ventolin", 25) + "00" + "0010" + "20260309" + "00000000000500",
                                            "DTL00000000000000500" "00000000000000" "000001",
                                        }));
        QCOMPARE(f.marks(), QStringLiteral("20:0:0|21:1:5"));
        QCOMPARE(f.counters(2), QStringLiteral("6:2"));
    }

    void fieldRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("registration of six digits") << "provider" << "123456|" << "123456";
        QTest::newRow("registration of five digits") << "provider" << "12345|" << "120345";
        QTest::newRow("blank registration, claim code") << "provider" << " |654321" << "654321";
        QTest::newRow("neither") << "provider" << "|" << "000000";
        QTest::newRow("member in four groups") << "member" << "12 345 678 90" << "23456789";
        QTest::newRow("PSMAS ten digits") << "psmas" << "1234567890" << "12345678";
        QTest::newRow("PSMAS letters and hyphen") << "psmas" << "AB-1234" << "00001234";
        QTest::newRow("empty member") << "member" << "" << "00000000";
        QTest::newRow("short member stays left") << "member" << "4 56" << "456     ";
        QTest::newRow("practice of five") << "practice" << "12345" << "120345";
        QTest::newRow("practice of four") << "practice" << "1234" << "010234";
        QTest::newRow("practice of six") << "practice" << "123456" << "123456";
        QTest::newRow("practice of seven") << "practice" << "1234567" << "000000";
        QTest::newRow("practice with a letter") << "practice" << "12A45" << "000000";
        QTest::newRow("suffix of one digit") << "suffix" << "1" << "01";
        QTest::newRow("suffix of three digits") << "suffix" << "123" << "12";
        QTest::newRow("suffix a letter") << "suffix" << "A" << "00";
        QTest::newRow("authorisation in groups") << "auth" << "AB1 2CD 3EF" << "AB12CD3EF    ";
        QTest::newRow("no authorisation") << "auth" << "<null>" << "             ";
        QTest::newRow("own code without zeros") << "owncode" << "000789" << "789";
        QTest::newRow("own code that is no number") << "owncode" << " A07 " << "A07";
        QTest::newRow("half rounds up") << "digits4" << "2.5" << "0003";
        QTest::newRow("longer number keeps its digits") << "digits4" << "123456" << "123456";
        QTest::newRow("text stays") << "digits4" << "AB" << "AB";
        QTest::newRow("quantity with decimals") << "digits4" << "10.0000" << "0010";
        QTest::newRow("blanks around, under a half") << "digits4" << " 7.49 " << "0007";
        QTest::newRow("fraction only") << "digits4" << ".5" << "0001";
        QTest::newRow("point at the end") << "digits4" << "12." << "0012";
        QTest::newRow("point alone stays") << "digits4" << "." << ".";
        QTest::newRow("two points stay") << "digits4" << "1.2.3" << "1.2.3";
        QTest::newRow("negative half") << "digits4" << "-2.5" << "-0003";
        QTest::newRow("plus sign") << "digits4" << "+4" << "0004";
        QTest::newRow("whole number zero") << "number" << "0|4" << "0000";
        QTest::newRow("whole number negative") << "number" << "-5|4" << "-0005";
        QTest::newRow("whole number wider than its field") << "number" << "123456|4" << "123456";
        QTest::newRow("the lowest whole number") << "number" << "-9223372036854775808|6" << "-9223372036854775808";
        QTest::newRow("the highest whole number") << "number" << "9223372036854775807|17" << "9223372036854775807";
        QTest::newRow("whole number field wider than any record") << "number" << "7|60" << "<refused>";
        QTest::newRow("date") << "date" << "2026-03-09" << "20260309";
        QTest::newRow("date before the year 1000") << "date" << "0999-01-02" << "09990102";
        QTest::newRow("date of an old birth") << "date" << "1905-12-31" << "19051231";
        QTest::newRow("no date") << "date" << "" << "";
        QTest::newRow("name, letters only") << "stem" << "C/../IMAS" << "C120345_000042";
    }
    void fieldRules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QString got;
        if (rule == "provider") got = ProviderCode::from(value.section('|', 0, 0), value.section('|', 1, 1)).joined();
        if (rule == "member") got = claimMemberNumber(value, false);
        if (rule == "psmas") got = claimMemberNumber(value, true);
        if (rule == "practice") got = claimPracticeNumber(value);
        if (rule == "suffix") got = claimDependantSuffix(value);
        if (rule == "auth") got = claimAuthorisation(value, value == "<null>");
        if (rule == "owncode") got = societyProductCode(value, true);
        if (rule == "digits4") got = digitForm(value, 4);
        if (rule == "number") {
            try {
                got = digitForm(value.section('|', 0, 0).toLongLong(), value.section('|', 1, 1).toInt());
            } catch (const AppError&) {
                got = "<refused>";
            }
        }
        if (rule == "date") got = dateField(QDate::fromString(value, Qt::ISODate));
        if (rule == "stem") got = claimFileStem(value, ProviderCode::from("12345", ""), 42);
        QCOMPARE(got, expected);
    }

    // More than 99 rows in a claim: the line number keeps its first two digits.
    void longClaimLineNumber()
    {
        LineFields l;
        l.claimNo = 1;
        l.lineNo = 100;
        l.productCode = "000001";
        l.quantity = "1";
        l.lineDate = QDate(2026, 3, 9);
        QCOMPARE(lineRecord(l, 5).mid(12, 2), QStringLiteral("10"));
    }

    // The range runs out at the second script: the first is claimed, the
    // second is neither written nor marked, and the run says it waits.
    void claimRangeRunsOut()
    {
        test::ClaimFixture f;
        f.db().execute("UPDATE MEDICALAIDSOCIETIES SET ENDCLAIMID = 1000 WHERE MEDICALAIDCODE = 1");
        f.row({});
        f.row({.scriptNo = 9, .selling = "4"});
        f.row({.scriptNo = 10, .selling = "6"});
        const ClaimRunResult r = ExportClaims(f.db(), cimas(f));
        QCOMPARE(r.claims, 1);
        QCOMPARE(r.scriptsWaiting, 2);
        QCOMPARE(f.env.messages().texts(),
                 (QStringList{"Claim Number range exhausted. Contact CIMAS for new claim number rage",
                              "2 script(s) could not be claimed for want of a claim number and wait for a later run."}));
        QCOMPARE(f.marks(), QStringLiteral("7:1000:42|9:0:0|10:0:0"));
        QCOMPARE(f.counters(), QStringLiteral("43:1001"));
        const QByteArray header = readAll(r.headerFile);
        QVERIFY(header.contains("CLM000001000"));
        QVERIFY(header.endsWith("HTL00000000000000123" "00000000000000" "000001\r\n"));
        QVERIFY(!readAll(r.detailFile).contains("LNE00000000"));
        QCOMPARE(f.db().scalar("SELECT RECORDS FROM EDICLAIMS").toInt(), 1);
    }

    // GetClaimNumber: a number the script carries, the range, a society that
    // issues none, an unknown society.
    void claimNumbers()
    {
        test::ClaimFixture f;
        f.row({.claimId = 777});
        QCOMPARE(GetClaimNumber(f.db(), 1, "CIMAS", 7), 777);
        QCOMPARE(GetClaimNumber(f.db(), 1, "CIMAS", 0), 1000);
        QCOMPARE(GetClaimNumber(f.db(), 1, "CIMAS", 99), 1001);
        f.db().execute("UPDATE MEDICALAIDSOCIETIES SET NEXTCLAIMID = 0 WHERE MEDICALAIDCODE = 1");
        QCOMPARE(GetClaimNumber(f.db(), 1, "CIMAS", 99), 0);
        QVERIFY(f.env.messages().texts().isEmpty());
        QCOMPARE(GetClaimNumber(f.db(), 9, "NONE", 99), 0);
        QCOMPARE(f.env.messages().texts(), QStringList{"Medical Aid Record not found. Contact Helpdesk for assistance"});
        QCOMPARE(f.env.messages().titles(), QStringList{"Claiming Error"});
        QCOMPARE(GetMedicalAidProductCode(f.db(), 101, 1), QStringLiteral("789"));
        QCOMPARE(GetMedicalAidProductCode(f.db(), 102, 1), QString());
        f.db().execute("UPDATE MEDICALAIDSOCIETIES SET CLAIMCODESWITHOUTLEADINGZEROES = 0 WHERE MEDICALAIDCODE = 1");
        QCOMPARE(GetMedicalAidProductCode(f.db(), 101, 1), QStringLiteral("000789"));
    }

    // A failure part-way leaves no marks, no numbers taken, no EDICLAIMS row
    // and no file, temporary or final.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("the record of the run cannot be added") << "DROP TABLE EDICLAIMS";
        QTest::newRow("the second script's amount outgrows its field") << "UPDATE SCRIPT SET SELLINGPRICE = -3 WHERE SCRIPTNO = 8";
        QTest::newRow("the file number outgrows its field") << "UPDATE MEDICALAIDSOCIETIES SET NEXTEDIFILENO = 1234567";
        QTest::newRow("the society's file number is null") << "UPDATE MEDICALAIDSOCIETIES SET NEXTEDIFILENO = NULL";
        // Marking a script's rows with one run date breaks this index: the
        // engine refuses the marks.
        QTest::newRow("the engine refuses the marks") << "CREATE UNIQUE INDEX UX_SCRIPT_CLAIMDAY ON SCRIPT (CLAIMDATE, SCRIPTNO)";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, fault);
        test::ClaimFixture f;
        f.standardScripts();
        f.db().execute(fault);
        const QString marks = f.marks();
        const QString counters = f.counters();
        bool failed = false;
        try {
            ExportClaims(f.db(), cimas(f));
        } catch (const AppError&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(f.marks(), marks);
        QCOMPARE(f.counters(), counters);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM SCRIPT WHERE CLAIMDATE IS NOT NULL").toInt(), 0);
        QCOMPARE(folderEntries(f.claimFolder()), QStringList());
    }

    // A run that selects nothing gives its number back and writes header-only
    // files, never over claim files of that name.
    void nothingSelected()
    {
        test::ClaimFixture f;
        f.standardScripts();
        ClaimRunInput in = cimas(f);
        in.from = in.to = QDate(2026, 3, 10);
        QDir().mkpath(f.claimFolder());
        f.env.writeFile("EDI/CIMAS120345_000042DTL.txt", "earlier claims\r\n");
        const ClaimRunResult r = ExportClaims(f.db(), in);
        QCOMPARE(int(r.outcome), int(ClaimRunResult::Outcome::NothingSelected));
        QCOMPARE(f.counters(), QStringLiteral("42:1000"));
        QCOMPARE(readAll(r.headerFile), lines({"HHR20260310" + sp(9) + "120345000042Pharmacy Claims001"}));
        QCOMPARE(readAll(r.detailFile), QByteArray("earlier claims\r\n"));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM EDICLAIMS").toInt(), 0);
        // A society code of 0: refused before anything.
        in.societyCode = 0;
        QCOMPARE(int(ExportClaims(f.db(), in).outcome), int(ClaimRunResult::Outcome::NoSociety));
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("Select the medicalaid"));
    }

    // The claim folder: SETUP.EDIPATH, else EDI in the program folder, made
    // for the owner and group; the files readable by them alone.
    void folderAndModes()
    {
        test::ClaimFixture f;
        f.standardScripts();
        f.db().execute("UPDATE SETUP SET EDIPATH = '  '");
        QCOMPARE(claimFolder(f.db()), f.claimFolder());
        const ClaimRunResult r = ExportClaims(f.db(), cimas(f));
        QCOMPARE(int(QFile::permissions(f.claimFolder()) & 0x0777), 0x0750);
        QCOMPARE(int(QFile::permissions(r.headerFile) & 0x0777), 0x0640);
        QCOMPARE(int(QFile::permissions(r.detailFile) & 0x0777), 0x0640);
        const QString other = f.env.folder() + QStringLiteral("/claims/out");
        f.db().execute("UPDATE SETUP SET EDIPATH = ?", {" " + other + " "});
        QCOMPARE(claimFolder(f.db()), other);
    }

    // The window's list: every line of the society's account in the period
    // whose script has a line not yet claimed; zero amounts stay zero for
    // the window to show empty. Its society and opening values.
    void windowList()
    {
        test::ClaimFixture f;
        f.standardScripts();
        f.row({.scriptNo = 30, .day = QDate(2026, 3, 11)});
        f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, SCRIPTNO, ACC_PAYMENT, DISCOUNTAMOUNT, TIMETRANS) "
                       "VALUES (900, 1, 50, 8, 2.5, 0.5, ?)",
                       {QDate(2026, 3, 9)});
        f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, SCRIPTNO, LINETOTAL, TIMETRANS) VALUES (901, 1, 50, 0, 9, ?)",
                       {QDate(2026, 3, 9)});
        const QList<ClaimListLine> l = claimListLines(f.db(), 50, QDate(2026, 3, 1), QDate(2026, 3, 10));
        QCOMPARE(l.size(), 3);
        QCOMPARE(l[0].transNo, 507);
        QCOMPARE(l[0].description, QStringLiteral("Amoxil 250"));
        QCOMPARE(l[0].invoice, Money::parse("1.23").value());
        QCOMPARE(l[1].transNo, 508);
        QCOMPARE(l[2].transNo, 900);
        QVERIFY(l[2].invoice.isZero());
        QCOMPARE(l[2].receipt, Money::parse("3").value());
        // Once script 8 is claimed its lines leave the list.
        f.db().execute("UPDATE SCRIPT SET EDIFILENO = 3 WHERE SCRIPTNO = 8");
        QCOMPARE(claimListLines(f.db(), 50, QDate(2026, 3, 1), QDate(2026, 3, 10)).size(), 1);

        const ClaimWindowSetup s = loadClaimWindowSetup(f.db(), "1");
        QCOMPARE(s.pharmRegNo, QStringLiteral("12345"));
        QCOMPARE(s.from, QDate(2026, 3, 1));
        QCOMPARE(s.folder, f.claimFolder());
        const auto society = societyOfAccount(f.db(), 50, s.pharmRegNo);
        QVERIFY(society);
        QCOMPARE(society->name, QStringLiteral("CIMAS"));
        QCOMPARE(society->claimCode, QStringLiteral("12345"));
        QCOMPARE(society->mixtureCode, QStringLiteral("777"));
        QCOMPARE(society->accountName, QStringLiteral("Cimas Medical"));
        QVERIFY(!societyOfAccount(f.db(), 77, s.pharmRegNo));
    }

    // The list read by number range (the unclaimed scripts' numbers close
    // together, or few of the account's lines between them) and by looking
    // each unclaimed script up (many) answers alike: an old script never
    // claimed, a script partly claimed, one with lines on two accounts, lines
    // without a script or outside the period, and lines that tie on day and
    // number. In windowListForms the ends are 3 and 40, with nine of the
    // account's lines between them.
    void windowListForms_data()
    {
        QTest::addColumn<int>("rangeCap");
        QTest::newRow("looked up") << 0;
        QTest::newRow("too many in range") << 1;
        QTest::newRow("as many in range as the cap") << 9;
        QTest::newRow("by range, counted") << 10;
        QTest::newRow("by range, ends just within the cap") << 38;
        QTest::newRow("by range") << kClaimListRangeCap;
    }
    void windowListForms()
    {
        QFETCH(int, rangeCap);
        test::ClaimFixture f;
        auto line = [&](int transNo, int lineNo, int account, QVariant script, const QDate& day) {
            f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, SCRIPTNO, LINETOTAL, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?)",
                           {transNo, lineNo, account, script, lineNo * 10, day});
        };
        const QDate d(2026, 3, 9);
        f.row({.scriptNo = 3, .day = QDate(2025, 1, 5)});  // old, never claimed
        f.row({.scriptNo = 20, .claimId = 0});
        f.row({.scriptNo = 20, .lineNo = 2});
        f.db().execute("UPDATE SCRIPT SET EDIFILENO = 4 WHERE SCRIPTNO = 20 AND SCRIPTLINENO = 1");  // partly claimed
        f.row({.scriptNo = 21});
        f.db().execute("UPDATE SCRIPT SET EDIFILENO = 4 WHERE SCRIPTNO = 21");  // wholly claimed
        f.row({.scriptNo = 30});
        f.row({.scriptNo = 30, .lineNo = 2}, 51);  // the same script on the other account too
        f.row({.scriptNo = 40, .day = QDate(2026, 4, 2)});  // after the period
        line(700, 2, 50, 30, d);  // ties with 700's first line on day and number
        line(700, 1, 50, 20, d);
        line(699, 1, 50, 3, d);  // the old script's second sale, earlier number
        line(701, 1, 50, QVariant(QMetaType(QMetaType::Int)), d);
        line(702, 1, 50, 21, d);
        line(703, 1, 51, 3, d);
        QStringList got;
        for (const ClaimListLine& l : claimListLines(f.db(), 50, QDate(2025, 1, 1), QDate(2026, 3, 31), rangeCap))
            got << QStringLiteral("%1 %2 %3").arg(l.date.toString(Qt::ISODate)).arg(l.transNo).arg(l.invoice.toString(2));
        QCOMPARE(got, QStringList({"2025-01-05 503 1.23", "2026-03-09 520 1.23", "2026-03-09 530 1.23", "2026-03-09 699 10.00",
                                   "2026-03-09 700 10.00", "2026-03-09 700 20.00"}));
        // Nothing unclaimed: no lines either way.
        f.db().execute("UPDATE SCRIPT SET EDIFILENO = 5");
        QVERIFY(claimListLines(f.db(), 50, QDate(2025, 1, 1), QDate(2026, 3, 31), rangeCap).isEmpty());
    }

    // At the central branch (1), branch 3's line of its own script 7 on
    // PSMAS's account (its file brought it under its own numbers: both ends
    // number from 1) stands beside the central's script 7, charged to
    // CIMAS. The central's script is no claim of PSMAS's: PSMAS's run
    // selects nothing and its list is empty, read either way; CIMAS's list
    // holds the central's lines alone.
    void aBranchsScriptLinesOfTheSameNumbersNameNothing_data() { windowListForms_data(); }
    void aBranchsScriptLinesOfTheSameNumbersNameNothing()
    {
        QFETCH(int, rangeCap);
        test::ClaimFixture f;
        f.standardScripts();
        f.db().execute("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, ACCOUNTID, SCRIPTNO, PRODUCTCODE, LINETOTAL, TIMETRANS) "
                       "VALUES ('3', 507, 1, 51, 7, 101, 4.5, ?), ('3', 508, 1, 50, 8, 101, 6.5, ?)",
                       {QDate(2026, 3, 9), QDate(2026, 3, 9)});
        QVERIFY(claimListLines(f.db(), 51, QDate(2026, 3, 1), QDate(2026, 3, 10), rangeCap).isEmpty());
        QStringList cimas;
        for (const ClaimListLine& l : claimListLines(f.db(), 50, QDate(2026, 3, 1), QDate(2026, 3, 10), rangeCap))
            cimas << QStringLiteral("%1 %2").arg(l.transNo).arg(l.invoice.toString(2));
        QCOMPARE(cimas, (QStringList{"507 1.23", "508 3.00"}));
        const QString marks = f.marks();
        QCOMPARE(int(ExportClaims(f.db(), psmas(f)).outcome), int(ClaimRunResult::Outcome::NothingSelected));
        QCOMPARE(f.marks(), marks);
    }

    // Lines without a transaction or line number keep the place the
    // engine's own order gives them, whichever way the list is read.
    void windowListMissingNumbers_data() { windowListForms_data(); }
    void windowListMissingNumbers()
    {
        QFETCH(int, rangeCap);
        test::ClaimFixture f;
        f.row({.scriptNo = 30});
        const QDate d(2026, 3, 9);
        const QVariant none{QMetaType(QMetaType::Int)};
        for (const QVariantList& l : QList<QVariantList>{{700, 2, 11}, {700, none, 12}, {none, 1, 13}, {none, none, 14}, {699, 1, 15}, {700, 1, 16}})
            f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, SCRIPTNO, LINETOTAL, TIMETRANS) VALUES (?, ?, 50, 30, ?, ?)",
                           {l[0], l[1], l[2], d});
        QStringList engine;
        QSqlQuery q = f.db().exec("SELECT CAST(LINETOTAL AS INTEGER) FROM TRANSACTIONS WHERE ACCOUNTID = 50 AND LINETOTAL > 10 "
                                  "ORDER BY TIMETRANS, TRANSNO, TRANSLINENO");
        while (q.next()) engine << QString::number(q.value(0).toInt()) + ".00";
        QCOMPARE(engine.size(), 6);
        QStringList got;
        for (const ClaimListLine& l : claimListLines(f.db(), 50, QDate(2026, 3, 1), QDate(2026, 3, 31), rangeCap))
            if (l.invoice > Money::parse("10").value()) got << l.invoice.toString(2);
        QCOMPARE(got, engine);
    }

    // Prices finer than a cent: each row is claimed to the cent, as the
    // till's sale lines and the day end's charge hold it, and a line, a
    // claim, the file and its EDICLAIMS row are the sums of those rows, so
    // every record of the files agrees with the lines beneath it and the
    // claims report's total is the file's (18.055 and 7.205 make 25.27).
    void amountsFinerThanACent_data()
    {
        QTest::addColumn<QString>("rows");  // script,line,ingredient,price[,mixture]; ';' between
        QTest::addColumn<QString>("lineCents");
        QTest::addColumn<QString>("claimCents");
        QTest::addColumn<QString>("total");
        QTest::newRow("two lines of one script") << "7,1,1,18.055;7,2,1,7.205" << "1806 721" << "2527" << "25.27";
        QTest::newRow("a mixture's ingredients") << "7,1,1,0.005,Cream;7,1,2,0.005,Cream;7,2,1,1" << "2 100" << "102" << "1.02";
        QTest::newRow("two scripts") << "7,1,1,1.005;8,1,1,2.005" << "101 201" << "101 201" << "3.02";
        QTest::newRow("whole cents as before") << "7,1,1,1.23;7,2,1,4.5" << "123 450" << "573" << "5.73";
    }
    void amountsFinerThanACent()
    {
        QFETCH(QString, rows);
        QFETCH(QString, lineCents);
        QFETCH(QString, claimCents);
        QFETCH(QString, total);
        test::ClaimFixture f;
        for (const QString& r : rows.split(QLatin1Char(';'))) {
            const QStringList v = r.split(QLatin1Char(','));
            f.row({.scriptNo = v[0].toInt(), .lineNo = v[1].toInt(), .ingredient = v[2].toInt(), .selling = v[3],
                   .mixture = v.value(4)});
        }
        const ClaimRunResult r = ExportClaims(f.db(), cimas(f));
        QCOMPARE(int(r.outcome), int(ClaimRunResult::Outcome::Exported));
        // The cents of each record kind, read back from the files.
        const auto cents = [](const QByteArray& file, const char* kind, int from, int width) {
            QStringList out;
            for (const QByteArray& l : file.split('\n'))
                if (l.startsWith(kind)) out << QString::number(l.mid(from, width).toLongLong());
            return out.join(QLatin1Char(' '));
        };
        const QByteArray header = readAll(r.headerFile);
        const QByteArray detail = readAll(r.detailFile);
        QCOMPARE(cents(detail, "LNE", 59, 14), lineCents);
        QCOMPARE(cents(header, "CLM", 80, 17), claimCents);
        const QString totalCents = QString::number(Money::parse(total)->units() / 100);
        QCOMPARE(cents(header, "HTL", 3, 17), totalCents);
        QCOMPARE(cents(detail, "DTL", 3, 17), totalCents);
        QCOMPARE(r.total, *Money::parse(total));
        QCOMPARE(Money::fromVariant(f.db().scalar("SELECT AMOUNTCLAIMED FROM EDICLAIMS")), *Money::parse(total));

        EdiReportInput in;
        in.societyCode = 1;
        in.from = QDate(2026, 3, 1);
        in.to = QDate(2026, 3, 9);
        in.branchNo = "1";
        in.fileNo = r.fileNo;
        in.folder = f.claimFolder();
        in.fileName = r.reportFileName;
        const QStringList text = rtfText(readAll(PrintEdiReport(f.db(), in)));
        QVERIFY2(text.contains("Total claimed: " + total), qPrintable(text.join('\n')));
    }

    // The claims report of the file just written, as rich text in the claim
    // folder, read back.
    void reportReadBack()
    {
        test::ClaimFixture f;
        f.standardScripts();
        const ClaimRunResult r = ExportClaims(f.db(), cimas(f));
        EdiReportInput in;
        in.societyCode = 1;
        in.mixtureCode = "777";
        in.from = QDate(2026, 3, 1);
        in.to = QDate(2026, 3, 9);
        in.branchNo = "1";
        in.branchName = "Avondale Pharmacy";
        in.pharmRegNo = "12345";
        in.fileNo = r.fileNo;
        in.folder = f.claimFolder();
        in.fileName = r.reportFileName;
        const QString path = PrintEdiReport(f.db(), in);
        QCOMPARE(path, f.claimFolder() + "/CIMAS120345_000042RPT.rtf");
        QCOMPARE(int(QFile::permissions(path) & 0x0777), 0x0640);
        const QByteArray rtf = readAll(path);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        const QStringList text = rtfText(rtf);
        QVERIFY2(text.contains("Medical Aid Claims"), qPrintable(text.join('\n')));
        QVERIFY2(text.contains("Avondale Pharmacy (branch 1), practice number 120345"), qPrintable(text.join('\n')));
        QVERIFY2(text.contains("CIMAS claim file 42, scripts from 01/03/2026 to 09/03/2026; mixture code 777"), qPrintable(text.join('\n')));
        QVERIFY2(text.contains("7 | 2 | 1000 | 09/03/2026 | Tendai | 12 345 678 90 | Panado | 10 | 10.00 | AB 12 CD |"),
                 qPrintable(text.join('\n')));
        QVERIFY2(text.contains("8 | 1 | 555 | 09/03/2026 | Farai | 4567 | Amoxil 250 | 1.5 | 3.00 | |"), qPrintable(text.join('\n')));
        QVERIFY2(text.contains("Total claimed: 21.73"), qPrintable(text.join('\n')));
    }
};

}  // namespace tst_claims

QM_TEST_MAIN(tst_claims::TstClaims)
#include "tst_claims.moc"
