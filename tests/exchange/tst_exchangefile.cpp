// The exchange file's text: file names, the value forms a line is written
// in, the line's bytes in the code page, and the rules by which a line's
// fields are read back (with what fails a record).
#include "core/apperror.h"
#include "exchange/exchangefile.h"
#include "testmain.h"

#include <QtTest>

namespace tst_exchangefile {

using namespace qm;
using namespace qm::exchange;

// Pins the text format of exchange lines in both directions, without a database. The writing tests
// turn values into field text and then into a finished line of bytes. The reading tests take a
// line's type from before its colon, then let a FieldReader consume the fields from left to right,
// so the order of calls on a reader matters. QtTest pairs each `_data` slot with the test of the
// same name and runs that test once per row.
class TstExchangeFile : public QObject {
    Q_OBJECT
private slots:
    // Each of the three numbers is padded with zeros to three digits, the last one after the dot:
    // 1, 5, 17 gives 001, 005 and .017.
    void fileNames()
    {
        QCOMPARE(exchangeFileName(QLatin1Char('R'), 1, 5, 17), QStringLiteral("R001005.017"));
        QCOMPARE(exchangeFileName(QLatin1Char('A'), 12, 0, 999), QStringLiteral("A012000.999"));
        QCOMPARE(exchangeFileName(QLatin1Char('R'), 3, 1, 0), QStringLiteral("R003001.000"));
    }

    // The written values are computed while the table is being built, so a value that throws
    // cannot be a row here; it needs a test of its own.
    void valueForms_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << plainNumber(42) << "42";
        QTest::newRow("negative whole") << plainNumber(qint64(-7)) << "-7";
        // A fraction loses the zero before its point, and a minus sign then stands directly before
        // the point.
        QTest::newRow("half") << plainNumber(0.5) << ".5";
        QTest::newRow("negative fraction") << plainNumber(-0.25) << "-.25";
        QTest::newRow("money as text") << plainNumber(QStringLiteral("0012.5000")) << "12.5";
        QTest::newRow("fraction as text") << plainNumber(QStringLiteral("0.0750")) << ".075";
        // Zero keeps one digit although fractions drop theirs, and it loses its sign.
        QTest::newRow("zero as text") << plainNumber(QStringLiteral("-0.000")) << "0";
        QTest::newRow("double") << plainNumber(1234567.891) << "1234567.891";
        // The sum is 0.30000000000000004 as a double; at fifteen significant digits the stray tail
        // rounds away and leaves .3.
        QTest::newRow("fifteen digits") << plainNumber(0.1 + 0.2) << ".3";
        // Large values are written out in full, never with an exponent.
        QTest::newRow("large double") << plainNumber(1e20) << "100000000000000000000";
        QTest::newRow("null number") << plainNumber(QVariant()) << "";
        QTest::newRow("text trimmed") << textField(QStringLiteral("  Main Street ")) << "Main Street";
        // A comma would start a new field and a line break would end the record. Each such
        // character becomes one blank and runs are not merged: comma plus space gives two blanks,
        // and so does CR LF.
        QTest::newRow("comma and breaks blanked") << textField(QStringLiteral("Smith, J\r\nPharmacy")) << "Smith  J  Pharmacy";
        // The NUL is appended as a QChar because a C string literal would end at it. The closing
        // full stop keeps the last blank from being trimmed away.
        QTest::newRow("other control characters blanked") << textField(QString::fromLatin1("Tab\tNul", 7) + QChar(0) + QStringLiteral("Esc\x1b."))
                                                          << "Tab Nul Esc .";
        QTest::newRow("null text") << textField(QVariant()) << "";
        QTest::newRow("day") << dayText(QDate(2026, 3, 5)) << "05-Mar-2026";
        // 23:59 stays on its own day: the time is cut off, not rounded.
        QTest::newRow("time dropped") << dayText(QDateTime(QDate(2026, 12, 31), QTime(23, 59))) << "31-Dec-2026";
        QTest::newRow("null day") << dayText(QVariant()) << "";
    }
    void valueForms()
    {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QCOMPARE(written, expected);
    }

