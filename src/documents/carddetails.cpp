/*
 * Turns the raw request and answer texts of an electronic payment into the values of a card block.
 * cardDetailsOf looks up the terminal and then has ParseEftResponse fill the rest; that routine
 * finds a key with restFrom and cuts the value behind it with the cutter for that text shape. The
 * cutters report a malformed text by throwing, and the two public routines that can meet such an
 * error catch it themselves and show it.
 */
#include "documents/carddetails.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/money.h"
#include "core/valueconv.h"
#include "documents/sliptext.h"

namespace qm::documents {

namespace {

// The rest of the text from the first occurrence of the key, or nothing.
bool restFrom(const QString& text, const QString& key, QString& rest)
{
    const qsizetype at = text.indexOf(key, 0, Qt::CaseSensitive);
    if (at < 0) return false;
    // The key itself stays at the front of the rest, because the cutters look for their own "=" or
    // ":" after it.
    rest = text.mid(at);
    return true;
}

AppError badCut() { return AppError::invalidArgument(); }

// From after the first "=" up to the first "#" of the rest.
QString hashCut(const QString& rest)
{
    const qsizetype eq = rest.indexOf(QLatin1Char('='));
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    // An empty value is allowed: in "transactionId=#" the hash stands directly behind the equals
    // sign and the result is empty.
    if (eq < 0 || hash < 0 || hash < eq + 1) throw badCut();
    return rest.mid(eq + 1, hash - eq - 1);
}

// Two characters after the first ":" up to the next double quote.
QString quoteCut(const QString& rest)
{
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    // Skips the colon and the opening quote. In TransRef":"A17" the colon is at 9, the value
    // starts at 11 and the closing quote is at 14, which gives A17.
    const qsizetype start = colon + 2;
    const qsizetype close = rest.indexOf(QLatin1Char('"'), start);
    if (colon < 0 || close < 0) throw badCut();
    return rest.mid(start, close - start);
}

// The characters k+2 to s-2 (or s-1 for the longer form), counting from 1,
// where k is the first "=" and s the first blank of the rest.
QString blankCut(const QString& rest, bool keepLast)
{
    const qsizetype k = rest.indexOf(QLatin1Char('=')) + 1;
    const qsizetype s = rest.indexOf(QLatin1Char(' ')) + 1;
    if (k <= 0 || s <= 0) throw badCut();
    const qsizetype first = k + 2;
    // For "CardNumber='1234' " k is 11 and s is 18, so the characters 13 to 16 are taken and both
    // quotes are left out.
    const qsizetype last = keepLast ? s - 1 : s - 2;
    // A last position just before the first means an empty value; only a blank that comes earlier
    // than that is an error.
    if (last < first - 1) throw badCut();
    return rest.mid(first - 1, last - first + 1);
}

QString amountOf(const QString& cutText)
{
    const auto m = Money::parse(cutText.trimmed());
    if (!m || !isNumeric(cutText)) throw AppError::typeMismatch();
    // The text holds hundredths: "12345" becomes 123.45 before it is formatted.
    return slip::longMoney(*m / 100);
}

// Begins without the name's opening quote, but includes the quote that opens the value.
QString member(const char* name) { return QLatin1String(name) + QStringLiteral("\":\""); }

}  // namespace

QString GetEftTerminalID(DbConnection& db, int16_t tenderType)
{
    try {
        if (!db.tableExists(QStringLiteral("ELECTRONICFUNDS"))) return {};
        const auto row = db.firstRow(QStringLiteral("SELECT TERMINALID FROM ELECTRONICFUNDS WHERE TENDERTYPE = ?"), {tenderType});
        if (!row) return {};
        const QVariant v = row->value(0);
        // A tender without a row is normal and gives an empty text, but a row whose terminal is
        // null is reported as an error.
        if (v.isNull()) throw AppError::invalidUseOfNull();
        return v.toString();
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return {};
    }
}

void ParseEftResponse(const QString& request, const QString& response, QString& accountType, QString& cardNumber,
                      QString& merchant, QString& reference, QString& approvedAmount, QString& retrievalRef)
{
    try {
        QString rest;
        // The bank member is looked for after the terminal key, so it overwrites the value when
        // both are present. The request is read before the answer: an error here leaves the answer
        // values untouched.
        if (restFrom(request, QStringLiteral("transactionId="), rest)) reference = hashCut(rest);
        if (restFrom(request, member("TransRef"), rest)) reference = quoteCut(rest);
        if (restFrom(request, QStringLiteral("transactionAmount="), rest)) approvedAmount = amountOf(hashCut(rest));
        if (restFrom(request, member("saleAmount"), rest)) approvedAmount = amountOf(quoteCut(rest));

        accountType = restFrom(response, QStringLiteral("CardProductName="), rest) ? blankCut(rest, true) : QString();
        if (restFrom(response, member("Currency"), rest)) accountType = quoteCut(rest);
        cardNumber = restFrom(response, QStringLiteral("CardNumber="), rest) ? MaskCardNumber(blankCut(rest, false)) : QString();
        if (restFrom(response, member("pan"), rest)) cardNumber = MaskCardNumber(quoteCut(rest));
        merchant = restFrom(response, QStringLiteral("MerchantId="), rest) ? blankCut(rest, false) : QString();
        if (restFrom(response, member("ref"), rest)) merchant = quoteCut(rest);
        retrievalRef = restFrom(response, QStringLiteral("RetrievalRefNr="), rest) ? blankCut(rest, false) : QString();
        if (restFrom(response, member("rrn"), rest)) retrievalRef = quoteCut(rest);
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
}

QString MaskCardNumber(const QString& number)
{
    qsizetype digits = 0;
    for (QChar c : number)
        if (c.isDigit()) ++digits;
    if (digits <= 4) return number;
    QString out = number;
    // With seven digits in "12-34567" three are masked, giving "**-*4567". Masking the result
    // again changes nothing, since only four digits are left.
    qsizetype toMask = digits - 4;
    for (qsizetype i = 0; i < out.size() && toMask > 0; ++i) {
        if (out.at(i).isDigit()) {
            out[i] = QLatin1Char('*');
            --toMask;
        }
    }
    return out;
}

CardDetails cardDetailsOf(DbConnection& db, const EftTexts& eft)
{
    CardDetails card;
    if (eft.response.isEmpty()) return card;
    int16_t tender = 0;
    try {
        tender = toInt16(eft.tenderId);
    } catch (const AppError& e) {
        // After the message the block is still filled; the terminal is then looked up with tender
        // 0.
        showStandardError(e);
    }
    card.terminalId = GetEftTerminalID(db, tender);
    ParseEftResponse(eft.request, eft.response, card.accountType, card.cardNumber, card.merchant, card.reference,
                     card.approvedAmount, card.retrievalRef);
    return card;
}

}  // namespace qm::documents
