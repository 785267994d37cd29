// The till readings, headless: the X reading's slips at 40 and 32 columns
// and on the fiscal printer, the Z reading's printouts with the operators'
// floats, the readings list, and the fiscal device's Z reports with a fake
// companion.
#include "core/apperror.h"
#include "core/messages.h"
#include "documents/sliptext.h"
#include "readingsfixture.h"
#include "testmain.h"
#include "tillcash/tilltakings.h"
#include "tillcash/xreading.h"
#include "tillcash/zreadprint.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>

namespace tst_readings {

using namespace qm;
using namespace qm::test;
using namespace qm::test::readingsfixture;
using namespace qm::tillcash;

QString sp(int n) { return QString(n, QLatin1Char(' ')); }
const QString kEmpty = QStringLiteral("(empty line)");
const QString kRule = QStringLiteral("(rule)");
const QByteArray kCut("\x1d" "V1");
const QByteArray kKick("\x1b" "p" "\x00" "\x19" "\xfa", 5);

QByteArray crlf(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines) out += l.toLatin1() + "\r\n";
    return out;
}

// The lines of a slip: the markers become the slip's empty line and dashes.
QStringList onSlip(QStringList lines, int width)
{
    for (QString& l : lines) {
        if (l == kEmpty) l.clear();
        else if (l == kRule) l = QString(width, QLatin1Char('-'));
    }
    return lines;
}

// The example day: Cashier One takes cash for three documents (one of two
// lines, one a till return) and a card payment.
void seedXExample(ReadingsFixture& f)
{
    f.line(10452, 1, kCash, kCash, "125.00", "0", "0", 0, QTime(8, 15, 2));
    f.line(10457, 1, kCash, kCash, "1000.00", "0", "0", 0, QTime(8, 31, 0));
    f.line(10457, 1, kCash, kCash, "250.50", "0", "0", 0, QTime(8, 31, 40));
    f.line(10460, 1, kPosReturn, kCash, "0", "40.00", "0", 0, QTime(9, 2, 11));
    f.line(10466, 1, kLateCard, kLateCard, "2300.00", "0", "0", 0, QTime(10, 20, 5));
}

const QStringList kXHeading40{kEmpty, "MAIN STREET BRANCH", "X-Read", "Date(s) From : 01/12/2026", "          TO : 01/12/2026", kEmpty,
                              "Operator: Cashier One", kEmpty, kRule};
const QString kXColumns40 = QStringLiteral("Trans Time  Ref             Total Amount");

QStringList xGolden(ReadingForm form, const QString& type)
{
    if (form == ReadingForm::Slip40 && type == "Detailed")
        return kXHeading40
               + QStringList{kXColumns40,
                             kRule,
                             "08:15:02  10452                   125.00",
                             "08:31:40  10457                 1,250.50",
                             "09:02:11  10460                   -40.00",
                             kRule,
                             "Cash:                           1,335.50",
                             kRule,
                             "10:20:05  10466                 2,300.00",
                             kRule,
                             "Credit Card:                    2,300.00",
                             kRule,
                             "Operator Total:                 3,635.50",
                             kRule,
                             kEmpty,
                             "Grand Total:                    3,635.50",
                             kRule};
    if (form == ReadingForm::Slip40)
        return kXHeading40
               + QStringList{kXColumns40,
                             kRule,
                             "Cash:                           1,335.50",
                             "Credit Card:                    2,300.00",
                             kRule,
                             "Operator Total:                 3,635.50",
                             kRule,
                             kEmpty,
                             "Grand Total:                    3,635.50",
                             kRule};
    if (form == ReadingForm::Slip32 && type == "Detailed")
        return kXHeading40
               + QStringList{"Time   Trans No     Total Amount",
                             kRule,
                             "08:15  10452              125.00",
                             "08:31  10457            1,250.50",
                             "09:02  10460              -40.00",
                             kRule,
                             "Cash:                   1,335.50",
                             kRule,
                             "10:20  10466            2,300.00",
                             kRule,
                             "Credit Card:            2,300.00",
                             kRule,
                             "Operator Total          3,635.50",
                             kRule,
                             kEmpty,
                             "Grand Total:            3,635.50",
                             kRule};
    if (form == ReadingForm::Slip32)
        return kXHeading40
               + QStringList{type == "Summary" ? "Tender              Total Amount" : "Time   Trans No     Total Amount",
                             kRule,
                             "Cash:                   1,335.50",
                             "Credit Card:            2,300.00",
                             kRule,
                             "Operator Total          3,635.50",
                             kRule,
                             kEmpty,
                             "Grand Total:            3,635.50",
                             kRule};
    QStringList fiscal{kEmpty, "X-Read", "Date(s) From : 01/12/2026", "          TO : 01/12/2026", kEmpty, "Operator: Cashier One", kEmpty, kRule,
                       kXColumns40, kRule};
    if (type != "Detailed")
        return fiscal + QStringList{"Cash:                       1,335.50", "Credit Card:                2,300.00", kRule,
                                    "Operator Total:             3,635.50", kRule, kEmpty, "Grand Total:                3,635.50", kRule};
    return fiscal + QStringList{"08:15:02  10452               125.00",
                                "08:31:40  10457             1,250.50",
                                "09:02:11  10460               -40.00",
                                kRule,
                                "Cash:                       1,335.50",
                                kRule,
                                "10:20:05  10466             2,300.00",
                                kRule,
                                "Credit Card:                2,300.00",
                                kRule,
                                "Operator Total:             3,635.50",
                                kRule,
                                kEmpty,
                                "Grand Total:                3,635.50",
                                kRule};
}

XReadRequest xRequest(const QString& type, const QString& operatorText = QStringLiteral("ALL"))
{
    XReadRequest r;
    r.from = QDate(2026, 12, 1);
    r.to = QDate(2026, 12, 1);
    r.operatorText = operatorText;
    r.reportType = type;
    r.branchName = QStringLiteral("MAIN STREET BRANCH");
    r.pickupsReported = false;
    return r;
}

// A counted cash sale line of Cashier One on the example day.
XReadRow cashSale(qint64 transNo, const QTime& time, Money amount)
{
    XReadRow r;
    r.userId = 1;
    r.tenderType = kCash;
    r.tenderName = "Cash";
    r.category = 1;
    r.tranType = kCash;
    r.accountId = 0;
    r.lineTotal = amount;
    r.transNo = transNo;
    r.time = time;
    r.day = QDate(2026, 12, 1);
    return r;
}

XReadHooks namesOf(DbConnection& db)
{
    XReadHooks h;
    h.fullName = operatorFullNames(db);
    return h;
}

QStringList xLines(ReadingsFixture& f, ReadingForm form, const XReadRequest& r)
{
    LinesOutput out;
    const XReadHooks hooks = namesOf(f.db());  // nothing else runs while the rows are read
    XReadRows rows(f.db(), r);
    writeXRead(form, r, [&] { return rows.next(); }, hooks, out);
    return out.lines;
}

// Documents where summing a document's rows could part from walking them
// one by one, over 01/12/2026..02/12/2026 (request xTwoDays):
//   700 split across card and cash; 710 with a line on the day before;
//   720 whose last line is a return on account (counted as nothing);
//   725 made only of such a return; 730 whose last line is the earlier;
//   731 with two lines numbered 1; 735 netting to 0; 740 a pick-up;
//   745 an account payment; 750 a sale with an empty account; 760 ending
//   Cashier One's cash (its last line without a time), making up his last
//   card group alone and starting Ben Phiri's, so the same number stands at
//   two operators; 770 on the second day with a line of a type and one of a
//   tender the reading does not know. Stored out of the reading's order.
void seedXWalkCases(ReadingsFixture& f)
{
    f.line(770, 2, kCash, kCash, "6.00", "0", "0", 0, QTime(11, 30), QDate(2026, 12, 2));
    f.line(770, 2, 999, kCash, "50.00", "0", "0", 0, QTime(11, 31), QDate(2026, 12, 2));
    f.line(770, 2, kCash, 55, "50.00", "0", "0", 0, QTime(11, 32), QDate(2026, 12, 2));
    f.line(760, 2, kCard, kCard, "11.00", "0", "0", 0, QTime(11, 0), QDate(2026, 12, 1), 4);
    f.line(700, 1, kCard, kCard, "20.00");
    f.line(700, 1, kCash, kCash, "10.00");
    f.line(710, 1, kCash, kCash, "99.00", "0", "0", 0, QTime(17, 0), QDate(2026, 11, 30));
    f.line(710, 1, kCash, kCash, "3.00", "0", "0", 0, QTime(9, 10));
    f.line(720, 1, kCash, kCash, "5.00", "0", "0", 0, QTime(9, 20));
    f.line(720, 1, 12, kCash, "0", "8.00", "0", 5, QTime(9, 25));
    f.line(725, 1, 12, kCash, "0", "4.00", "0", 5, QTime(9, 27));
    f.line(730, 1, kCash, kCash, "2.00", "0", "0", 0, QTime(9, 40));
    f.line(730, 1, kCash, kCash, "3.00", "0", "0", 0, QTime(9, 35));
    f.line(731, 1, kCash, kCash, "1.00", "0", "0", 0, QTime(9, 50), QDate(2026, 12, 1), 1);
    f.line(731, 1, kCash, kCash, "2.00", "0", "0", 0, QTime(9, 45), QDate(2026, 12, 1), 1);
    f.line(735, 1, kCash, kCash, "4.00");
    f.line(735, 1, kPosReturn, kCash, "0", "4.00");
    f.line(740, 1, kPickup, kCash, "0", "60.00");
    f.line(745, 1, kAccountPayment, kCash, "0", "75.00", "0", 12);
    f.line(750, 1, kCash, kCash, "9.00", "0", "0", QVariant());
    f.line(760, 1, kLateCard, kLateCard, "7.00", "0", "0", 0, QTime(10, 5), QDate(2026, 12, 1), 3);
    f.line(760, 1, kCash, kCash, "1.00", "0", "0", 0, QTime(10, 0), QDate(2026, 12, 1), 1);
    f.line(760, 1, kCash, kCash, "2.00", "0", "0", 0, QTime(), QDate(2026, 12, 1), 2);
}