    void textThatIsNoNumberFails() { QVERIFY_THROWS_EXCEPTION(AppError, plainNumber(QStringLiteral("12a"))); }

    // A one-digit type is followed by a blank after the colon, a two-digit type is not, so the
    // fields start at the fourth character in both cases.
    void lineBytes()
    {
        QCOMPARE(exchangeLine(0, {QStringLiteral("1"), QStringLiteral("Main")}, "windows-1252"), QByteArray("0: 1,Main\r\n"));
        QCOMPARE(exchangeLine(10, {QStringLiteral("5"), QStringLiteral("x")}, "windows-1252"), QByteArray("10:5,x\r\n"));
        // A single-byte code page: one byte per letter.
        QCOMPARE(exchangeLine(2, {QStringLiteral("7"), QStringLiteral("Caf\u00e9")}, "windows-1252"), QByteArray("2: 7,Caf\xe9\r\n"));
        QCOMPARE(decodeExchangeLine(QByteArray("2: 7,Caf\xe9"), "windows-1252"), QStringLiteral("2: 7,Caf\u00e9"));
    }

    void lineTypes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("type");  // -99: the line fails
        QTest::newRow("branch") << "0: 1,Main" << 0;
        QTest::newRow("price change, no blank") << "10:5,x" << 10;
        // 2.7 gives 2, not 3.
        QTest::newRow("rounded down") << "2.7: x" << 2;
        QTest::newRow("unknown, passed over") << "13: x" << 13;
        // -1 is a valid result, which is why the table marks failure with -99.
        QTest::newRow("negative") << "-1: x" << -1;
        QTest::newRow("no colon") << "abc" << -99;
        QTest::newRow("empty line") << "" << -99;
        QTest::newRow("no number") << "x: 1" << -99;
    }
    void lineTypes()
    {
        QFETCH(QString, line);
        QFETCH(int, type);
        if (type == -99) QVERIFY_THROWS_EXCEPTION(AppError, lineType(line));
        else QCOMPARE(lineType(line), type);
    }

    // Each call takes the text up to the next comma and trims it; rest() takes all that remains,
    // commas included.
    void fieldsTakenInTurn()
    {
        FieldReader r(QStringLiteral("0: 5 , Main Branch,,12 High St,Area,  City ,011 555, 1234 "));
        QCOMPARE(r.smallWholeNumber(), qint16(5));
        QCOMPARE(r.text(), QStringLiteral("Main Branch"));
        // The empty field between two commas still counts as a field, so the address after it is
        // not shifted.
        QCOMPARE(r.text(), QString());
        QCOMPARE(r.text(), QStringLiteral("12 High St"));
        QCOMPARE(r.text(), QStringLiteral("Area"));
        QCOMPARE(r.text(), QStringLiteral("City"));
        QCOMPARE(r.rest(), QStringLiteral("011 555, 1234"));

        // "Shelf A" has no comma after it, and text() needs one even for the last field.
        FieldReader short_(QStringLiteral("3: 4,Shelf A"));
        QCOMPARE(short_.wholeNumber(), 4);
        QVERIFY_THROWS_EXCEPTION(AppError, short_.text());  // no comma left

        // dayDate() can read the last field without a comma and drops the time. The two calls
        // before it only move the reader on.
        FieldReader dated(QStringLiteral("2: 9,Cosmetics,05-Mar-2026 10:15"));
        dated.wholeNumber();
        dated.text();
        QCOMPARE(dated.dayDate(), QDate(2026, 3, 5));
    }

    void readingRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");  // invalid: the field fails
        QTest::newRow("whole") << "whole" << "42" << QVariant(42);
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        QTest::newRow("whole half to even down") << "whole" << "2.5" << QVariant(2);
        QTest::newRow("whole half to even up") << "whole" << "3.5" << QVariant(4);
        QTest::newRow("whole negative") << "whole" << "-12" << QVariant(-12);
        QTest::newRow("whole empty") << "whole" << "" << QVariant();
        QTest::newRow("whole text") << "whole" << "abc" << QVariant();
        // One more than the largest 32-bit int, 2147483647.
        QTest::newRow("whole out of range") << "whole" << "2147483648" << QVariant();
        QTest::newRow("small") << "small" << "32767" << QVariant(32767);
        QTest::newRow("small out of range") << "small" << "32768" << QVariant();
        QTest::newRow("number") << "number" << ".5" << QVariant(0.5);
        QTest::newRow("number empty") << "number" << "" << QVariant();
        // Blanks inside the number are skipped and reading stops at the first letter: "12 3abc"
        // gives 123.
        QTest::newRow("leading") << "leading" << "12 3abc" << QVariant(123.0);
        QTest::newRow("leading none") << "leading" << "x1" << QVariant(0.0);
        QTest::newRow("date named month") << "date" << "05-Mar-2026" << QVariant(QDate(2026, 3, 5));
        QTest::newRow("date any case") << "date" << "5-MAR-2026" << QVariant(QDate(2026, 3, 5));
        // 5/3 is 5 March, not 3 May.
        QTest::newRow("date day first") << "date" << "5/3/2026" << QVariant(QDate(2026, 3, 5));
        QTest::newRow("date iso") << "date" << "2026-03-05" << QVariant(QDate(2026, 3, 5));
        // An impossible day fails instead of rolling over into March.
        QTest::newRow("date impossible") << "date" << "31-Feb-2026" << QVariant();
        QTest::newRow("date text") << "date" << "soon" << QVariant();
        QTest::newRow("date or null, good") << "dateOrNull" << "01-Jan-2027" << QVariant(QDate(2027, 1, 1));
        // The text "null" stands for an empty optional, since an invalid QVariant already means
        // that the read throws.
        QTest::newRow("date or null, bad") << "dateOrNull" << "x" << QVariant(QStringLiteral("null"));
        QTest::newRow("number or 0, bad") << "numberOrZero" << "x" << QVariant(0);
        QTest::newRow("number or 0, good") << "numberOrZero" << "1.25" << QVariant(1.25);
    }
    void readingRules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        // The field is followed by ",end" so that the last check can prove the read consumed
        // exactly one field, also where a bad field gave null or 0.
        FieldReader r(QStringLiteral("1: ") + field + QStringLiteral(",end"));
        const auto read = [&]() -> QVariant {
            if (rule == QLatin1String("whole")) return r.wholeNumber();
            if (rule == QLatin1String("small")) return int(r.smallWholeNumber());
            if (rule == QLatin1String("number")) return r.number();
            if (rule == QLatin1String("leading")) return r.leadingNumber();
            if (rule == QLatin1String("date")) return r.date();
            if (rule == QLatin1String("dateOrNull")) {
                const auto d = r.dateOrNull();
                return d ? QVariant(*d) : QVariant(QStringLiteral("null"));
            }
            return r.numberOrZero();
        };
        // After a failed read the reader's position is not checked.
        if (!expected.isValid()) {
            QVERIFY_THROWS_EXCEPTION(AppError, read());
            return;
        }
        const QVariant got = read();
        // The expected value's type picks the comparison; doubles go through QCOMPARE's fuzzy
        // comparison.
        if (expected.metaType().id() == QMetaType::Double) QCOMPARE(got.toDouble(), expected.toDouble());
        else if (expected.metaType().id() == QMetaType::Int) QCOMPARE(got.toInt(), expected.toInt());
        else QCOMPARE(got, expected);
        QCOMPARE(r.rest(), QStringLiteral("end"));
    }
};

}  // namespace tst_exchangefile

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included below.
QM_TEST_GUILESS_MAIN(tst_exchangefile::TstExchangeFile)
#include "tst_exchangefile.moc"
