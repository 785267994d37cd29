// Money arithmetic, display formats, typed-text conversions and the
// settings-file reader.
#include "core/apperror.h"
#include "core/figures.h"
#include "core/formats.h"
#include "core/keyvaluefile.h"
#include "core/markup.h"
#include "core/money.h"
#include "core/ownerfiles.h"
#include "core/valueconv.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

namespace tst_values {

using namespace qm;

// Exercises the value types and text helpers: limits of typed figures, decimal parsing,
// arithmetic, rounding and display, conversions of typed and stored values, markup escaping,
// key=value files and files kept to their owner. Most slots are fed by a _data slot whose rows sit
// at the edges of a range. Amounts are often given in units, a ten-thousandth for Money, so 12 is
// 120000. Failures arrive as AppError, and a row names the expected one by its number, such as 6
// for overflow. The class has no fields, so the slots do not depend on each other's order.
class TstValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One limit per kind of figure: a box's text at its kind's limit is
    // within, a step past it (either side of 0), a scan and a number the
    // money type cannot hold are beyond; text that is no number is left to
    // the box's own checks. The refusal names the box.
    void figureLimits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("beyond");
        // The kinds travel as int columns and are cast back in the test, which spares Figure a
        // metatype declaration.
        const int amount = int(Figure::Amount), quantity = int(Figure::Quantity), cost = int(Figure::Cost), count = int(Figure::Count);
        // The limit itself is allowed, and the grouping commas are read as part of the number.
        QTest::newRow("an amount at the limit") << amount << "999,999,999.99" << false;
        QTest::newRow("an amount a cent past it") << amount << "1000000000.00" << true;
        // The typed value is compared as it stands. Rounded to cents first, 999999999.991 would
        // become 999,999,999.99 and slip within the limit.
        QTest::newRow("an amount past it by a part of a cent") << amount << "999999999.991" << true;
        // The limit applies to the size of the number, so a large negative amount is beyond it as
        // well.
        QTest::newRow("a negative amount past it") << amount << "-1,000,000,000" << true;
        // Thirteen digits still fit the money type, so this row is settled by comparing with the
        // limit, not by an overflow.
        QTest::newRow("a scan as an amount") << amount << "2000000000268" << true;
        // These 52 digits are far past the 15 whole digits Money can hold. The overflow met while
        // reading them has to come back as "beyond" and not as an exception.
        QTest::newRow("four scans run together") << amount << "2000000000268200000000123420000000017846001234567890" << true;
        QTest::newRow("a quantity at the limit") << quantity << "9999999" << false;
        // One ten-thousandth over, the smallest step Money can express.
        QTest::newRow("a quantity past it") << quantity << "9999999.0001" << true;
        QTest::newRow("a scan as a quantity") << quantity << "2000000001784" << true;
        QTest::newRow("a cost at the limit") << cost << "9,999,999.9999" << false;
        QTest::newRow("a cost past it") << cost << "10000000" << true;
        QTest::newRow("a count at the limit") << count << "999999" << false;
        QTest::newRow("a count past it") << count << "1000000" << true;
        const int percent = int(Figure::Percent), markUp = int(Figure::MarkUp), rate = int(Figure::Rate), pack = int(Figure::PackSize),
                  docNo = int(Figure::DocumentNo);
        QTest::newRow("a percentage at the limit") << percent << "100" << false;
        QTest::newRow("a percentage past it") << percent << "100.01" << true;
        QTest::newRow("a negative percentage past it") << percent << "-100.5" << true;
        QTest::newRow("a scan as a percentage") << percent << "2000000000268" << true;
        QTest::newRow("a mark-up at the limit") << markUp << "999.99" << false;
        QTest::newRow("a mark-up past it") << markUp << "1,000" << true;
        QTest::newRow("a scan as a mark-up") << markUp << "2000000000268" << true;
        QTest::newRow("a rate at the limit") << rate << "100,000" << false;
        QTest::newRow("a rate past it") << rate << "100000.0001" << true;
        QTest::newRow("a scan as a rate") << rate << "6001234567890" << true;
        QTest::newRow("a pack size at the limit") << pack << "99999" << false;
        QTest::newRow("a pack size past it") << pack << "100000" << true;
        QTest::newRow("a document's number at the limit") << docNo << "999999999" << false;
        QTest::newRow("a document's number past it") << docNo << "1000000000" << true;
        QTest::newRow("a scan as a document's number") << docNo << "2000000000268" << true;
        // 32767 is the largest signed 16-bit number, so 32768 is the first that such a number
        // cannot hold.
        QTest::newRow("a type's number at the limit") << int(Figure::TypeNo) << "32767" << false;
        QTest::newRow("a type's number past it") << int(Figure::TypeNo) << "32768" << true;
        QTest::newRow("days at the limit") << int(Figure::Days) << "9999" << false;
        QTest::newRow("days past it") << int(Figure::Days) << "10000" << true;
        QTest::newRow("scans run together as days") << int(Figure::Days) << "20000000002686001234567890" << true;
        QTest::newRow("no number") << amount << "12x" << false;
        QTest::newRow("blank") << quantity << " " << false;
    }
    void figureLimits()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(bool, beyond);
        QCOMPARE(typedBeyondLimit(Figure(kind), typed), beyond);
    }
    // Checks the words of a refusal, the whole-number check of a box, and the guard around figures
    // that are calculated and not typed.
    void figureRefusalsAndWorkedOutFigures()
    {
        // The box name is given with a blank at its end and the sentence has a single blank there,
        // so the name is trimmed. Decimals appear just for kinds whose limit has them: 9,999,999
        // here, 999,999,999.99 for an amount.
        QCOMPARE(beyondLimitText(QStringLiteral("Qty -Loose "), Figure::Quantity), QStringLiteral("Qty -Loose must not be above 9,999,999"));
        QCOMPARE(beyondLimitText(QStringLiteral("Amount Out"), Figure::Amount), QStringLiteral("Amount Out must not be above 999,999,999.99"));
        QCOMPARE(beyondLimitText(QStringLiteral("Cost Price"), Figure::Cost), QStringLiteral("Cost Price must not be above 9,999,999.9999"));
        QCOMPARE(beyondLimitText(QStringLiteral("Count"), Figure::Count), QStringLiteral("Count must not be above 999,999"));
        QCOMPARE(beyondLimitText(QStringLiteral("Interest %"), Figure::Percent), QStringLiteral("Interest % must not be above 100"));
        QCOMPARE(beyondLimitText(QStringLiteral("Mark Up %"), Figure::MarkUp), QStringLiteral("Mark Up % must not be above 999.99"));
        QCOMPARE(beyondLimitText(QStringLiteral("Exchange Rate"), Figure::Rate), QStringLiteral("Exchange Rate must not be above 100,000"));
        QCOMPARE(beyondLimitText(QStringLiteral("Pack Size"), Figure::PackSize), QStringLiteral("Pack Size must not be above 99,999"));
        QCOMPARE(beyondLimitText(QStringLiteral("Trans No"), Figure::DocumentNo), QStringLiteral("Trans No must not be above 999,999,999"));
        QCOMPARE(beyondLimitText(QStringLiteral("Trans Type No"), Figure::TypeNo), QStringLiteral("Trans Type No must not be above 32,767"));
        QCOMPARE(beyondLimitText(QStringLiteral("Acc Period"), Figure::Days), QStringLiteral("Acc Period must not be above 9,999"));
        // A box of a whole number: no number, part of one or blank is none;
        // one beyond its kind's limit, however long, is beyond it.
        for (const auto& [typed, said] : std::initializer_list<std::pair<QString, std::optional<QString>>>{
                 {"30", std::nullopt},
                 {" -5 ", std::nullopt},
                 {"9999", std::nullopt},
                 {"x", QStringLiteral("Acc Period must be a whole number")},
                 {"30.5", QStringLiteral("Acc Period must be a whole number")},
                 {"1,000", QStringLiteral("Acc Period must be a whole number")},
                 {"", QStringLiteral("Acc Period must be a whole number")},
                 {"10000", QStringLiteral("Acc Period must not be above 9,999")},
                 {"99999999999999999999999", QStringLiteral("Acc Period must not be above 9,999")}})
            QCOMPARE(wholeNumberRefusal(QStringLiteral("Acc Period "), Figure::Days, typed), said);
        // The largest amount at the largest rate is held exactly.
        QVERIFY(workedOutWithin(Figure::Amount, [] { return figureLimit(Figure::Amount).mul(figureLimit(Figure::Rate)); }) == std::nullopt);
        // 999,999,999.99 times 100,000 is 99,999,999,999,000. In ten-thousandths the factors
        // multiply to about 10^22, past 64 bits, though the result fits once the scale is divided
        // out; the product therefore needs a wider number in between.
        QCOMPARE(figureLimit(Figure::Amount).mul(figureLimit(Figure::Rate)), *Money::parse("99999999999000"));
        // The largest quantity at the largest cost is held exactly (and is
        // beyond the amounts' limit, refused in words).
        const Money most = figureLimit(Figure::Quantity).mul(figureLimit(Figure::Cost));
        // 9,999,999 x 9,999,999.9999 is 99,999,990,000,000 less 999.9999, which gives this figure
        // to the last decimal with nothing rounded.
        QCOMPARE(most.toString(), QStringLiteral("99999989999000.0001"));
        // An empty result means the figure is beyond the limit; one within it comes back
        // unchanged, as the 5 on the next line does.
        QVERIFY(!workedOutWithin(Figure::Amount, [&] { return most; }));
        QCOMPARE(workedOutWithin(Figure::Amount, [] { return Money(5); }), std::optional<Money>(Money(5)));
        // Arithmetic past the money type's range is beyond too, never thrown.
        QVERIFY(!workedOutWithin(Figure::Amount, [] { return *Money::parse("900000000000000") * int64_t(100); }));
        // The figures are tried in the order given and the first one beyond its limit is named.
        // Qty -Full at 1 passes, so the text is about Qty -Loose.
        QCOMPARE(firstBeyondLimit({typedFigure(QStringLiteral("Qty -Full"), Figure::Quantity, QStringLiteral("1")),
                                   typedFigure(QStringLiteral("Qty -Loose"), Figure::Quantity, QStringLiteral("2000000001784"))}),
                 std::optional<QString>(QStringLiteral("Qty -Loose must not be above 9,999,999")));
        QCOMPARE(firstBeyondLimit({typedFigure(QStringLiteral("Qty -Full"), Figure::Quantity, QStringLiteral("1"))}), std::nullopt);
        // Another error is no figure's: it is thrown as ever.
        QVERIFY_THROWS_EXCEPTION(AppError, workedOutWithin(Figure::Amount, []() -> Money { throw AppError::divisionByZero(); }));
    }

    void parseMoney_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // Units are ten-thousandths, so 1,234.56 is 12345600.
        QTest::addColumn<qint64>("units");
        QTest::newRow("whole") << "12" << true << qint64(120000);
        QTest::newRow("grouped") << "1,234.56" << true << qint64(12345600);
        QTest::newRow("negative") << "-0.5" << true << qint64(-5000);
        QTest::newRow("leading point") << ".25" << true << qint64(2500);
        // 0.00005 lies halfway between 0 and 1 unit and goes to the even 0; 0.00015 in the next
        // row lies between 1 and 2 and goes to the even 2.
        QTest::newRow("half-even down") << "0.00005" << true << qint64(0);
        QTest::newRow("half-even up") << "0.00015" << true << qint64(2);
        // Blank text gives no value at all, which callers can tell apart from an amount of zero.
        QTest::newRow("blank") << "  " << false << qint64(0);
        QTest::newRow("letters") << "12A" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    }
    void parseMoney()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, units);
        const auto m = Money::parse(text);
        QCOMPARE(m.has_value(), ok);
        // Units are read just for rows that expect a value, as an empty optional has none to read.
        if (ok) QCOMPARE(m->units(), units);
    }

    // Money::parse at the edges of the range and of the text's length: a
    // number the type cannot hold is refused (Overflow) however many digits
    // or decimals follow, and long decimals round as a short text would.
    void parseEdgeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outcome");  // units, "6" (Overflow), "" (not a number)
        const QString zeros40(40, QLatin1Char('0'));
        // Together the 43 digits make a number past even 128 bits (about 1.7 x 10^38), so
        // gathering them into one integer and checking the range afterwards would come too late.
        QTest::newRow("22 digits and 21 decimals") << "1000000000000000000000.000000000000000000001" << "6";
        QTest::newRow("negative, 22 digits and 21 decimals") << "-1000000000000000000000.000000000000000000001" << "6";
        QTest::newRow("largest whole part, many decimals") << "922337203685477.5807" + zeros40 << "9223372036854775807";
        // In units this is a little over 9223372036854775807.5. It rounds up to one more than the
        // type holds, so the range has to be judged after rounding, not on the whole part.
        QTest::newRow("past the largest by a tie and a little more") << "922337203685477.58075" + zeros40 + "1" << "6";
        // The negative end reaches one unit further than the positive one, so the sign must be
        // known before the size is judged.
        QTest::newRow("lowest") << "-922337203685477.5808" << "-9223372036854775808";
        QTest::newRow("one below the lowest") << "-922337203685477.5809" << "6";
        // 10^15 is 10^19 in units, and the type ends near 9.22 x 10^18.
        QTest::newRow("16 digits") << "1000000000000000" << "6";
        // The count of digits alone decides nothing: 42 whole digits here still make 12.5, or
        // 125000 units.
        QTest::newRow("leading zeros") << zeros40 + "12.5" << "125000";
        QTest::newRow("40 trailing zeros") << "1." + zeros40 << "10000";
        QTest::newRow("tiny past 40 decimals") << "0." + zeros40 + "1" << "0";
        QTest::newRow("half, to even") << "0.00005" << "0";
        // The 1 after forty zeros makes this more than a half, so it rounds up to 1 where the
        // plain half above goes to 0. Digits cut off far out must still be noticed.
        QTest::newRow("half and a little more far out") << "0.00005" + zeros40 + "1" << "1";
        QTest::newRow("negative half and a little more") << "-0.00015" + zeros40 + "1" << "-2";
        QTest::newRow("just under half far out") << "0.0000499999999999999999999999999999999999" << "0";
        // Sixty nines would overflow, but the letter makes the text no number. The answer is an
        // empty value, so the text has to be read to its end before overflow is reported.
        QTest::newRow("letter after many digits") << QString(60, QLatin1Char('9')) + "x" << "";
    }
    void parseEdgeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, outcome);
        // A row may end in a value, no value or an error, and one text column stands for all
        // three. A row whose amount is exactly 6 units would be confused with Overflow, so do not
        // add one.
        try {
            const auto m = Money::parse(text);
            if (outcome.isEmpty()) {
                QVERIFY(!m);
            } else {
                QVERIFY2(m, "not read as an amount");
                QCOMPARE(QString::number(m->units()), outcome);
            }
        } catch (const AppError& e) {
            QCOMPARE(e.number(), outcome);
        }
    }

    // A binary number the type cannot hold is refused (Overflow) as a text
    // is, never wrapped round; within the range it rounds to the scale.
    void fromDoubleRefusesWhatItCannotHold_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("outcome");  // units, or "6" (Overflow)
        QTest::newRow("1e300") << 1e300 << "6";
        QTest::newRow("-1e300") << -1e300 << "6";
        // NaN compares false with both bounds, so checking for "too large" or "too small" would
        // let it through.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "6";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "6";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "6";
        // Doubles of this size lie 0.125 apart, so the number is held as ...477.625. Scaled by
        // 10,000 in double arithmetic it becomes exactly 2^63, the same double that INT64_MAX
        // converts to, so a bare "greater than" check would not stop it.
        QTest::newRow("just past the largest") << 922337203685477.6 << "6";
        QTest::newRow("-10^15") << -1e15 << "6";
        // -9 x 10^18 units still fit; -10^15 in the row above would need -10^19.
        QTest::newRow("-9 x 10^14") << -9e14 << "-9000000000000000000";
        QTest::newRow("10^14") << 1e14 << "1000000000000000000";
        // -12.34567 is -123456.7 units and rounds to -123457.
        QTest::newRow("rounded to four decimals") << -12.34567 << "-123457";
        QTest::newRow("tiny") << 1e-300 << "0";
    }
    void fromDoubleRefusesWhatItCannotHold()
    {
        QFETCH(double, value);
        QFETCH(QString, outcome);
        // Either the units or the error number lands here, so one comparison after the try covers
        // both endings.
        QString got;
        try {
            got = QString::number(Money::fromDouble(value).units());
        } catch (const AppError& e) {
            got = e.number();
        }
        QCOMPARE(got, outcome);
    }

    void arithmeticIsExact()
    {
        // 0.1 + 0.2 is 0.3 here, unlike in binary floating point.
        QCOMPARE((*Money::parse("0.1") + *Money::parse("0.2")), *Money::parse("0.3"));
        Money total;
        for (int i = 0; i < 1000; ++i) total += *Money::parse("0.01");
        // A thousand times 100 units is 100000 units, exactly 10; the same sum in binary floating
        // point drifts.
        QCOMPARE(total, Money(10));
        // 15% VAT portion of 115.00 with a rate of 15/115.
        const Money price = 115;
        // Multiplying comes first: 115 x 15 is 1725, and 1725 / 115 is 15. Dividing first would
        // round 15/115 to 0.1304 and give 14.996.
        QCOMPARE(price.mul(*Rate::parse("15")).div(Money(115)), Money(15));
        // The same 2.5 goes to 2 under half-even and to 3 under half away from zero two lines
        // down; 3.5 goes to the even 4.
        QCOMPARE((*Money::parse("2.5")).rounded(0, Rounding::HalfEven), Money(2));
        QCOMPARE((*Money::parse("3.5")).rounded(0, Rounding::HalfEven), Money(4));
        QCOMPARE((*Money::parse("2.5")).rounded(0, Rounding::HalfAwayFromZero), Money(3));
        QCOMPARE((*Money::parse("-2.5")).rounded(0, Rounding::HalfAwayFromZero), Money(-3));
        // 10.01 is 200.2 steps of 0.05; rounded up to 201 steps it is 10.05.
        QCOMPARE((*Money::parse("10.01")).roundedToStep(*Money::parse("0.05"), Rounding::Up), *Money::parse("10.05"));
        // Dividing by an amount and dividing by a plain integer are separate operators, and both
        // have to raise an AppError: an integer division by zero is undefined in C++.
        QVERIFY_THROWS_EXCEPTION(AppError, Money(1).div(Money(0)));
        QVERIFY_THROWS_EXCEPTION(AppError, Money(1) / 0);
    }

    // Amounts a user may type, at and past the limits of the money type: none
    // wraps round to another amount; too many decimals are refused, not rounded.
    void typedAmountLimits_data()
    {
        QTest::addColumn<QString>("text");
        // fmt::parseMoney is stricter than Money::parse: a fifth decimal that counts is error 5
        // here, where Money::parse would round it.
        QTest::addColumn<QString>("outcome");  // units, "6" (Overflow), "5" (too many decimals), "" (not a number)
        QTest::newRow("largest") << "922337203685477.5807" << "9223372036854775807";
        QTest::newRow("one past the largest") << "922337203685477.5808" << "6";
        QTest::newRow("lowest plus one") << "-922337203685477.5807" << "-9223372036854775807";
        QTest::newRow("26 nines") << QString(26, QLatin1Char('9')) << "6";
        QTest::newRow("40 nines") << QString(40, QLatin1Char('9')) << "6";
        QTest::newRow("grouped past the range") << "1,000,000,000,000,000" << "6";
        QTest::newRow("four decimals") << "1.2345" << "12345";
        // Zeros at the end add nothing to the value, so eight decimals are accepted when the last
        // four are zeros.
        QTest::newRow("trailing zeros") << "1.23450000" << "12345";
        QTest::newRow("five decimals") << "1.23456" << "5";
        // Rounding would turn this into 0, so what the user typed would vanish without a word; it
        // is refused instead.
        QTest::newRow("tiny fraction") << "0.00001" << "5";
        QTest::newRow("letters") << "1e5" << "";
        // The text has too many decimals and is too large as well; the overflow is the error
        // reported.
        QTest::newRow("past the range with 21 decimals") << "1000000000000000000000.000000000000000000001" << "6";
        // Decimals are looked at to the end of the text: a 1 in the 41st place is still one too
        // many.
        QTest::newRow("a tiny fraction 40 decimals out") << "1." + QString(40, QLatin1Char('0')) + "1" << "5";
    }
    void typedAmountLimits()
    {
        QFETCH(QString, text);
        QFETCH(QString, outcome);
        try {
            const auto m = fmt::parseMoney(text);
            if (outcome.isEmpty()) {
                QVERIFY(!m);
            } else {
                QVERIFY2(m, "not read as an amount");
                QCOMPARE(QString::number(m->units()), outcome);
            }
        } catch (const AppError& e) {
            QCOMPARE(e.number(), outcome);
        }
    }

    void markupEscaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("xml");
        QTest::addColumn<QString>("written");
        // Given as its four UTF-8 bytes; in a QString it is two 16-bit halves, which the escaper
        // must take together.
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, a surrogate pair
        QTest::newRow("html: markup") << "<a & \"b\">" << false << "&lt;a &amp; &quot;b&quot;&gt;";
        QTest::newRow("html: Latin-1 as is") << QString::fromUtf8("Café") << false << QString::fromUtf8("Café");
        // Latin-1 ends at U+00FF, so the euro sign, U+20AC, is written as its decimal number 8364.
        QTest::newRow("html: past Latin-1") << QString::fromUtf8("€") << false << "&#8364;";
        // The two halves join into one number, 0x1F600 or 128512. A reference for each half would
        // name no character.
        QTest::newRow("html: outside the basic plane, one reference") << face << false << "&#128512;";
        QTest::newRow("html: lone surrogate left out") << QString("a") + QChar(0xDC00) << false << "a";
        QTest::newRow("xml: markup") << "<'&\">" << true << "&lt;&apos;&amp;&quot;&gt;";
        // An XML reader turns a literal tab or line break inside an attribute into a blank;
        // written as references they survive.
        QTest::newRow("xml: tab and line breaks") << "a\tb\r\n" << true << "a&#9;b&#13;&#10;";
        // XML 1.0 cannot carry these controls even as references, so they are dropped. The text is
        // put together with + because a literal holding a zero character would end there.
        QTest::newRow("xml: other controls left out") << QString("a") + QChar(0) + QChar(1) + QChar(0x1F) + "b" << true << "ab";
        QTest::newRow("xml: non-characters left out") << QString("a") + QChar(0xFFFE) + QChar(0xFFFF) << true << "a";
        QTest::newRow("xml: outside the basic plane kept") << face << true << face;
        QTest::newRow("xml: lone surrogates left out") << QString("a") + QChar(0xD800) + "b" + QChar(0xDC00) << true << "ab";
    }
    void markupEscaping()
    {
        QFETCH(QString, text);
        QFETCH(bool, xml);
        QFETCH(QString, written);
        QCOMPARE(escapeMarkup(text, xml ? Markup::Xml : Markup::LatinHtml), written);
    }

    void arithmeticPastTheRangeThrows()
    {
        const Money top = Money::fromUnits(INT64_MAX);
        QVERIFY_THROWS_EXCEPTION(AppError, top + Money(1));
        // Negating the largest gives one unit above the lowest, which fits, so the throw comes
        // from the subtraction and not from the sign.
        QVERIFY_THROWS_EXCEPTION(AppError, (-top) - Money(1));
        QVERIFY_THROWS_EXCEPTION(AppError, top * 2);
        QVERIFY_THROWS_EXCEPTION(AppError, top.mul(Money(2)));
        // Going from four to ten decimals multiplies the units by a million, which the largest
        // amount cannot bear.
        QVERIFY_THROWS_EXCEPTION(AppError, top.convert<10>());
        // Too large for a 16-bit or 32-bit number, and still a number.
        QVERIFY(isNumeric(QString(26, QLatin1Char('9'))));
        // Being numeric is a question of form, so 26 nines pass isNumeric above; the range is
        // checked on conversion, and it fails there.
        QVERIFY_THROWS_EXCEPTION(AppError, toInt32(QString(26, QLatin1Char('9'))));
    }

    void fromDatabaseValues()
    {
        QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("19.9900"))), *Money::parse("19.99"));
        // A binary 19.99 is not exact, and rounding to four decimals brings it back to the same
        // amount as the text.
        QCOMPARE(Money::fromVariant(QVariant(19.99)), *Money::parse("19.99"));  // SQLite REAL
        QCOMPARE(Money::fromVariant(QVariant(qlonglong(7))), Money(7));
        // A null column reads as zero, not as an error.
        QCOMPARE(Money::fromVariant(QVariant()), Money());
        // Amounts go out as text with four decimals, so no binary rounding comes in on the way to
        // the database.
        QCOMPARE(Money(5).toVariant().toString(), QStringLiteral("5.0000"));
    }

    void displayFormats_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("cost");
        QTest::newRow("zero") << "0" << "0.00" << "0.0000";
        QTest::newRow("grouping") << "1234567.891" << "1,234,567.89" << "1,234,567.8910";
        // Display rounds halves away from zero; half-even, as Money::parse rounds, would show
        // 0.12.
        QTest::newRow("half away") << "0.125" << "0.13" << "0.1250";
        QTest::newRow("negative") << "-1000.005" << "-1,000.01" << "-1,000.0050";
        // Once rounded to 0.00 the amount loses its minus sign, while the cost format still has a
        // digit to show and keeps it.
        QTest::newRow("tiny negative") << "-0.001" << "0.00" << "-0.0010";
        // The sign must not count as a digit when the commas are placed, or six digits would come
        // out as "-,123,456.70".
        QTest::newRow("negative, whole groups") << "-123456.7" << "-123,456.70" << "-123,456.7000";
        // Rounding can add a digit, so the grouping has to follow it: 999.999 becomes 1,000.00 and
        // needs a comma.
        QTest::newRow("negative, rounds into a group") << "-999.999" << "-1,000.00" << "-999.9990";
    }
    void displayFormats()
    {
        QFETCH(QString, value);
        QFETCH(QString, money);
        QFETCH(QString, cost);
        const Money m = *Money::parse(value);
        QCOMPARE(fmt::money(m), money);
        QCOMPARE(fmt::cost(m), cost);
        // The shown text can be typed back in, commas included, and gives the amount rounded the
        // way the display rounds.
        QCOMPARE(*fmt::parseMoney(fmt::money(m)), m.rounded(2, Rounding::HalfAwayFromZero));
    }

    // The grouped form at every number of decimals and at the ends of its
    // range; the characters alone are the same as the string.
    void groupedForms_data()
    {
        // The test uses Decimal<6>, so 1000000 units are 1.
        QTest::addColumn<qint64>("units");  // millionths
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("three whole digits, no group") << qint64(999000000) << 2 << "999.00";
        QTest::newRow("four whole digits") << qint64(1000000000) << 2 << "1,000.00";
        QTest::newRow("rounds up into a group") << qint64(999999999) << 2 << "1,000.00";
        QTest::newRow("no decimals, no point") << qint64(123456789012) << 0 << "123,457";
        QTest::newRow("all six decimals") << qint64(1234567) << 6 << "1.234567";
        QTest::newRow("a millionth below zero") << qint64(-1) << 6 << "-0.000001";
        // -0.004999 rounds to zero and shows no sign; one unit further, in the next row, it is
        // exactly half a cent and becomes -0.01.
        QTest::newRow("below half a cent below zero: no sign") << qint64(-4999) << 2 << "0.00";
        QTest::newRow("half a cent below zero") << qint64(-5000) << 2 << "-0.01";
        QTest::newRow("a leading zero before the fraction") << qint64(100000) << 2 << "0.10";
        QTest::newRow("four decimals") << qint64(123456789) << 4 << "123.4568";
        QTest::newRow("largest") << qint64(INT64_MAX) << 2 << "9,223,372,036,854.78";
        // The smallest 64-bit number has no positive twin in 64 bits, so its sign cannot simply be
        // turned before the digits are written.
        QTest::newRow("smallest") << qint64(INT64_MIN) << 2 << "-9,223,372,036,854.78";
        QTest::newRow("largest, whole") << qint64(INT64_MAX) << 0 << "9,223,372,036,855";
        QTest::newRow("smallest, all decimals") << qint64(INT64_MIN) << 6 << "-9,223,372,036,854.775808";
        // Decimals outside 0 to 6 are brought back to the nearer end: 8 shows six, and -1 in the
        // next row shows none, so 2.5 becomes 3.
        QTest::newRow("more decimals than kept") << qint64(1) << 8 << "0.000001";
        QTest::newRow("fewer than none") << qint64(2500000) << -1 << "3";
    }
    void groupedForms()
    {
        QFETCH(qint64, units);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        const Decimal<6> v = Decimal<6>::fromUnits(units);
        QCOMPARE(fmt::grouped(v, decimals), text);
        // The view is copied into a QString within the same expression, while the temporary it was
        // taken from still exists.
        QCOMPARE(QString(fmt::groupedChars(v, decimals).view()), text);
    }

    // Division with each rounding where the remainder is near half a
    // divisor that fills 64 bits, at the ends of the range, and past it.
    void roundingAtTheEdgesOf64Bits_data()
    {
        QTest::addColumn<QString>("num");  // may be wider than 64 bits
        QTest::addColumn<qint64>("den");
        // The four results stand in the same order as the modes array in the test; change both
        // together.
        QTest::addColumn<QStringList>("results");  // down, up, half away, half even; "overflow": the error
        QTest::newRow("7 / 2") << "7" << qint64(2) << QStringList{"3", "4", "4", "4"};
        QTest::newRow("-7 / 2") << "-7" << qint64(2) << QStringList{"-3", "-4", "-4", "-4"};
        QTest::newRow("5 / 2") << "5" << qint64(2) << QStringList{"2", "3", "3", "2"};
        QTest::newRow("-5 / 2") << "-5" << qint64(2) << QStringList{"-2", "-3", "-3", "-2"};
        QTest::newRow("7 / -2") << "7" << qint64(-2) << QStringList{"-3", "-4", "-4", "-4"};
        // Down means toward zero and up means away from it, so -0.67 goes to 0 and -1, not to -1
        // and 0.
        QTest::newRow("-2 / 3") << "-2" << qint64(3) << QStringList{"0", "-1", "-1", "-1"};
        // The dividend is 2^62 and half the divisor is 2^62 - 0.5. Doubling the remainder to
        // compare it gives 2^63, which no longer fits a signed 64-bit number.
        QTest::newRow("just over half of the largest divisor")
            << "4611686018427387904" << qint64(INT64_MAX) << QStringList{"0", "1", "1", "1"};
        QTest::newRow("just under half of the largest divisor")
            << "-4611686018427387903" << qint64(INT64_MAX) << QStringList{"0", "-1", "0", "0"};
        // Exactly -0.5: half away gives -1 and half-even gives 0. Turning the divisor's sign gives
        // 2^63, so that step needs a wider type.
        QTest::newRow("half of the smallest divisor (past 64 bits once its sign is turned)")
            << "4611686018427387904" << qint64(INT64_MIN) << QStringList{"0", "-1", "-1", "0"};
        QTest::newRow("smallest / 1") << "-9223372036854775808" << qint64(1)
                                      << QStringList{"-9223372036854775808", "-9223372036854775808", "-9223372036854775808", "-9223372036854775808"};
        // The quotient is 2^63, one past the largest, and nothing is left over, so the rounding
        // mode makes no difference.
        QTest::newRow("smallest / -1") << "-9223372036854775808" << qint64(-1) << QStringList{"overflow", "overflow", "overflow", "overflow"};
        QTest::newRow("smallest / 10") << "-9223372036854775808" << qint64(10)
                                       << QStringList{"-922337203685477580", "-922337203685477581", "-922337203685477581", "-922337203685477581"};
        // The quotient is 9223372036854775807.5. Rounded down it is the largest value; the other
        // modes go one higher and overflow, half-even too because 7 is odd.
        QTest::newRow("wider than 64 bits, half left over")
            << "36893488147419103230" << qint64(4) << QStringList{"9223372036854775807", "overflow", "overflow", "overflow"};
        // The quotient is -9223372036854775808.25, so just the mode that rounds away from zero
        // leaves the range.
        QTest::newRow("wider than 64 bits, below zero")
            << "-36893488147419103233" << qint64(4)
            << QStringList{"-9223372036854775808", "overflow", "-9223372036854775808", "-9223372036854775808"};
        QTest::newRow("wider than 64 bits, back in range") << "92233720368547758070" << qint64(100)
                                                           << QStringList{"922337203685477580", "922337203685477581", "922337203685477581", "922337203685477581"};
    }
    void roundingAtTheEdgesOf64Bits()
    {
        QFETCH(QString, num);
        QFETCH(qint64, den);
        QFETCH(QStringList, results);
        // The dividends reach past 64 bits, so the text is gathered digit by digit into 128 bits.
        // The minus sign is no digit and is skipped in the loop, then applied afterwards.
        __int128 n = 0;
        for (const QChar c : num)
            if (c.isDigit()) n = n * 10 + c.digitValue();
        if (num.startsWith(QLatin1Char('-'))) n = -n;
        const Rounding modes[] = {Rounding::Down, Rounding::Up, Rounding::HalfAwayFromZero, Rounding::HalfEven};
        for (int k = 0; k < 4; ++k) {
            if (results.at(k) == QLatin1String("overflow")) {
                QVERIFY_THROWS_EXCEPTION(AppError, detail::divRound(n, den, modes[k]));
            } else {
                QCOMPARE(QString::number(detail::divRound(n, den, modes[k])), results.at(k));
            }
        }
    }

    void typedConversions_data()
    {
        QTest::addColumn<QString>("text");
        // The numbers 13 and 6 stand for errors in this column, so a row must not expect either as
        // its converted value.
        QTest::addColumn<QString>("int16");  // value, or "13"/"6" for the error
        QTest::addColumn<QString>("yesno");
        QTest::newRow("number") << "7" << "7" << "true";
        QTest::newRow("zero") << "0" << "0" << "false";
        QTest::newRow("blanks") << " 12 " << "12" << "true";
        // 2.5 rounds to the even 2 as a number; as a yes or no it is true because it is not zero.
        QTest::newRow("rounds half-even") << "2.5" << "2" << "true";
        // The words true and false are read in any letter case by toYesNo, while toInt16 refuses
        // them with error 13.
        QTest::newRow("word true") << "TRUE" << "13" << "true";
        QTest::newRow("word false") << "False" << "13" << "false";
        QTest::newRow("letters") << "12A" << "13" << "13";
        QTest::newRow("empty") << "" << "13" << "13";
        // 40000 is past 32767, so the 16-bit conversion overflows. The yes or no has no such limit
        // and just sees a number that is not zero.
        QTest::newRow("too big") << "40000" << "6" << "true";
    }
    void typedConversions()
    {
        QFETCH(QString, text);
        QFETCH(QString, int16);
        QFETCH(QString, yesno);
        // Brings either ending to a text: the converted value, or the number of the error thrown.
        auto run = [](auto f) -> QString {
            try {
                return f();
            } catch (const AppError& e) {
                return e.number();
            }
        };
        QCOMPARE(run([&] { return QString::number(toInt16(text)); }), int16);
        QCOMPARE(run([&] { return QString(toYesNo(text) ? "true" : "false"); }), yesno);
    }

    void yesNoColumns()
    {
        // A null column counts as no; a number counts as yes when it is not zero, whether it is
        // stored as 1, -1 or 2.
        QVERIFY(!yesNo(QVariant()));
        QVERIFY(!yesNo(QVariant(0)));
        QVERIFY(yesNo(QVariant(-1)));
        QVERIFY(yesNo(QVariant(2)));
        QVERIFY(yesNo(QVariant(QStringLiteral("1"))));
        // The text is judged by its value. QVariant's own toBool would call "0.0000" true, as it
        // knows just the empty text, "0" and "false" as false.
        QVERIFY(!yesNo(QVariant(QStringLiteral("0.0000"))));
    }

    void keyValueFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Test.ini");
        {
            // The inner block closes the file at its end, so the bytes are on disk before the
            // reader opens it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Tillno=3\r\nTILLNO =9\nname=a=b\nTillNo=4\r\n");
        }
        QList<QPair<QString, QString>> seen;
        readKeyValueFile(path, [&](const QString& k, const QString& v) { seen << qMakePair(k, v); });
        // A repeated key is not merged: the first and last lines both arrive as TILLNO, in file
        // order, and the callback decides which counts.
        QCOMPARE(seen.size(), 4);
        // Keys are handed over in upper case, while values stay as written.
        QCOMPARE(seen[0], qMakePair(QStringLiteral("TILLNO"), QStringLiteral("3")));
        QCOMPARE(seen[1].first, QStringLiteral("TILLNO "));  // blanks are part of the key
        // The line is split at its first "=", so a value may hold more of them.
        QCOMPARE(seen[2], qMakePair(QStringLiteral("NAME"), QStringLiteral("a=b")));

        // From the second line on (the main window's fiscal read).
        seen.clear();
        // The number after the callback is the first line to read, counted from 1.
        readKeyValueFile(path, [&](const QString& k, const QString& v) { seen << qMakePair(k, v); }, 2);
        QCOMPARE(seen.size(), 3);

        // A line without "=" stops the reading after the lines before it,
        // naming the file and the line; blank lines alone may be passed over.
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("A=1\r\n \r\nB=2\r\n# note\r\nC=3\r\n");
        }
        const QString shown = QDir::toNativeSeparators(path);
        for (const auto& [mode, read, error] :
             {std::tuple{LineWithoutEquals::Stop, 1, QStringLiteral("5 Invalid procedure call or argument (line 2 of %1 holds no \"=\")").arg(shown)},
              std::tuple{LineWithoutEquals::SkipBlank, 2, QStringLiteral("5 Invalid procedure call or argument (line 4 of %1 holds no \"=\")").arg(shown)},
              std::tuple{LineWithoutEquals::Skip, 3, QString()}}) {
            seen.clear();
            try {
                readKeyValueFile(path, [&](const QString& k, const QString& v) { seen << qMakePair(k, v); }, 1, mode);
                // Reached when nothing was thrown, which is right just for the entry whose error
                // is empty.
                QCOMPARE(QString(), error);
            } catch (const AppError& e) {
                QCOMPARE(e.text(), error);
            }
            // Pairs from before the bad line have already reached the callback and are not taken
            // back, so a caller that catches the error must expect part of the file.
            QCOMPARE(seen.size(), read);
        }

        try {
            readKeyValueFile(dir.filePath("Missing.ini"), [](const QString&, const QString&) {});
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QStringLiteral("53 File not found (%1)").arg(QDir::toNativeSeparators(dir.filePath("Missing.ini"))));
        }

        // Writing replaces the earlier content, keeps the letter case of the keys and the order
        // given, and writes an empty value as a bare "FISCALPORT=".
        writeKeyValueFile(path, {{"Tillno", "1"}, {"FISCALPORT", ""}});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Tillno=1\r\nFISCALPORT=\r\n"));
    }

    // A file copied in, or written over (replaced whole, truncated or added
    // to), ends up readable by the owner alone, whatever mode it had; the
    // copy never stands under its name readable by others, nor half-made.
    void filesWrittenAreTheOwnersAlone()
    {
        QTemporaryDir dir;
        const auto others = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // Makes the starting file with its loose mode. It stops with qFatal because QVERIFY
        // returns nothing, which does not suit a lambda that has to return the path.
        const auto worldReadable = [&](const QString& name, const QByteArray& bytes) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.setPermissions(others)) qFatal("cannot write %s", qPrintable(name));
            return f.fileName();
        };
        // Qt reports the current user's rights in flags of their own besides the owner's. They are
        // masked out so that just the owner, group and other bits are compared.
        const auto ownerOnly = [](const QString& path) {
            return (QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)) == kOwnerOnly;
        };
        const QString medium = worldReadable("medium.txt", "names and addresses");
        const QString copy = dir.filePath("copy.txt");
        QVERIFY(copyToOwner(medium, copy));
        QVERIFY(ownerOnly(copy));
        QCOMPARE(QFile(copy).size(), qint64(19));
        // A second copy fails and does not overwrite; the 19 bytes checked above belong to the
        // first one.
        QVERIFY(!copyToOwner(medium, copy));  // one there already: left as it is
        QVERIFY(!copyToOwner(dir.filePath("missing.txt"), dir.filePath("none.txt")));
        // A copy that fails for want of a source leaves no empty file under the target name.
        QVERIFY(!QFile::exists(dir.filePath("none.txt")));

        const QString slip = worldReadable("Receipt.txt", "the last slip");
        QSaveFile replaced(slip);
        QVERIFY(replaced.open(QIODevice::WriteOnly));
        // QSaveFile writes to a temporary file that takes the name on commit. Its mode is narrowed
        // before the first byte is written, so the text is not readable by others even for a
        // moment.
        QVERIFY(keepToOwner(replaced));
        replaced.write("the next slip");
        QVERIFY(replaced.commit());
        QVERIFY(ownerOnly(slip));

        const QString jobs = worldReadable("slips.prn", "earlier jobs");
        QFile added(jobs);
        QVERIFY(added.open(QIODevice::WriteOnly | QIODevice::Append));
        // Appending opens the file that is already there, with the wide mode it was given, so the
        // mode has to be changed on the open file.
        QVERIFY(keepToOwner(added));
        added.close();
        QVERIFY(ownerOnly(jobs));

        const QString settings = worldReadable("Database.ini", "PWD=x\r\n");
        // The settings writer narrows the mode by itself; its callers need no keepToOwner call.
        writeKeyValueFile(settings, {{"PWD", "y"}});
        QVERIFY(ownerOnly(settings));
    }
};

}  // namespace tst_values

QM_TEST_GUILESS_MAIN(tst_values::TstValues)
#include "tst_values.moc"