XReadRequest xTwoDays(const QString& type)
{
    XReadRequest r = xRequest(type);
    r.to = QDate(2026, 12, 2);
    return r;
}

// Documents with lines on both sides of the middle of the three days
// 01/12/2026..03/12/2026 (request xThreeDays), where a reading read in two
// halves parts them (01/12 | 02/12 and 03/12): 800's highest line on the
// later side at an earlier time of day, 801's on the earlier side; 802 with
// a line numbered 1 on each side; 803 by card on one side and in cash on the
// other; 804 a sale returned on the other side (nets to 0); 805 a day after.
void seedXSplitEdge(ReadingsFixture& f)
{
    f.line(800, 1, kCash, kCash, "10.00", "0", "0", 0, QTime(15, 0), QDate(2026, 12, 1));
    f.line(800, 1, kCash, kCash, "5.00", "0", "0", 0, QTime(8, 0), QDate(2026, 12, 2));
    f.line(801, 1, kCash, kCash, "7.00", "0", "0", 0, QTime(10, 0), QDate(2026, 12, 2), 1);
    f.line(801, 1, kCash, kCash, "1.00", "0", "0", 0, QTime(11, 0), QDate(2026, 12, 1), 2);
    f.line(802, 2, kCash, kCash, "2.00", "0", "0", 0, QTime(12, 0), QDate(2026, 12, 1), 1);
    f.line(802, 2, kCash, kCash, "3.00", "0", "0", 0, QTime(12, 30), QDate(2026, 12, 3), 1);
    f.line(803, 2, kCard, kCard, "20.00", "0", "0", 0, QTime(13, 0), QDate(2026, 12, 1));
    f.line(803, 2, kCash, kCash, "4.00", "0", "0", 0, QTime(13, 5), QDate(2026, 12, 2));
    f.line(804, 1, kCash, kCash, "6.00", "0", "0", 0, QTime(16, 0), QDate(2026, 12, 1));
    f.line(804, 1, kPosReturn, kCash, "0", "6.00", "0", 0, QTime(9, 0), QDate(2026, 12, 3));
    f.line(805, 1, kCash, kCash, "50.00", "0", "0", 0, QTime(9, 0), QDate(2026, 12, 4));
}

XReadRequest xThreeDays(const QString& operatorText = QStringLiteral("ALL"))
{
    XReadRequest r = xRequest("Detailed", operatorText);
    r.to = QDate(2026, 12, 3);
    return r;
}

// The reading read on its connection alone (as it is inside a transaction).
QStringList xLinesInOneRead(ReadingsFixture& f, ReadingForm form, const XReadRequest& r)
{
    Transaction tx(f.db());
    const QStringList lines = xLines(f, form, r);
    tx.commit();
    return lines;
}

// The client sessions on the test's database begun since the connection's
// own (PostgreSQL): the connection and its side session, not a session of a
// test before still ending; `state`: only those in a state beginning so.
const QString kSessionsSinceOurs = QStringLiteral(
    "FROM pg_stat_activity WHERE datname = current_database() AND backend_type = 'client backend' "
    "AND backend_start >= (SELECT backend_start FROM pg_stat_activity WHERE pid = pg_backend_pid())");
int clientSessions(DbConnection& db, const QString& state = QString())
{
    return db.scalar("SELECT COUNT(*) " + kSessionsSinceOurs + " AND state LIKE ?", {state + '%'}).toInt();
}

// The request's rows one by one in the walk's order (of lines with one
// number, the later time last), as the reading took them before a
// document's rows were summed.
QList<XReadRow> xRowsOneByOne(ReadingsFixture& f, const XReadRequest& r)
{
    const TillLookups lookups = tillLookups(f.db());
    QSqlQuery q = f.db().exec("SELECT USERID, TENDER_TYPE, TRANTYPE, ACCOUNTID, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, TRANSNO, TTIME "
                              "FROM TRANSACTIONS WHERE TIMETRANS BETWEEN ? AND ? AND TENDER_TYPE IN (SELECT TENDERTYPE FROM TENDERS) "
                              "AND TRANTYPE IN (SELECT TRANTYPE FROM TRANTYPE WHERE CATEGORYID IN (1, 2, 5, 6)) "
                              "ORDER BY USERID, TENDER_TYPE, TRANSNO, TRANSLINENO, CASE WHEN TTIME IS NULL THEN 0 ELSE 1 END, TTIME",
                              {r.from, r.to});
    QList<XReadRow> rows;
    while (q.next()) {
        XReadRow x;
        x.userId = q.value(0).toInt();
        x.tenderType = q.value(1).toInt();
        x.tenderName = lookups.tenderNames.value(x.tenderType);
        x.tranType = q.value(2).toInt();
        x.category = lookups.categories.value(x.tranType);
        if (!q.value(3).isNull()) x.accountId = q.value(3).toInt();
        auto money = [&](int c) { return q.value(c).isNull() ? Money() : Money::fromVariant(q.value(c)); };
        x.lineTotal = money(4);
        x.accPayment = money(5);
        x.discount = money(6);
        x.transNo = q.value(7).toLongLong();
        x.time = q.value(8).toTime();
        rows << x;
    }
    return rows;
}

// The reading of the example day: two operators' cash with floats, a card
// and a dollar sale at rate 2.
void seedZExample(ReadingsFixture& f)
{
    f.tender(500, 1, kCash, kCash, "50.00", "8.25");
    f.tender(501, 1, kCard, kCard, "100.00");
    f.tender(502, 1, kDollar, kDollar, "20.00", "0", "2");
    f.tender(503, 2, kCash, kCash, "30.00");
    f.tender(520, 2, kCash, kCash, "999.00");  // after the reading
    f.tillFloat(1, "100.00");
    f.tillFloat(2, "0");
}

QStringList zHeading(const QString& columns, const QString& firstLine = kEmpty, const QString& operatorName = "Cashier One")
{
    return {firstLine, "MAIN STREET BRANCH", "12 Long Road", "Northend", "Z-Read", "Trans From: 500", "        TO: 510",
            "Supervisor: Sue Mwale", "Date: 01/12/2026", "Time: 18:30:00", kEmpty, "Operator: " + operatorName, kEmpty, kRule,
            columns, kRule};
}

QStringList zGolden(ReadingForm form)
{
    if (form == ReadingForm::Slip40) {
        const QString cols = "Tender" + sp(28) + "Amount";
        return zHeading(cols)
               + QStringList{"Till Float:                       100.00", "Cash:                              41.75",
                             "Credit Card:                      100.00", "US Dollar:                         20.00", kRule,
                             "Operator Total:                   251.75", kRule}
               + zHeading(cols, kEmpty, "Ben Phiri")
               + QStringList{"Cash:                              30.00", kRule, "Operator Total:                    30.00", kRule, kEmpty,
                             "Grand Total:                      281.75", kRule};
    }
    if (form == ReadingForm::Slip32) {
        const QString cols = "Tender" + sp(20) + "Amount";
        return zHeading(cols)
               + QStringList{"Till Float :              100.00", "Cash:                      41.75", "Credit Card:              100.00",
                             "US Dollar:                 20.00", kRule, "Operator Total            261.75", kRule}
               + zHeading(cols, kEmpty, "Ben Phiri")
               + QStringList{"Cash:                      30.00", kRule, "Operator Total             30.00", kRule, kEmpty,
                             "Grand Total:              291.75", kRule};
    }
    const QString cols = "Tender" + sp(22) + "Amount";
    return zHeading(cols, kRule)
           + QStringList{"Till Float:                 100.00", "Cash:                        41.75", "Credit Card:                100.00",
                         "US Dollar:                   20.00", kRule, "Operator Total:             251.75", kRule}
           + zHeading(cols, kRule, "Ben Phiri")
           + QStringList{"Cash:                        30.00", kRule, "Operator Total:              30.00", kRule, kEmpty,
                         "Grand Total:                281.75", kRule};
}

ZReadChoice zChoice(bool addActual = false) { return ZReadChoice{7, 500, 510, addActual}; }

// What the simulator's type-3 printer logs for the lines of a non-fiscal
// receipt.
QStringList fiscalLog(const QStringList& lines)
{
    QStringList log{"SetUp(1|9600|3|1000)", "OpenBon(|)"};
    for (const QString& l : lines) {
        if (l == kEmpty) log << "LineFeed()";
        else if (l == kRule) log << "PrintText(" + QString(34, '-') + "|0)";
        else log << "PrintText(" + l + "|0)";
    }
    return log << "CloseBon()" << "CloseSerialPort()";
}

// What the same printer logs for its own daily report, which a fiscal
// reading prints first: the X report (option 2) or the Z report.
QStringList dailyReportLog(bool x)
{
    return {"SetUp(1|9600|3|1000)", x ? "ReportDaily(0|0)" : "ReportDaily(1|0)", "CloseSerialPort()"};
}

// A till day of Cashier One in base-currency tenders: a cash sale 5.59
// (901, 10.00 tendered), a sale of two lines paid Cash 5.00 + Card 7.70
// (902, its lines carrying the sale screen's tender, cash), a cash refund
// 6.18 (903) and a cash pick-up 5.00 (904); each with its tender records.
void seedSplitDay(ReadingsFixture& f)
{
    f.line(901, 1, kCash, kCash, "5.59", "0", "0", 0, QTime(9, 0));
    f.tender(901, 1, kCash, kCash, "10.00", "4.41");
    f.line(902, 1, kCash, kCash, "3.20", "0", "0", 0, QTime(9, 10));
    f.line(902, 1, kCash, kCash, "9.50", "0", "0", 0, QTime(9, 11));
    f.tender(902, 1, kCash, kCash, "5.00");
    f.tender(902, 1, kCash, kCard, "7.70");
    f.line(903, 1, kPosReturn, kCash, "0", "6.18", "0", 0, QTime(9, 20));
    f.tender(903, 1, kPosReturn, kCash, "6.18");
    f.line(904, 1, kPickup, kCash, "0", "5.00", "0", 0, QTime(9, 30));
    f.tender(904, 1, kPickup, kCash, "5.00");
}

class TstReadings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void xReadLines_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("type");
        QTest::newRow("40 detailed") << int(ReadingForm::Slip40) << "Detailed";
        QTest::newRow("40 summary") << int(ReadingForm::Slip40) << "Summary";
        QTest::newRow("40 other type prints the summary") << int(ReadingForm::Slip40) << "summary";
        QTest::newRow("32 detailed") << int(ReadingForm::Slip32) << "Detailed";
        QTest::newRow("32 summary") << int(ReadingForm::Slip32) << "Summary";
        QTest::newRow("32 other type: transaction heading, summary body") << int(ReadingForm::Slip32) << "Other";
        QTest::newRow("fiscal detailed") << int(ReadingForm::Fiscal) << "Detailed";
        QTest::newRow("fiscal summary") << int(ReadingForm::Fiscal) << "Summary";
    }
    void xReadLines()
    {
        QFETCH(int, form);
        QFETCH(QString, type);
        ReadingsFixture f;
        seedXExample(f);
        f.line(10470, 1, kCash, kCash, "77.00", "0", "0", 0, QTime(9, 0), QDate(2026, 12, 2));  // the next day
        QCOMPARE(xLines(f, ReadingForm(form), xRequest(type)), xGolden(ReadingForm(form), type));
    }

    // A sale taken in two tenders counts each part under its own tender:
    // the X reading's tender lines are the Z validation's per-tender totals
    // of the same day, and the detailed reading shows the sale under each.
    void xReadSplitSaleUnderEachTender()
    {
        ReadingsFixture f;
        seedSplitDay(f);
        const QString cardName = f.db().scalar("SELECT TENDERNAME FROM TENDERS WHERE TENDERTYPE = ?", {kCard}).toString();
        QStringList fromZ;
        for (const TenderTakings& t : tillTakings(f.db(), TakingsRange{"1", 901, 904, std::nullopt}, false)) {
            const QString name = t.tenderId == kCash ? QStringLiteral("Cash") : cardName;
            fromZ << documents::slip::left(name.left(15) + ":", 17) + documents::slip::right(documents::slip::money(t.total), 23);
        }
        QCOMPARE(fromZ.size(), 2);
        QVERIFY2(fromZ.join('|').contains("Cash:" + sp(30) + "-0.59"), qPrintable(fromZ.join('|')));
        QVERIFY2(fromZ.join('|').contains("7.70"), qPrintable(fromZ.join('|')));

        const QStringList summary = xLines(f, ReadingForm::Slip40, xRequest("Summary"));
        const QStringList tenderLines = summary.filter(QRegularExpression("^(Cash|" + QRegularExpression::escape(cardName.left(15)) + "):"));
        QStringList sortedX = tenderLines, sortedZ = fromZ;
        sortedX.sort();
        sortedZ.sort();
        QCOMPARE(sortedX, sortedZ);
        QCOMPARE(summary.filter("Grand Total:"), QStringList{"Grand Total:" + sp(24) + "7.11"});

        const QStringList detailed = xLines(f, ReadingForm::Slip40, xRequest("Detailed"));
        // Card's group comes first (its tender id is the lower).
        static_assert(kCard < kCash);
        const QStringList splitLines{"09:11:00  902" + sp(23) + "7.70", "09:11:00  902" + sp(23) + "5.00"};
        QCOMPARE(detailed.filter(QRegularExpression("^09:1")), splitLines);
    }

    // Split sales read as if each document were written as one line per
    // tender record (the record's money, under its tender, at the
    // document's operator, type and time). Over 01/12/2026..03/12/2026 or
    // the first day alone: 901 of Cashier One, lines in cash, paid in cash
    // and by card, among cash sales of both operators; 902 Ben Phiri's only
    // sale on the first day, lines in cash on two days (on both sides of
    // the middle, where PostgreSQL reads the three days in two halves), paid
    // by card and in dollars at rate 2, so that his cash is made of its
    // lines alone; 903 whose line carries a tender the
    // reading does not know; 904 a till return refunded in cash and by
    // card; 905 a split sale of the day after, numbered among the others.
    void xReadSplitSaleReadsAsItsParts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("operatorText");
        QTest::newRow("detailed, one day") << "Detailed" << 1 << "ALL";
        QTest::newRow("summary, one day") << "Summary" << 1 << "ALL";
        QTest::newRow("detailed, three days") << "Detailed" << 3 << "ALL";
        QTest::newRow("summary, three days") << "Summary" << 3 << "ALL";
        QTest::newRow("detailed, three days, one operator") << "Detailed" << 3 << "BEN";
        QTest::newRow("summary, one day, one operator") << "Summary" << 1 << "CASHIER1";
    }
    void xReadSplitSaleReadsAsItsParts()
    {
        QFETCH(QString, type);
        QFETCH(int, days);
        QFETCH(QString, operatorText);
        ReadingsFixture f;
        const QDate first(2026, 12, 1);
        auto sale = [&](qint64 transNo, int userId, const QString& amount, const QTime& time) {
            f.line(transNo, userId, kCash, kCash, amount, "0", "0", 0, time);
            f.tender(transNo, userId, kCash, kCash, amount);
        };
        sale(900, 1, "6.00", QTime(9, 0));
        sale(906, 1, "2.00", QTime(11, 0));
        sale(907, 1, "1.25", QTime(12, 0));
        XReadRequest r = xRequest(type, operatorText);
        r.to = first.addDays(days - 1);
        const auto reading = [&] { return xLines(f, ReadingForm::Slip40, r); };

        // The documents as the sale screen writes them.
        f.line(901, 1, kCash, kCash, "3.20", "0", "0", 0, QTime(9, 10));
        f.line(901, 1, kCash, kCash, "9.50", "0", "0", 0, QTime(9, 11));
        f.tender(901, 1, kCash, kCash, "5.00");
        f.tender(901, 1, kCash, kCard, "7.70");
        f.line(902, 2, kCash, kCash, "4.00", "0", "0", 0, QTime(10, 0), first);
        f.line(902, 2, kCash, kCash, "1.00", "0", "0", 0, QTime(10, 0), first.addDays(1));
        f.tender(902, 2, kCash, kCard, "3.00");
        f.tender(902, 2, kCash, kDollar, "4.00", "0", "2");
        f.line(903, 1, kCash, 55, "8.00", "0", "0", 0, QTime(10, 30));
        f.tender(903, 1, kCash, kCash, "2.00");
        f.tender(903, 1, kCash, kCard, "6.00");
        f.line(904, 1, kPosReturn, kCash, "0", "5.00", "0", 0, QTime(10, 40));
        f.tender(904, 1, kPosReturn, kCash, "3.00");
        f.tender(904, 1, kPosReturn, kCard, "2.00");
        f.line(905, 1, kCash, kCash, "70.00", "0", "0", 0, QTime(9, 0), first.addDays(3));
        f.tender(905, 1, kCash, kCash, "50.00");
        f.tender(905, 1, kCash, kCard, "20.00");
        const QStringList split = reading();

        // The same documents, one line per tender part.
        f.db().execute("DELETE FROM TRANSACTIONS WHERE TRANSNO BETWEEN 901 AND 905");
        f.db().execute("DELETE FROM TRANSACTIONTOTALS WHERE TRANSNO BETWEEN 901 AND 905");
        f.line(901, 1, kCash, kCash, "5.00", "0", "0", 0, QTime(9, 11));
        f.line(901, 1, kCash, kCard, "7.70", "0", "0", 0, QTime(9, 11));
        f.line(902, 2, kCash, kCard, "3.00", "0", "0", 0, QTime(10, 0));
        f.line(902, 2, kCash, kDollar, "2.00", "0", "0", 0, QTime(10, 0));
        f.line(903, 1, kCash, kCash, "2.00", "0", "0", 0, QTime(10, 30));
        f.line(903, 1, kCash, kCard, "6.00", "0", "0", 0, QTime(10, 30));
        f.line(904, 1, kPosReturn, kCash, "0", "3.00", "0", 0, QTime(10, 40));
        f.line(904, 1, kPosReturn, kCard, "0", "2.00", "0", 0, QTime(10, 40));
        const QStringList parts = reading();

        QCOMPARE(split, parts);
        // (the parts are there: Ben Phiri's own reading has no cash line)
        if (operatorText == "BEN") {
            QVERIFY2(!split.join('|').contains("Cash:"), qPrintable(split.join('|')));
            QCOMPARE(split.filter("Operator Total:"), QStringList{"Operator Total:" + sp(21) + "5.00"});
        }
    }

    // At the central branch the lines a branch's file brought stand under
    // that branch's number and its own document numbers, and under the
    // operator who took the file in: they are that branch's drawer's. This
    // branch's reading is the same with them as without, in every read
    // (summed by the server, walked, in two halves), for every operator or
    // one. Branch 3's lines: 901 (a sale of Cashier One's number here) and
    // 902 (this branch's split sale's number) taken in by Cashier One, who
    // sells here too, a till refund 951 and a card sale 950 on the third day
    // taken in by Ben Phiri, who sold nothing here. The requests of the
    // split sales' test.
    void xReadLeavesABranchsSales_data() { xReadSplitSaleReadsAsItsParts_data(); }
    void xReadLeavesABranchsSales()
    {
        QFETCH(QString, type);
        QFETCH(int, days);
        QFETCH(QString, operatorText);
        ReadingsFixture f;
        const QDate first(2026, 12, 1);
        seedSplitDay(f);
        f.line(905, 1, kCash, kCash, "8.00", "0", "0", 0, QTime(11, 0), first.addDays(2));
        f.tender(905, 1, kCash, kCash, "8.00");
        XReadRequest r = xRequest(type, operatorText);
        r.to = first.addDays(days - 1);
        const QStringList own = xLines(f, ReadingForm::Slip40, r);
        if (operatorText != "BEN") QCOMPARE(own.filter("Grand Total:").size(), 1);

        f.line(901, 1, kCash, kCash, "40.00", "0", "0", 0, QTime(9, 5), first, 1, "3");
        f.line(902, 1, kCash, kCash, "12.00", "0", "0", 0, QTime(9, 6), first, 1, "3");
        f.line(902, 1, kCash, kCash, "3.00", "0", "0", 0, QTime(9, 6), first, 2, "3");
        f.line(951, 2, kPosReturn, kCash, "0", "4.00", "0", 0, QTime(9, 30), first, 1, "3");
        f.line(950, 2, kCard, kCard, "30.00", "0", "0", 0, QTime(10, 0), first.addDays(2), 1, "3");
        QCOMPARE(xLines(f, ReadingForm::Slip40, r), own);
        if (days > 1) QCOMPARE(xLinesInOneRead(f, ReadingForm::Slip40, r), own);
    }

    // A reading whose only document is a split sale paid in tenders the
    // reading does not know finds nothing, as one without documents.
    void xReadOnlySplitSaleOfUnknownTenders()
    {
        ReadingsFixture f;
        f.line(901, 1, kCash, kCash, "3.00");
        f.tender(901, 1, kCash, 55, "1.00");
        f.tender(901, 1, kCash, 56, "2.00");
        QCOMPARE(PrintXRead(f.db(), ReadingForm::Slip40, xRequest("Summary")), ReadingOutcome::NoRows);
        QCOMPARE(f.env.messages().texts(), QStringList{"No Transactions Were Found"});
        XReadRows rows(f.db(), xRequest("Detailed"));
        QVERIFY(rows.isEmpty());
        QCOMPARE(rows.count(), 0);
    }

    // A split sale another till commits while the reading reads its lines
    // (its number taken before that of a sale already in) is in none of the
    // reading: every statement of the reading reads the moment the first
    // began. The lines' read waits for the other till, which commits as
    // soon as the reading waits.
    void xReadSplitSaleCommittedMeanwhile_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("detailed") << "Detailed";
        QTest::newRow("summary") << "Summary";
    }
    void xReadSplitSaleCommittedMeanwhile()
    {
        if (!onPostgres()) QSKIP("SQLite's tills write one at a time and number their documents in that order");
        QFETCH(QString, type);
        ReadingsFixture f;
        seedSplitDay(f);
        f.line(906, 2, kCash, kCash, "2.00", "0", "0", 0, QTime(9, 40));
        f.tender(906, 2, kCash, kCash, "2.00");
        DbConnection& db = f.db();
        const QStringList golden = xLines(f, ReadingForm::Slip40, xRequest(type));
        db.execute("ALTER TABLE TRANSACTIONS RENAME TO TEST_TRANSACTIONS");
        db.execute("CREATE FUNCTION TEST_AFTER_TILL() RETURNS BOOLEAN AS $$ BEGIN PERFORM pg_advisory_xact_lock_shared(4343); "
                   "RETURN TRUE; END $$ LANGUAGE plpgsql");
        db.execute("CREATE VIEW TRANSACTIONS AS SELECT * FROM TEST_TRANSACTIONS WHERE TEST_AFTER_TILL()");
        const auto restore = qScopeGuard([&] {
            try {
                db.execute("DROP VIEW TRANSACTIONS");
                db.execute("ALTER TABLE TEST_TRANSACTIONS RENAME TO TRANSACTIONS");
                db.execute("DROP FUNCTION TEST_AFTER_TILL()");
            } catch (const AppError&) {
            }
        });
        std::atomic<int> stage{0};
        QString tillError;
        std::thread till([&] {
            try {
                auto c = f.env.openSecond();
                {
                    Transaction tx(*c);
                    c->exec("SELECT pg_advisory_xact_lock(4343)").finish();
                    const QString line = "INSERT INTO TEST_TRANSACTIONS (BRANCHNO, TRANTYPE, TENDER_TYPE, ACCOUNTID, LINETOTAL, ACC_PAYMENT, "
                                         "DISCOUNTAMOUNT, TILLNO, TRANSNO, TRANSLINENO, DOCNO, USERID, TIMETRANS, TTIME) "
                                         "VALUES ('1', ?, ?, 0, ?, 0, 0, 5, 905, ?, 905, 1, ?, ?)";
                    c->execute(line, {kCash, kCash, "4.00", 1, QDate(2026, 12, 1), QTime(9, 50)});
                    c->execute(line, {kCash, kCash, "6.00", 2, QDate(2026, 12, 1), QTime(9, 51)});
                    const QString record = "INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, "
                                           "USERID, DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID, TIMETRANS) VALUES (905, ?, ?, 0, 1, 1, '1', ?, 0, ?)";
                    c->execute(record, {kCash, "1.00", kCash, QDate(2026, 12, 1)});
                    c->execute(record, {kCard, "9.00", kCash, QDate(2026, 12, 1)});
                    stage = 1;
                    if (!waitForLockWaiters(*c, 1)) tillError = "the reading never waited";
                    tx.commit();
                }
                c->close();
            } catch (const AppError& e) {
                tillError = e.text();
            }
            stage = 2;
        });
        while (stage == 0) QThread::msleep(5);
        QStringList lines;
        try {
            lines = xLines(f, ReadingForm::Slip40, xRequest(type));
        } catch (...) {
            till.join();
            throw;
        }
        till.join();
        QVERIFY2(tillError.isEmpty(), qPrintable(tillError));
        QCOMPARE(lines, golden);
        // (the sale is in the next reading, by its parts)
        QVERIFY(xLines(f, ReadingForm::Slip40, xRequest(type)) != golden);
    }

    // Rows stored out of the reading's order (a later document on an
    // earlier day, the second operator first): operator, tender and
    // document order all the same, a document's time from its last line.
    void xReadOrdersRowsStoredOutOfOrder()
    {
        ReadingsFixture f;
        f.line(40, 2, kCash, kCash, "4.00", "0", "0", 0, QTime(9, 30), QDate(2026, 12, 1));
        f.line(30, 1, kCash, kCash, "3.00", "0", "0", 0, QTime(9, 0), QDate(2026, 12, 1));
        f.line(20, 1, kCard, kCard, "7.00", "0", "0", 0, QTime(10, 1), QDate(2026, 12, 2));
        f.line(20, 1, kCash, kCash, "1.00", "0", "0", 0, QTime(10, 0), QDate(2026, 12, 2));
        f.line(20, 1, kCash, kCash, "1.50", "0", "0", 0, QTime(10, 5), QDate(2026, 12, 2));
        XReadRequest r = xRequest("Detailed");
        r.to = QDate(2026, 12, 2);
        const QStringList lines = xLines(f, ReadingForm::Slip40, r);
        // The card part of document 20 is dropped at the change of tender.
        QCOMPARE(lines.filter(QRegularExpression("^(\\d\\d:|Operator|Cash|Credit)")),
                 (QStringList{"Operator: Cashier One", "Credit Card:                        7.00", "10:05:00  20                        2.50",
                              "09:00:00  30                        3.00", "Cash:                               5.50",
                              "Operator Total:                    12.50", "Operator: Ben Phiri", "09:30:00  40                        4.00",
                              "Cash:                               4.00", "Operator Total:                     4.00"}));
    }

    // Records stored out of order, two tenders of one name: the tenders in
    // name order, the records of the one name in document order (a new
    // tender line at each change of tender).
    void zReadOrdersRecordsStoredOutOfOrder()
    {
        ReadingsFixture f;
        f.tender(507, 1, kCard, kCard, "5.00");
        f.tender(506, 1, kLateCard, kLateCard, "10.00");
        f.tender(505, 1, kCard, kCard, "20.00");
        f.tender(504, 1, kCash, kCash, "1.00");
        f.tender(503, 1, kDollar, kDollar, "2.00");
        ZReadHooks hooks;
        hooks.fullName = namesOf(f.db()).fullName;
        LinesOutput out;
        ZReadRows rows(f.db(), zChoice());
        QCOMPARE(writeZRead(ReadingForm::Slip40, zChoice(), ZReadHeading{}, [&] { return rows.next(); }, hooks, out), qint64(5));
        QCOMPARE(out.lines.filter(QRegularExpression("^(Cash|Credit|US)")),
                 (QStringList{"Cash:                               1.00", "Credit Card:                       20.00",
                              "Credit Card:                       10.00", "Credit Card:                        5.00",
                              "US Dollar:                          2.00"}));
    }

    // The rules by which a row counts, one row each: the grand total line,
    // or none when the row counts nothing.
    void xReadCounting_data()
    {
        QTest::addColumn<int>("tranType");
        QTest::addColumn<QString>("lineTotal");
        QTest::addColumn<QString>("accPayment");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QVariant>("account");
        QTest::addColumn<bool>("pickupsReported");
        QTest::addColumn<QString>("grand");
        QTest::newRow("cash sale") << kCash << "100.00" << "5.00" << "2.50" << QVariant(0) << true << "102.50";
        QTest::newRow("sale on account") << kAccountSale << "100.00" << "0" << "0" << QVariant(12) << true << "";
        QTest::newRow("sale with an empty account") << kCash << "100.00" << "0" << "0" << QVariant() << true << "";
        QTest::newRow("pick-up not reported apart") << kPickup << "0" << "60.00" << "0" << QVariant(0) << false << "-60.00";
        QTest::newRow("pick-up reported apart") << kPickup << "0" << "60.00" << "0" << QVariant(0) << true << "";
        QTest::newRow("account payment") << kAccountPayment << "0" << "75.00" << "0" << QVariant(12) << true << "75.00";
        QTest::newRow("till return") << kPosReturn << "0" << "40.00" << "4.00" << QVariant(0) << true << "-36.00";
        QTest::newRow("account return") << 12 << "0" << "40.00" << "0" << QVariant(0) << true << "";
        QTest::newRow("empty amounts count as 0") << kCash << QString() << "5.00" << QString() << QVariant(0) << true << "5.00";
    }
    void xReadCounting()
    {
        QFETCH(int, tranType);
        QFETCH(QString, lineTotal);
        QFETCH(QString, accPayment);
        QFETCH(QString, discount);
        QFETCH(QVariant, account);
        QFETCH(bool, pickupsReported);
        QFETCH(QString, grand);
        ReadingsFixture f;
        f.line(900, 1, tranType, kCash, lineTotal, accPayment, discount, account);
        XReadRequest r = xRequest("Summary");
        r.pickupsReported = pickupsReported;
        const QStringList lines = xLines(f, ReadingForm::Slip40, r);
        const QString last = lines.last() == kRule ? lines.at(lines.size() - 2) : QString();
        if (grand.isEmpty()) QVERIFY2(!last.startsWith("Grand Total"), qPrintable(last));
        else QCOMPARE(last, "Grand Total: " + documents::slip::right(grand, 27));
    }

    // A document paid partly by card and partly in cash: the 40-column and
    // fiscal readings drop its card part from the transaction line, the
    // 32-column reading carries it over.
    void xReadDocumentAcrossTenders_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("line");
        QTest::newRow("40") << int(ReadingForm::Slip40) << "09:00:00  700" + sp(22) + "10.00";
        QTest::newRow("32") << int(ReadingForm::Slip32) << "09:00  700" + sp(17) + "30.00";
        QTest::newRow("fiscal") << int(ReadingForm::Fiscal) << "09:00:00  700" + sp(18) + "10.00";
    }
    void xReadDocumentAcrossTenders()
    {
        QFETCH(int, form);
        QFETCH(QString, line);
        ReadingsFixture f;
        f.line(700, 1, kCard, kCard, "20.00");
        f.line(700, 1, kCash, kCash, "10.00");
        const QStringList lines = xLines(f, ReadingForm(form), xRequest("Detailed"));
        const QStringList transactionLines = lines.filter(QRegularExpression("^09:00"));
        QCOMPARE(transactionLines, QStringList{line});
    }

    // The reading of the documents as read, summed by document where the
    // engine sums them, against the same rows walked one by one: the same
    // lines in every form and type, every row counted once.
    void xReadDocumentSumsAsRowsWalked_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("type");
        for (const auto& [name, form] : {std::pair{"40", ReadingForm::Slip40}, {"32", ReadingForm::Slip32}, {"fiscal", ReadingForm::Fiscal}})
            for (const char* type : {"Detailed", "Summary", "Other"})
                QTest::addRow("%s %s", name, type) << int(form) << QString(type);
    }
    void xReadDocumentSumsAsRowsWalked()
    {
        QFETCH(int, form);
        QFETCH(QString, type);
        ReadingsFixture f;
        seedXWalkCases(f);
        const XReadRequest r = xTwoDays(type);
        const QList<XReadRow> oneByOne = xRowsOneByOne(f, r);
        QCOMPARE(oneByOne.size(), 20);
        LinesOutput walked;
        qsizetype at = 0;
        auto next = [&]() -> std::optional<XReadRow> {
            if (at == oneByOne.size()) return std::nullopt;
            return oneByOne.at(at++);
        };
        QCOMPARE(writeXRead(ReadingForm(form), r, next, namesOf(f.db()), walked), qint64(oneByOne.size()));

        LinesOutput summed;
        const XReadHooks hooks = namesOf(f.db());
        XReadRows rows(f.db(), r);
        QCOMPARE(rows.count(), qint64(oneByOne.size()));
        QCOMPARE(writeXRead(ReadingForm(form), r, [&] { return rows.next(); }, hooks, summed), qint64(oneByOne.size()));
        QCOMPARE(summed.lines, walked.lines);
    }

    // A reading of several days reads its earlier and later days at once,
    // on a second session beside its connection (PostgreSQL), and joins
    // them: documents on both sides of the middle print as one read of all
    // the days prints them and as their rows walked one by one, for every
    // operator or one.
    void xReadHalvesJoinDocumentsOnTheEdge_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("operatorText");
        QTest::addColumn<int>("userId");  // 0: every operator
        QTest::newRow("40, every operator") << int(ReadingForm::Slip40) << "ALL" << 0;
        QTest::newRow("32, every operator") << int(ReadingForm::Slip32) << "all" << 0;
        QTest::newRow("40, one operator") << int(ReadingForm::Slip40) << "ben" << 2;
    }
    void xReadHalvesJoinDocumentsOnTheEdge()
    {
        QFETCH(int, form);
        QFETCH(QString, operatorText);
        QFETCH(int, userId);
        ReadingsFixture f;
        seedXSplitEdge(f);
        const XReadRequest r = xThreeDays(operatorText);
        QList<XReadRow> oneByOne = xRowsOneByOne(f, r);
        if (userId) oneByOne.removeIf([&](const XReadRow& row) { return row.userId != userId; });
        LinesOutput walked;
        qsizetype at = 0;
        auto next = [&]() -> std::optional<XReadRow> {
            if (at == oneByOne.size()) return std::nullopt;
            return oneByOne.at(at++);
        };
        writeXRead(ReadingForm(form), r, next, namesOf(f.db()), walked);

        const XReadHooks hooks = namesOf(f.db());
        LinesOutput halves;
        XReadRows rows(f.db(), r);
        QCOMPARE(rows.count(), qint64(oneByOne.size()));
        writeXRead(ReadingForm(form), r, [&] { return rows.next(); }, hooks, halves);
        if (onPostgres()) QCOMPARE(clientSessions(f.db()), 2);
        QCOMPARE(halves.lines, walked.lines);
        QCOMPARE(xLinesInOneRead(f, ReadingForm(form), r), walked.lines);
    }

    // Without its second session (refused, or lost since the reading
    // before) the reading reads all its days on its connection, saying
    // nothing: the same lines; the next reading has the session again.
    void xReadWithoutSecondSession_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("refused") << false;
        QTest::newRow("lost") << true;
    }
    void xReadWithoutSecondSession()
    {
        if (!onPostgres()) QSKIP("Only PostgreSQL reads on a second session");
        QFETCH(bool, lost);
        ReadingsFixture f;
        seedXSplitEdge(f);
        DbConnection& db = f.db();
        const QStringList golden = xLinesInOneRead(f, ReadingForm::Slip40, xThreeDays());
        NewSessions newSessions(db.settings().database);
        if (lost) {
            QCOMPARE(xLines(f, ReadingForm::Slip40, xThreeDays()), golden);
            QCOMPARE(clientSessions(db), 2);
            QVERIFY(db.scalar("SELECT bool_and(pg_terminate_backend(pid, 5000)) " + kSessionsSinceOurs + " AND pid <> pg_backend_pid()").toBool());
        } else {
            newSessions.allow(false);
        }
        QCOMPARE(xLines(f, ReadingForm::Slip40, xThreeDays()), golden);
        QCOMPARE(clientSessions(db), 1);
        newSessions.allow(true);
        QCOMPARE(xLines(f, ReadingForm::Slip40, xThreeDays()), golden);
        QCOMPARE(clientSessions(db), 2);
    }

    // Either session's statement failing fails the reading as a failed read
    // on the connection does: its error, both sessions' transactions ended
    // (the side's statement cancelled when the connection's half fails
    // first); the next reading reads again.
    void xReadSecondSessionFails_data()
    {
        QTest::addColumn<bool>("connectionFails");
        QTest::newRow("the side session's half fails") << false;
        QTest::newRow("the connection's half fails") << true;
    }
    void xReadSecondSessionFails()
    {
        if (!onPostgres()) QSKIP("Only PostgreSQL reads on a second session");
        QFETCH(bool, connectionFails);
        ReadingsFixture f;
        seedXSplitEdge(f);
        // (lines enough on the side's days for the side to be stopped in them)
        if (connectionFails)
            for (int i = 0; i < 300; ++i) f.line(900 + i, 1, kCash, kCash, "1.00", "0", "0", 0, QTime(10, 0), QDate(2026, 12, 2));
        DbConnection& db = f.db();
        const QStringList golden = xLinesInOneRead(f, ReadingForm::Slip40, xThreeDays());
        // The transaction types refuse to be read in a reading's transaction
        // by the one session (the connection's, or any other: the side's).
        db.execute("CREATE TABLE TEST_READER (PID INTEGER)");
        db.execute("INSERT INTO TEST_READER SELECT pg_backend_pid()");
        db.execute(QStringLiteral("CREATE FUNCTION TEST_ONLY_READER() RETURNS BOOLEAN AS $$ BEGIN "
                                  "IF EXISTS (SELECT 1 FROM TEST_READER WHERE PID = pg_backend_pid()) = %1 "
                                  "AND current_setting('transaction_isolation') = 'repeatable read' THEN RAISE EXCEPTION 'not the reader'; END IF; "
                                  "RETURN TRUE; END $$ LANGUAGE plpgsql")
                       .arg(connectionFails ? "TRUE" : "FALSE"));
        db.execute("ALTER TABLE TRANTYPE RENAME TO TEST_TRANTYPE");
        db.execute("CREATE VIEW TRANTYPE AS SELECT * FROM TEST_TRANTYPE WHERE TEST_ONLY_READER()");
        // Where the connection's half fails, the side session counts the
        // lines it reads in advisory locks of its own (they outlast its
        // transaction) and, past its first 150 (more than the server sends
        // in its first packet, which the connection waits for), takes a
        // fiftieth of a second for each: a side cancelled when the
        // connection fails stops soon after them rather than reading all of
        // its days' lines.
        const int sideDaysLines = 305;
        if (connectionFails) {
            db.execute("CREATE FUNCTION TEST_SLOW_SIDE() RETURNS BOOLEAN AS $$ DECLARE N INTEGER; BEGIN "
                       "IF NOT EXISTS (SELECT 1 FROM TEST_READER WHERE PID = pg_backend_pid()) "
                       "AND current_setting('transaction_isolation') = 'repeatable read' THEN "
                       "N := (SELECT COUNT(*)::INTEGER FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid() AND classid = 4242); "
                       "PERFORM pg_advisory_lock(4242, N); IF N >= 150 THEN PERFORM pg_sleep(0.02); END IF; END IF; "
                       "RETURN TRUE; END $$ LANGUAGE plpgsql");
            db.execute("ALTER TABLE TRANSACTIONS RENAME TO TEST_TRANSACTIONS");
            db.execute("CREATE VIEW TRANSACTIONS AS SELECT * FROM TEST_TRANSACTIONS WHERE TEST_SLOW_SIDE()");
        }
        bool restored = false;
        auto restore = [&] {
            if (std::exchange(restored, true)) return;
            if (connectionFails) {
                db.execute("DROP VIEW TRANSACTIONS");
                db.execute("ALTER TABLE TEST_TRANSACTIONS RENAME TO TRANSACTIONS");
                db.execute("DROP FUNCTION TEST_SLOW_SIDE()");
            }
            db.execute("DROP VIEW TRANTYPE");
            db.execute("ALTER TABLE TEST_TRANTYPE RENAME TO TRANTYPE");
            db.execute("DROP FUNCTION TEST_ONLY_READER()");
            db.execute("DROP TABLE TEST_READER");
        };
        const auto guard = qScopeGuard([&] {
            try {
                restore();
            } catch (const AppError&) {
            }
        });
        QString error;
        try {
            xLines(f, ReadingForm::Slip40, xThreeDays());
        } catch (const AppError& e) {
            error = e.text();
        }
        QVERIFY2(error.contains("not the reader"), qPrintable(error));
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(clientSessions(db, "idle"), 1);
        QCOMPARE(clientSessions(db, "idle in"), 0);
        if (connectionFails) {
            const int sideLines =
                db.scalar("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = 4242 AND pid <> pg_backend_pid()").toInt();
            QVERIFY2(sideLines >= 1 && sideLines < sideDaysLines - 50, qPrintable(QString::number(sideLines)));
        }
        restore();
        QCOMPARE(xLines(f, ReadingForm::Slip40, xThreeDays()), golden);
    }

    // The transaction lines of those documents: a document's time is its
    // last line's (the later of two lines of one number), whether that
    // line counts or not; a line of another day neither counts nor gives
    // the time; documents that count nothing or net to 0 print no line.
    // The 32-column reading carries a document's amount over a change of
    // tender and of operator alike.
    void xReadTransactionLinesOfDocumentSums_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("lines");
        auto lines40 = [](const QString& time, const QString& no, const QString& amount) {
            return time + ":00  " + no + sp(22 - int(amount.size()) + 8 - int(no.size())) + amount;
        };
        auto lines32 = [](const QString& time, const QString& no, const QString& amount) {
            return time + "  " + no + sp(18 - int(amount.size()) + 7 - int(no.size())) + amount;
        };
        for (const auto& [name, form, of] : {std::tuple{"40", ReadingForm::Slip40, +lines40}, {"32", ReadingForm::Slip32, +lines32}}) {
            const bool carried = form == ReadingForm::Slip32;
            QTest::newRow(name) << int(form)
                                << QStringList{of("09:00", "700", carried ? "30.00" : "10.00"),
                                               of("09:10", "710", "3.00"),
                                               of("09:25", "720", "5.00"),
                                               of("09:35", "730", "5.00"),
                                               of("09:50", "731", "3.00"),
                                               of("09:00", "740", "-60.00"),
                                               of("09:00", "745", "75.00"),
                                               of("11:00", "760", carried ? "21.00" : "11.00"),
                                               of("11:30", "770", "6.00")};
        }
    }
    void xReadTransactionLinesOfDocumentSums()
    {
        QFETCH(int, form);
        QFETCH(QStringList, lines);
        ReadingsFixture f;
        seedXWalkCases(f);
        const QStringList printed = xLines(f, ReadingForm(form), xTwoDays("Detailed"));
        QCOMPARE(printed.filter(QRegularExpression("^\\d\\d:")), lines);
        QCOMPARE(printed.filter("Operator: ").size(), 2);
        QCOMPARE(printed.at(printed.size() - 2), "Grand Total: " + sp(form == int(ReadingForm::Slip40) ? 22 : 14) + "88.00");
    }

    // The reading plans its read without compiling it, for the read alone:
    // the session's later statements, and those of a transaction the
    // reading runs in, plan as they did.
    void xReadKeepsSessionSettings()
    {
        if (!test::onPostgres()) QSKIP("Only PostgreSQL compiles plans");
        ReadingsFixture f;
        seedXExample(f);
        f.db().execute("SET jit = on");
        const auto reset = qScopeGuard([&] { f.db().execute("RESET jit"); });
        const QStringList golden = xGolden(ReadingForm::Slip40, "Detailed");
        QCOMPARE(xLines(f, ReadingForm::Slip40, xRequest("Detailed")), golden);
        QCOMPARE(f.db().scalar("SHOW jit").toString(), "on");
        Transaction tx(f.db());
        QCOMPARE(xLines(f, ReadingForm::Slip40, xRequest("Detailed")), golden);
        QCOMPARE(f.db().scalar("SHOW jit").toString(), "on");
        tx.commit();
    }

    // Another till in the middle of a save (holding the write lock on SQLite)
    // doesn't keep the reading from reading, nor waits for it.
    void xReadWhileAnotherTillWrites()
    {
        ReadingsFixture f;
        seedXExample(f);
        test::LockHolder other(f.env);
        QCOMPARE(xLines(f, ReadingForm::Slip40, xRequest("Detailed")), xGolden(ReadingForm::Slip40, "Detailed"));
        other.release();
    }

    // More rows than a 16-bit count holds, and a document number wider than
    // its field: all rows are read and the number prints whole.
    void xReadPastShortCountWithWideNumber()
    {
        ReadingsFixture f;
        const qint64 rowCount = 40000;
        qint64 handed = 0;
        auto next = [&]() -> std::optional<XReadRow> {
            if (handed == rowCount) return std::nullopt;
            const XReadRow r = cashSale(123456789 + handed / 2, QTime(9, 0), Money::fromWhole(1));
            ++handed;
            return r;
        };
        LinesOutput out;
        QCOMPARE(writeXRead(ReadingForm::Slip40, xRequest("Detailed"), next, namesOf(f.db()), out), rowCount);
        QCOMPARE(out.lines.at(11), "09:00:00  123456789" + sp(18) + "2.00");
        QCOMPARE(out.lines.filter(QRegularExpression("^09:00:00")).size(), int(rowCount / 2));
        QCOMPARE(out.lines.at(out.lines.size() - 2), "Grand Total: " + sp(18) + "40,000.00");
    }

    // A document's line field by field at both widths: no time of day
    // leaves its field blank, a negative number keeps its minus, and a
    // number or an amount wider than its field prints whole.
    void xReadTransactionLineFields_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<qint64>("transNo");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("line");
        const int w40 = int(ReadingForm::Slip40), w32 = int(ReadingForm::Slip32);
        QTest::newRow("40, no time") << w40 << qint64(501) << QTime() << "12.5" << sp(9) + " 501" + sp(5) + sp(17) + "12.50";
        QTest::newRow("32, no time") << w32 << qint64(501) << QTime() << "12.5" << sp(6) + " 501" + sp(4) + sp(13) + "12.50";
        QTest::newRow("40, negative number and amount")
            << w40 << qint64(-42) << QTime(7, 5, 9) << "-3.254" << "07:05:09 -42" + sp(6) + sp(17) + "-3.25";
        QTest::newRow("32, negative number and amount") << w32 << qint64(-42) << QTime(7, 5, 9) << "-3.255" << "07:05 -42" + sp(5) + sp(13) + "-3.26";
        QTest::newRow("40, number wider than its field")
            << w40 << qint64(1234567890123) << QTime(23, 59, 59) << "0.01" << "23:59:59  1234567890123" + sp(18) + "0.01";
        QTest::newRow("32, amount wider than its field")
            << w32 << qint64(7) << QTime(0, 0) << "1234567890123.45" << "00:00  7      1,234,567,890,123.45";
        QTest::newRow("40, five groups")
            << w40 << qint64(7) << QTime(0, 0) << "-9223372036854.765" << "00:00:00  7" + sp(8) + "-9,223,372,036,854.77";
    }
    void xReadTransactionLineFields()
    {
        QFETCH(int, form);
        QFETCH(qint64, transNo);
        QFETCH(QTime, time);
        QFETCH(QString, amount);
        QFETCH(QString, line);
        ReadingsFixture f;
        bool handed = false;
        auto next = [&]() -> std::optional<XReadRow> {
            if (std::exchange(handed, true)) return std::nullopt;
            return cashSale(transNo, time, *Money::parse(amount));
        };
        LinesOutput out;
        QCOMPARE(writeXRead(ReadingForm(form), xRequest("Detailed"), next, namesOf(f.db()), out), qint64(1));
        QCOMPARE(out.lines.at(10), kRule);
        QCOMPARE(out.lines.at(11), line);
        QCOMPARE(out.lines.at(12), kRule);
    }

    // A copy of a reading that cannot be written to its end (a full disk)
    // fails the printing instead of reporting it printed; the job is ended.
    void readingCopyThatCannotBeWrittenFails()
    {
        if (!QFileInfo::exists("/dev/full")) QSKIP("needs /dev/full");
        ReadingsFixture f;
        QString number;
        try {
            printReading({ReadingForm::Slip40, "/dev/full", {}, {}}, [](ReadingOutput& out) { out.text("Z-Read"); });
        } catch (const AppError& e) {
            number = e.number();
        }
        QCOMPARE(number, QString::number(AppError::DeviceIO));
        QCOMPARE(f.jobs(), QStringList{"Receipt"});
        QCOMPARE(f.printed(), QByteArray("Z-Read\r\n"));
    }

    // The printout as a whole: the job on the receipt printer, the
    // messages, the operator chosen by name, an operator with no user row.
    void xReadPrintout()
    {
        ReadingsFixture f;
        seedXExample(f);
        f.line(10480, 2, kCash, kCash, "5.00");
        f.line(10481, 9, kCash, kCash, "6.00");
        XReadRequest r = xRequest("Detailed", "cashier1");
        QCOMPARE(PrintXRead(f.db(), ReadingForm::Slip40, r), ReadingOutcome::Printed);
        QCOMPARE(f.printed(), crlf(onSlip(xGolden(ReadingForm::Slip40, "Detailed"), 40)));
        QCOMPARE(f.jobs(), QStringList{"Receipt"});
        QCOMPARE(f.env.messages().texts(), QStringList{"X Read Extracted Successfully"});
        f.env.messages().clear();

        // Every operator: the one without a user row prints without heading.
        QFile::remove(f.env.file("POS.prn"));
        QCOMPARE(PrintXRead(f.db(), ReadingForm::Slip32, xRequest("Summary")), ReadingOutcome::Printed);
        QCOMPARE(f.env.messages().texts(), (QStringList{"User ID: 9 Not found", "X Read Extracted successfully"}));
        QCOMPARE(f.env.messages().titles().first(), "X-Read Error");
        const QStringList printed = QString::fromLatin1(f.printed()).split("\r\n");
        QCOMPARE(printed.filter("Operator: ").size(), 2);
        const QString dashes(32, '-');
        QCOMPARE(printed.mid(printed.size() - 8), (QStringList{"Cash:" + sp(23) + "6.00", dashes, "Operator Total" + sp(14) + "6.00", dashes,
                                                               "", "Grand Total: " + sp(11) + "3,646.50", dashes, ""}));
    }

    void xReadNothingFound_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("operatorText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("40, no such user") << int(ReadingForm::Slip40) << "NOBODY" << "No Transactions Were Found" << "X Read Error";
        QTest::newRow("32, another day") << int(ReadingForm::Slip32) << "ALL" << "No Transactions were found" << "X read Error";
        QTest::newRow("fiscal, a user without rows") << int(ReadingForm::Fiscal) << "ben" << "No Transactions Were Found" << "X Read Error";
    }
    void xReadNothingFound()
    {
        QFETCH(int, form);
        QFETCH(QString, operatorText);
        QFETCH(QString, text);
        QFETCH(QString, title);
        ReadingsFixture f;
        f.line(10452, 1, kCash, kCash, "125.00", "0", "0", 0, QTime(8, 15), QDate(2026, 11, 30));
        if (operatorText != "ALL") f.line(10453, 1, kCash, kCash, "125.00");
        QCOMPARE(PrintXRead(f.db(), ReadingForm(form), xRequest("Detailed", operatorText)), ReadingOutcome::NoRows);
        QCOMPARE(f.env.messages().texts(), QStringList{text});
        QCOMPARE(f.env.messages().titles(), QStringList{title});
        QVERIFY(!QFile::exists(f.env.file("POS.prn")));
        QCOMPARE(fiscal::FiscalSimulator::shared().device(1).log, form == int(ReadingForm::Fiscal) ? dailyReportLog(true) : QStringList());
    }

    // On the fiscal printer: the printer's daily X report, then one
    // non-fiscal receipt; a failing call is
    // reported as a failure and the receipt is still closed.
    void xReadFiscal()
    {
        ReadingsFixture f;
        seedXExample(f);
        QCOMPARE(PrintXRead(f.db(), ReadingForm::Fiscal, xRequest("Detailed")), ReadingOutcome::Printed);
        auto& device = fiscal::FiscalSimulator::shared().device(1);
        QCOMPARE(device.log, dailyReportLog(true) + fiscalLog(xGolden(ReadingForm::Fiscal, "Detailed")));
        QCOMPARE(f.env.messages().texts(), QStringList{"X Read Extracted Successfully"});

        f.env.messages().clear();
        fiscal::FiscalSimulator::shared().reset();
        fiscal::FiscalSimulator::shared().failOn(1, "PrintText", fiscal::FiscalSimulator::NotOpen, 3);
        QCOMPARE(PrintXRead(f.db(), ReadingForm::Fiscal, xRequest("Summary")), ReadingOutcome::FiscalFailed);
        QCOMPARE(f.env.messages().texts().last(), "X Read not printed in full: the fiscal printer reported error 4");
        QVERIFY(!f.env.messages().texts().contains("X Read Extracted Successfully"));
        const auto& after = fiscal::FiscalSimulator::shared().device(1);
        QCOMPARE(after.receipt, fiscal::FiscalSimulator::Receipt::None);
        QVERIFY(!after.connected);
    }

    void zReadLines_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("addActual");
        QTest::newRow("40, counted values converted") << int(ReadingForm::Slip40) << false;
        QTest::newRow("32, actual values") << int(ReadingForm::Slip32) << true;
        QTest::newRow("fiscal, counted values converted") << int(ReadingForm::Fiscal) << false;
    }
    void zReadLines()
    {
        QFETCH(int, form);
        QFETCH(bool, addActual);
        ReadingsFixture f;
        seedZExample(f);
        ZReadHooks hooks;
        hooks.pickupsReported = false;
        hooks.fullName = namesOf(f.db()).fullName;
        hooks.tillFloat = [](int id) -> std::optional<Money> {
            if (id == 1) return Money::fromWhole(100);
            return std::nullopt;
        };
        const ZReadHeading heading{"MAIN STREET BRANCH", "12 Long Road", "Northend", "Sue Mwale"};
        LinesOutput out;
        ZReadRows rows(f.db(), zChoice(addActual));
        QCOMPARE(writeZRead(ReadingForm(form), zChoice(addActual), heading, [&] { return rows.next(); }, hooks, out), qint64(4));
        QCOMPARE(out.lines, zGolden(ReadingForm(form)));
    }

    // The slips' job and text file: body lines only in the file, each with
    // a further line end; the feed and cut closing both; the 32-column
    // drawer kick on the printer alone.
    void zReadSlipPrintout_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("file");
        QTest::newRow("40") << int(ReadingForm::Slip40) << "Zread.txt";
        QTest::newRow("32") << int(ReadingForm::Slip32) << "Zread32.txt";
    }
    void zReadSlipPrintout()
    {
        QFETCH(int, form);
        QFETCH(QString, file);
        ReadingsFixture f;
        seedZExample(f);
        f.db().execute("UPDATE SETUP SET REPORTCASHPICKUPS = 0");
        const int width = form == int(ReadingForm::Slip40) ? 40 : 32;
        QCOMPARE(PrintZRead(f.db(), ReadingForm(form), zChoice()), ReadingOutcome::Printed);
        QCOMPARE(f.jobs(), QStringList{"Receipt"});
        const QByteArray feedCut = QByteArray("\r\n\r\n\r\n\r\n\r\n") + kCut;
        QByteArray want = crlf(onSlip(zGolden(ReadingForm::Slip40), 40)) + feedCut;
        if (form == int(ReadingForm::Slip32)) {
            // Converted values on the narrow slip: the dollars count half.
            QStringList lines = onSlip(zGolden(ReadingForm::Slip32), 32);
            lines.replaceInStrings("Operator Total            261.75", "Operator Total            251.75");
            lines.replaceInStrings("Grand Total:              291.75", "Grand Total:              281.75");
            want = crlf(lines) + feedCut + kKick + "\r\n";
        }
        QCOMPARE(f.printed(), want);
        const QByteArray text = f.env.readFile(file);
        QVERIFY(!text.contains("Z-Read\r\n"));
        QVERIFY(text.startsWith(width == 40 ? "Till Float:                       100.00\r\n\r\nCash:" : "Till Float :              100.00\r\n\r\nCash:"));
        QVERIFY(text.endsWith(feedCut + "\r\n"));
        QVERIFY(!text.contains(kKick));
    }

    void zReadRefusals_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("40, nothing chosen") << int(ReadingForm::Slip40) << qint64(0) << QStringList{"Select The Z-Read To Print"};
        QTest::newRow("32, nothing chosen") << int(ReadingForm::Slip32) << qint64(0) << QStringList{"Select the Z-Read to print"};
        QTest::newRow("fiscal, nothing chosen") << int(ReadingForm::Fiscal) << qint64(0) << QStringList{"Select Z-Read to print"};
        QTest::newRow("40, no rows") << int(ReadingForm::Slip40) << qint64(800) << QStringList{"No Transactions were found"};
        QTest::newRow("32, no rows: silent") << int(ReadingForm::Slip32) << qint64(800) << QStringList{};
        QTest::newRow("fiscal, no rows") << int(ReadingForm::Fiscal) << qint64(800) << QStringList{"No Transactions were found"};
    }
    void zReadRefusals()
    {
        QFETCH(int, form);
        QFETCH(qint64, from);
        QFETCH(QStringList, texts);
        ReadingsFixture f;
        seedZExample(f);
        f.env.writeFile("Zread.txt", "earlier");
        f.env.writeFile("Zread32.txt", "earlier");
        const ReadingOutcome outcome = PrintZRead(f.db(), ReadingForm(form), ZReadChoice{1, from, 810, false});
        QCOMPARE(outcome, from ? ReadingOutcome::NoRows : ReadingOutcome::NothingChosen);
        QCOMPARE(f.env.messages().texts(), texts);
        QVERIFY(!QFile::exists(f.env.file("POS.prn")));
        QCOMPARE(f.env.readFile("Zread.txt"), QByteArray("earlier"));
        QCOMPARE(f.env.readFile("Zread32.txt"), QByteArray("earlier"));
        // The fiscal printer's daily Z report is printed all the same.
        QCOMPARE(fiscal::FiscalSimulator::shared().device(1).log, form == int(ReadingForm::Fiscal) ? dailyReportLog(false) : QStringList());
    }

    void zReadFiscal()
    {
        ReadingsFixture f;
        seedZExample(f);
        QCOMPARE(PrintZRead(f.db(), ReadingForm::Fiscal, zChoice()), ReadingOutcome::Printed);
        QCOMPARE(f.env.messages().texts(), QStringList{"Z-Read printed Successfully"});
        const QStringList log = fiscal::FiscalSimulator::shared().device(1).log;
        QCOMPARE(log, dailyReportLog(false) + fiscalLog(zGolden(ReadingForm::Fiscal)));

        f.env.messages().clear();
        fiscal::FiscalSimulator::shared().reset();
        fiscal::FiscalSimulator::shared().failOn(1, "CloseBon", fiscal::FiscalSimulator::NotConnected);
        QCOMPARE(PrintZRead(f.db(), ReadingForm::Fiscal, zChoice()), ReadingOutcome::FiscalFailed);
        QCOMPARE(f.env.messages().texts().last(), "Z-Read not printed in full: the fiscal printer reported error 2");
        QVERIFY(!fiscal::FiscalSimulator::shared().device(1).connected);
    }

    // An error part-way (a record whose rate is 0 while values are
    // converted) stops the printout with the standard box; the job is ended,
    // the file closed, the fiscal receipt closed and the printer free.
    void zReadErrorEndsWhatItStarted_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("40") << int(ReadingForm::Slip40);
        QTest::newRow("fiscal") << int(ReadingForm::Fiscal);
    }
    void zReadErrorEndsWhatItStarted()
    {
        QFETCH(int, form);
        ReadingsFixture f;
        seedZExample(f);
        f.tender(504, 2, kDollar, kDollar, "10.00", "0", "0");
        QCOMPARE(PrintZRead(f.db(), ReadingForm(form), zChoice()), ReadingOutcome::Failed);
        QCOMPARE(f.env.messages().texts().last(), "11 Division by zero");
        QCOMPARE(f.env.messages().titles().last(), "Application Error");
        const auto& device = fiscal::FiscalSimulator::shared().device(1);
        QCOMPARE(device.receipt, fiscal::FiscalSimulator::Receipt::None);
        QVERIFY(!device.connected);
        if (form == int(ReadingForm::Slip40)) {
            QCOMPARE(f.jobs(), QStringList{"Receipt"});
            QVERIFY(f.printed().contains("Operator: Ben Phiri"));
            // The file holds the lines up to the failing record, closed.
            QVERIFY(f.env.readFile("Zread.txt").endsWith("Cash:                              30.00\r\n\r\n"));
        } else {
            QVERIFY(device.log.contains("CloseBon()"));
        }
    }

    void countedValues_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("actual");
        QTest::addColumn<QString>("counted");
        QTest::newRow("a half cent to the even cent, down") << "0.25" << "2" << false << "0.12";
        QTest::newRow("a half cent to the even cent, up") << "0.75" << "2" << false << "0.38";
        QTest::newRow("negative") << "-0.75" << "2" << false << "-0.38";
        QTest::newRow("a third") << "10.00" << "3" << false << "3.33";
        QTest::newRow("actual values unconverted") << "100.00" << "2" << true << "100.00";
    }
    void countedValues()
    {
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(bool, actual);
        QFETCH(QString, counted);
        QCOMPARE(countedValue(*Money::parse(amount), *Rate::parse(rate), actual), *Money::parse(counted));
    }

    void countedValueOfRateZeroIsAnError()
    {
        try {
            countedValue(Money::fromWhole(5), Rate(), false);
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), "11");
        }
    }

    // A reading saved without an authorisation, or by a user since removed,
    // is listed all the same; the newest first.
    void zReadListKeepsEveryReading()
    {
        ReadingsFixture f;
        f.savedZRead(1, 100, 199, 1, 3);
        f.savedZRead(2, 200, 299, 1, 0);
        f.savedZRead(3, 300, 399, 9, 3, QDate(2026, 12, 2));
        f.savedZRead(4, 400, 499, 1, 3, QDate(2026, 12, 3));
        const QList<ZReadListEntry> list = zReadList(f.db(), QDate(2026, 12, 1), QDate(2026, 12, 2));
        QStringList got;
        for (const ZReadListEntry& e : list)
            got << QStringLiteral("%1:%2-%3:%4:%5:%6").arg(e.zreadId).arg(e.transFrom).arg(e.transTo).arg(e.userName, e.authorisedBy,
                                                                                                       e.transDate.toString("dd/MM/yyyy"));
        QCOMPARE(got, (QStringList{"3:300-399::Sue Mwale:02/12/2026", "2:200-299:Cashier One::01/12/2026",
                                   "1:100-199:Cashier One:Sue Mwale:01/12/2026"}));
    }
};

}  // namespace tst_readings

QM_TEST_GUILESS_MAIN(tst_readings::TstReadings)
#include "tst_readings.moc"
