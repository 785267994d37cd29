/*
 * Exchanges payment requests and answers with a card terminal, a mobile-money service or a bank
 * interface through files in one folder. PaymentRequest drives the exchange: open clears what is
 * left over, request writes the file and starts the wait, tick polls until the state changes, and
 * close ends the attempt. In poll an answer approves the payment only when its request number, its
 * verdict and any amount it names agree with the request. Request numbers come from a counter in
 * the tender's ELECTRONICFUNDS row. A file that cannot be removed or opened for writing raises an
 * error.
 */
#include "sale/eftexchange.h"

#include "core/answerfile.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/keyvaluefile.h"
#include "core/workstation.h"
#include "core/formats.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace qm::pos::eft {

namespace {

// The names both sides of the exchange go by. Requests are written here; answer and error files
// are only read and removed.
const QString kCardRequest = QStringLiteral("EftRequest.xml");
const QString kCardAnswer = QStringLiteral("EFTResponse.xml");
const QString kCardError = QStringLiteral("EFTResponseError.xml");
const QString kMobileRequest = QStringLiteral("EcocashRequest.xml");
const QString kBankReadRequest = QStringLiteral("FbcRequestRead.json");
const QString kBankRequest = QStringLiteral("FbcRequest.json");
const QString kBankAnswer = QStringLiteral("FBCResponse.json");
const QString kBankError = QStringLiteral("FBCResponseError.json");

// The file of that name in the folder, whatever the letter case it was
// written with.
QString existing(const QString& name)
{
    const QDir dir(exchangeFolder());
    // The folder is listed instead of testing one path, because a case-sensitive file system would
    // miss a name written in other letters.
    const QStringList all = dir.entryList(QDir::Files);
    for (const QString& f : all)
        if (f.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return {};
}

void removeFile(const QString& name)
{
    // Loops because several files may differ only in letter case, and one left behind could be
    // read later as a fresh answer. A failed removal throws, which also keeps the loop from
    // running for ever.
    for (;;) {
        const QString path = existing(name);
        if (path.isEmpty()) return;
        if (!QFile::remove(path)) throw AppError::pathFileAccess();
    }
}

// Writes one line ended by CR LF, owner-only, replacing any earlier file.
void writeLine(const QString& name, const QString& line)
{
    // Truncating alone would not do: an earlier file in other letter case would stay beside the
    // new one.
    removeFile(name);
    QFile f(QDir(exchangeFolder()).filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw AppError::pathFileAccess();
    // Access is narrowed while the file is still empty, before any account data goes into it.
    keepToOwner(f);
    // Latin-1 holds one byte a character, so the text must already have been escaped by the
    // function that built the request.
    if (f.write(line.toLatin1() + "\r\n") < 0) throw AppError::pathFileAccess();
    f.close();
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Characters outside Latin-1 go as a numeric reference in XML and as \u in
// JSON, so the single-byte file keeps every character.
bool latin1(QChar c) { return c.unicode() < 0x100; }

}  // namespace

QString exchangeFolder() { return Workstation::eftExchangeFolder(); }

QString exchangePath(const QString& fileName) { return QDir(exchangeFolder()).filePath(fileName); }

QString companionProgram() { return Workstation::eftCompanion(); }

std::optional<FundsRow> fundsRow(DbConnection& db, int tenderType)
{
    // The columns are read by position below, so this list and the numbered reads must change
    // together.
    const auto r = db.firstRow(QStringLiteral("SELECT TENDERTYPE, REQUESTMEDTHODID, TERMINALID, MERCHANTNO, MERCHANTCODE, MERCHANTPIN, "
                                              "CURRENCYNAME, CHANNELNAME, CLIENTCORELATION, USERNAME, PASSWORD FROM ELECTRONICFUNDS "
                                              "WHERE TENDERTYPE = ?"),
                               {tenderType});
    if (!r) return std::nullopt;
    FundsRow f;
    f.tenderType = r->value(0).toInt();
    f.method = r->value(1).toInt();
    f.terminalId = text(r->value(2));
    f.merchantNo = text(r->value(3));
    f.merchantCode = text(r->value(4));
    f.merchantPin = text(r->value(5));
    f.currencyName = text(r->value(6));
    f.channelName = text(r->value(7));
    f.corelation = text(r->value(8));
    f.userName = text(r->value(9));
    f.password = text(r->value(10));
    return f;
}

// True when the tender has an ELECTRONICFUNDS row. A merchant number that reads as a number marks
// it as mobile money. The flag is only ever set to true here, so the caller must hand it in as
// false.
bool isElectronicTender(DbConnection& db, int tenderType, bool& mobile)
{
    const auto r = db.firstRow(QStringLiteral("SELECT MERCHANTNO FROM ELECTRONICFUNDS WHERE TENDERTYPE = ?"), {tenderType});
    if (!r) return false;
    bool number = false;
    r->value(0).toString().trimmed().toDouble(&number);
    if (number && !r->value(0).isNull()) mobile = true;
    return true;
}

// Card and bank requests carry cents, the mobile-money request whole units: 12.34 goes as the
// figure 1234 here and as 12.34 from unitsText. requestAmount undoes the difference.
QString centsText(Money amount) { return fmt::plain(amount * 100); }
QString unitsText(Money amount) { return fmt::plain(amount); }

// Works one character at a time, so the ampersand of a reference just written is not escaped
// again. An e with an acute accent stays a single byte, while the euro sign becomes the reference
// numbered 8364.
QString xmlEscaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default:
            if (c.unicode() < 0x20 || !latin1(c)) out += QStringLiteral("&#%1;").arg(c.unicode());
            else out += c;
        }
    }
    return out;
}

QString jsonEscaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20 || !latin1(c)) out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else out += c;
        }
    }
    return out;
}

// Escapes a value for the card request line, where # parts the fields and = parts name from value.
// The per cent sign is escaped too, since it starts an escape: A#B becomes A%23B. The euro sign
// goes as its UTF-8 bytes, %E2%82%AC.
QString lineEscaped(const QString& value)
{
    QString out;
    for (QChar c : value) {
        if (c == QLatin1Char('%') || c == QLatin1Char('#') || c == QLatin1Char('=') || c.unicode() < 0x20 || !latin1(c)) {
            for (char b : QString(c).toUtf8()) out += QStringLiteral("%%1").arg(int(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// Drops spaces and then accepts the digits 0 to 9 alone: "07 12" gives 0712, while a plus sign, a
// dash or an empty box gives nothing. Comparing against the plain digits also refuses those of
// other scripts.
std::optional<QString> phoneDigits(const QString& typed)
{
    QString digits = typed;
    digits.remove(QLatin1Char(' '));
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return digits;
}

// One line of name=value fields parted by #. The terminal and currency are escaped because they
// come from outside; the number and the amount are made here. requestNumber and requestAmount find
// their fields by the names used here.
QString cardRequestLine(const QString& terminalId, qint64 number, Money amount, const QString& currencyCode)
{
    return QStringLiteral("choice=3#terminalId=") + lineEscaped(terminalId) + QStringLiteral("#transactionId=") + QString::number(number)
           + QStringLiteral("#transactionAmount=") + centsText(amount) + QStringLiteral("#init=0#CurrencyCode=")
           + lineEscaped(currencyCode);
}

QString mobileRequest(const FundsRow& r, const QString& phone, qint64 number, Money amount)
{
    const auto el = [](const char* tag, const QString& v) {
        const QString t = QString::fromLatin1(tag);
        return QLatin1Char('<') + t + QLatin1Char('>') + xmlEscaped(v) + QStringLiteral("</") + t + QLatin1Char('>');
    };
    // The element names do not follow the field names: MerchantNo carries merchantCode, and
    // MerchantCellNo carries merchantNo.
    return QStringLiteral("<PaymentRequest>") + el("EndUser", phone) + el("SaleAmount", unitsText(amount)) + el("Currency", r.currencyName)
           + el("MerchantNo", r.merchantCode) + el("MerchantPswd", r.merchantPin) + el("MerchantCellNo", r.merchantNo)
           + el("Channel", r.channelName) + el("Corelation", r.corelation) + el("TransRef", QString::number(number))
           + el("EcoUser", r.userName) + el("EcoPswd", r.password) + QStringLiteral("</PaymentRequest>");
}

// Builds a flat JSON object in a fixed order, every value a string. The tender row's fields serve
// other purposes here: tenderType is filled from merchantCode and currency from merchantNo.
// Without the reference the TransRef pair is left out altogether.
QString bankRequest(const FundsRow& r, qint64 number, Money amount, bool withTransRef)
{
    QList<QPair<QString, QString>> pairs{{QStringLiteral("saleAmount"), centsText(amount)}};
    if (withTransRef) pairs << QPair<QString, QString>{QStringLiteral("TransRef"), QString::number(number)};
    pairs << QPair<QString, QString>{QStringLiteral("cashBack"), QStringLiteral("0")}
          << QPair<QString, QString>{QStringLiteral("posUser"), r.userName}
          << QPair<QString, QString>{QStringLiteral("tenderType"), r.merchantCode}
          << QPair<QString, QString>{QStringLiteral("currency"), r.merchantNo};
    QStringList parts;
    for (const auto& [k, v] : pairs) parts << QLatin1Char('"') + k + QStringLiteral("\":\"") + jsonEscaped(v) + QLatin1Char('"');
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Writes the request file for a tender's method and returns what poll needs to recognise the
// answer. The counter update and the file write stand in one transaction, so a write that throws
// gives the number back. A tender without a row raises error 3021; one with an unknown method
// returns Method::None before the counter has moved.
Request writeRequest(DbConnection& db, int tenderType, Money amount, const QString& currencyCode, const QString& phone,
                     const QString& terminalId)
{
    // Earlier answers go before the new request is written, so that an old answer is not picked up
    // in its place.
    deleteEftFiles();
    Transaction tx(db);
    const auto row = fundsRow(db, tenderType);
    if (!row) throw AppError(3021, QStringLiteral("No current record"));
    Request req;
    req.amount = amount;
    req.method = Method(row->method);
    if (req.method != Method::CardTerminal && req.method != Method::MobileMoney && req.method != Method::BankInterface) {
        req.method = Method::None;
        return req;
    }
    // The request number: one update moves the counter on and keeps the row
    // locked until the request is written, so two tills never share one.
    db.execute(QStringLiteral("UPDATE ELECTRONICFUNDS SET NEXTETRANSNO = COALESCE(NEXTETRANSNO, 0) + 1 WHERE TENDERTYPE = ?"), {tenderType});
    // The counter holds the next number, and the update has already moved it on, so one is taken
    // off: a counter at 57 is stored as 58 and this request is number 57.
    req.number = db.scalar(QStringLiteral("SELECT NEXTETRANSNO FROM ELECTRONICFUNDS WHERE TENDERTYPE = ?"), {tenderType}).toLongLong() - 1;
    switch (req.method) {
    case Method::CardTerminal:
        // The terminal of this workstation (Tillno.ini), not the tender's.
        req.text = cardRequestLine(terminalId, req.number, amount, currencyCode);
        writeLine(kCardRequest, req.text);
        break;
    case Method::MobileMoney:
        // The text is not copied into the Request here, because it contains the merchant's PIN and
        // password.
        writeLine(kMobileRequest, mobileRequest(*row, phone, req.number, amount));
        break;
    case Method::BankInterface:
        req.text = bankRequest(*row, req.number, amount, true);
        // Two files for the bank: this one carries the TransRef and is what readEftRequest reads
        // back to learn the number; the other goes without it.
        writeLine(kBankReadRequest, req.text);
        writeLine(kBankRequest, bankRequest(*row, req.number, amount, false));
        break;
    case Method::None: break;
    }
    // Committing last keeps the counter row locked until the files are written.
    tx.commit();
    return req;
}

// Finds the number in any of the three request forms; the first match counts. 0 means that none
// was found, and readEftResponse never approves on 0.
qint64 requestNumber(const QString& request)
{
    static const QRegularExpression re(
        QStringLiteral(R"((?:transactionId=|"TransRef":"|<TransRef>)(\d+))"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(request);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

Money requestAmount(const QString& request)
{
    static const QRegularExpression cents(QStringLiteral(R"((?:transactionAmount=|"saleAmount":")([0-9.]+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression units(QStringLiteral(R"(<SaleAmount>([0-9.]+)<)"), QRegularExpression::CaseInsensitiveOption);
    // Card and bank amounts are tried first and divided back from cents, so transactionAmount=1234
    // gives 12.34. The mobile-money amount is taken as it stands. Text that cannot be parsed, or
    // no amount at all, gives zero.
    if (const auto m = cents.match(request); m.hasMatch()) return Money::parse(m.captured(1)).value_or(Money()) / 100;
    if (const auto m = units.match(request); m.hasMatch()) return Money::parse(m.captured(1)).value_or(Money());
    return Money();
}

// True when the answer names at least one request number and every one it names is the given one.
// For request 57, an answer naming 57 twice belongs to it; one naming 57 and 58, or none, does
// not. The digits are compared as a number, so 0057 counts as 57.
bool answerBelongsTo(const QString& answer, qint64 number)
{
    // Card answers carry TransactionId='n' (or ="n", =n); bank answers
    // "TransRef":"n" (or a bare number).
    static const QRegularExpression re(QStringLiteral(R"((?:TransactionId\s*=\s*['"]?|"TransRef"\s*:\s*"?)(\d+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto it = re.globalMatch(answer);
    bool any = false;
    while (it.hasNext()) {
        any = true;
        if (it.next().captured(1).toLongLong() != number) return false;
    }
    return any;
}

namespace {

// The named values of an answer: Key='value', Key="value" or Key=value in a
// card answer, "key":"value" or "key":value in a bank answer. A quoted value
// is taken whole, so a message that quotes a field is not read as one.
QList<QPair<QString, QString>> answerFields(const QString& answer)
{
    // The first half of the pattern reads bank fields, the second card fields. Groups 1 to 3 are
    // the bank name and its quoted or bare value, groups 4 to 7 the card name and its value in
    // single quotes, double quotes or bare.
    static const QRegularExpression re(QStringLiteral(
        R"re("(\w+)"\s*:\s*(?:"((?:[^"\\]|\\.)*)"|([^,}\s]*))|\b(\w+)\s*=\s*(?:'([^']*)'|"([^"]*)"|([^\s#'"]*)))re"));
    QList<QPair<QString, QString>> out;
    auto it = re.globalMatch(answer);
    while (it.hasNext()) {
        const auto m = it.next();
        // Only one of the value groups can have matched and the others are empty, so joining them
        // yields the one that did.
        if (!m.captured(1).isEmpty()) out.append({m.captured(1), m.captured(2) + m.captured(3)});
        else out.append({m.captured(4), m.captured(5) + m.captured(6) + m.captured(7)});
    }
    return out;
}

// The values of the fields of any of these names (letter case aside).
QStringList fieldValues(const QList<QPair<QString, QString>>& fields, std::initializer_list<QLatin1String> names)
{
    // Repeated fields all come back, in the order of the answer, so a caller can insist that each
    // of them agrees.
    QStringList out;
    for (const auto& [name, value] : fields)
        for (QLatin1String n : names)
            if (name.compare(n, Qt::CaseInsensitive) == 0) out << value.trimmed();
    return out;
}

// Names that may hold the verdict in words. saysApproved asks every one of them that is present,
// so a name added here can turn an approval into a decline.
const std::initializer_list<QLatin1String> kStatusFields{QLatin1String("Status"), QLatin1String("TransactionStatus"),
                                                        QLatin1String("ResponseStatus")};
const std::initializer_list<QLatin1String> kCodeFields{QLatin1String("ResponseCode"), QLatin1String("RespCode")};
// Amounts in cents, as the requests send them.
const std::initializer_list<QLatin1String> kAmountFields{QLatin1String("TransactionAmount"), QLatin1String("Amount"),
                                                        QLatin1String("ApprovedAmount"), QLatin1String("AuthorisedAmount"),
                                                        QLatin1String("AuthorizedAmount"), QLatin1String("saleAmount")};

}  // namespace

bool saysApproved(const QString& answer)
{
    // Only the answer's verdict counts, never its free text: a decline may
    // well say "pre-approved limit exceeded" or "call bank to approve".
    const auto fields = answerFields(answer);
    const QStringList statuses = fieldValues(fields, kStatusFields);
    const QStringList codes = fieldValues(fields, kCodeFields);
    // An answer with neither a status nor a code has no verdict and approves nothing. With either
    // one present the other may be missing, but all that are there must approve.
    if (statuses.isEmpty() && codes.isEmpty()) return false;
    for (const QString& status : statuses)
        if (status.compare(QLatin1String("APPROVED"), Qt::CaseInsensitive) != 0
            && status.compare(QLatin1String("APPROVE"), Qt::CaseInsensitive) != 0)
            return false;
    // "00" (also written "000") is a card terminal's approval; every other
    // code a decline or a referral.
    static const QRegularExpression approvedCode(QStringLiteral("^0{2,3}$"));
    // An empty code fails as well, and so do "0" and "0000": two or three zeros are needed.
    for (const QString& code : codes)
        if (!approvedCode.match(code).hasMatch()) return false;
    return true;
}

// Every amount the answer names must equal the one requested. For a request of 12.34, "1234"
// passes, while "12.34" would mean 0.1234 and fails. An answer that names no amount returns true.
bool approvesAmount(const QString& answer, Money requested)
{
    for (const QString& cents : fieldValues(answerFields(answer), kAmountFields)) {
        static const QRegularExpression plain(QStringLiteral(R"(^\d{1,15}(\.\d{1,4})?$)"));
        // Plain digits with an optional fraction only; a sign, a currency mark or a thousands
        // separator makes the amount a mismatch.
        if (!plain.match(cents).hasMatch()) return false;
        const auto amount = Money::parse(cents);
        if (!amount || *amount / 100 != requested) return false;
    }
    return true;
}

// Returns the whole file as one line with its line breaks taken out, so a field split over two
// lines is joined again. An empty path gives empty text. The problem is written only when reading
// fails, so the caller should pass in an empty string.
QString readJoined(const QString& path, QString* problem)
{
    if (path.isEmpty()) return {};
    const AnswerFile file = AnswerFile::load(path);
    if (!file.read()) {
        if (problem) *problem = file.problem();
        return {};
    }
    QByteArray bytes = file.bytes;
    bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
    return QString::fromLatin1(bytes);
}

QString readEftRequest()
{
    const QString card = existing(kCardRequest);
    // A card request wins when both kinds of file are there. The bank's number is in the read copy
    // only, so that is the file consulted.
    if (!card.isEmpty()) return readJoined(card);
    return readJoined(existing(kBankReadRequest));
}

// Reads the answer in the folder without a Request at hand, taking the number from the request
// file instead, and removes nothing. With no answer or error file at all it returns empty text and
// leaves approved as it was, so the caller must set it beforehand.
QString readEftResponse(bool& approved)
{
    const QString card = existing(kCardAnswer), bank = existing(kBankAnswer);
    if (card.isEmpty() && bank.isEmpty() && existing(kCardError).isEmpty() && existing(kBankError).isEmpty()) return {};
    const qint64 number = requestNumber(readEftRequest());
    QString unread;
    const QString answer = readJoined(!card.isEmpty() ? card : bank, &unread);
    // Covers an answer file that cannot be read and the case where only an error file is there:
    // neither approves.
    if (!unread.isEmpty() || (answer.isEmpty() && card.isEmpty() && bank.isEmpty())) {
        approved = false;
        return {};
    }
    // All three must hold; without a readable request the number is 0 and the answer cannot be
    // matched to anything.
    approved = number != 0 && answerBelongsTo(answer, number) && saysApproved(answer);
    return answer;
}

// Leaves the bank request without a reference and the mobile-money request in place;
// deleteRequestFiles takes those two as well.
void deleteEftFiles()
{
    for (const QString& f : {kCardRequest, kCardAnswer, kCardError, kBankAnswer, kBankReadRequest, kBankError}) removeFile(f);
}

void deleteRequestFiles()
{
    deleteEftFiles();
    removeFile(kBankRequest);
    removeFile(kMobileRequest);
}

QString declineReason(DbConnection& db, const QString& answer)
{
    // The code looked up when the answer carries none. An answer with ResponseCode='51' looks up
    // 51 instead; a code without a row in EFTRESPONSES gives the fixed text.
    QString code = QStringLiteral("999");
    static const QRegularExpression re(QStringLiteral(R"(ResponseCode=["']?([^"'\s#]*))"));
    if (const auto m = re.match(answer); m.hasMatch()) code = m.captured(1);
    const auto r = db.firstRow(QStringLiteral("SELECT EFTRESPONSEDESCRIPTION FROM EFTRESPONSES WHERE EFTRESPONSECODE = ?"), {code});
    return r ? r->value(0).toString() : QStringLiteral("Reason Unknown");
}

QString bankDeclineText(const QString& answer)
{
    const QString marker = QStringLiteral("\"description\":\"");
    const int at = answer.indexOf(marker);
    // Without a description the operator is shown the whole answer.
    if (at < 0) return answer;
    // The whole description, its escaped quotes and backslashes read back.
    QString out;
    for (int i = at + marker.size(); i < answer.size() && answer.at(i) != QLatin1Char('"'); ++i) {
        // Stepping over the backslash here means the loop's test never sees an escaped quote, so
        // only a bare quote ends the text. A description that is not closed runs to the end of the
        // answer.
        if (answer.at(i) == QLatin1Char('\\') && i + 1 < answer.size()) ++i;
        out += answer.at(i);
    }
    return out;
}

// One look in the folder for the answer to this request. An answer file comes before an error
// file. What it reads it also removes, so the verdict is given once and the caller must keep the
// result. Nothing found, or an answer for another request, returns with the state untouched, and
// tick goes on waiting.
Poll poll(DbConnection& db, const Request& req)
{
    Poll p;
    const bool card = req.method == Method::CardTerminal;
    // Mobile money and tenders without a method have no answer file to look for.
    if (!card && req.method != Method::BankInterface) return p;
    const QString answerName = card ? kCardAnswer : kBankAnswer;
    const QString errorName = card ? kCardError : kBankError;
    const QString answerPath = existing(answerName), errorPath = existing(errorName);
    if (answerPath.isEmpty() && errorPath.isEmpty()) return p;
    if (!answerPath.isEmpty()) {
        QString unread;
        p.answer = readJoined(answerPath, &unread);
        if (!unread.isEmpty()) {
            // Too long, or not text: whatever it says, it approves nothing,
            // and this request's wait ends here instead of running on.
            removeFile(answerName);
            p.state = PollState::Declined;
            p.outcome = QStringLiteral("Declined : ") + unread;
            return p;
        }
        if (!answerBelongsTo(p.answer, req.number)) {
            // An answer to some other request: not ours; wait for ours.
            removeFile(answerName);
            p.answer.clear();
            return p;
        }
        // The answer carries the full card number: it is kept in memory for
        // this sale only, and its file goes as soon as it has been read.
        removeFile(answerName);
        // Both tests are needed: an approval for another amount is turned into a decline.
        if (saysApproved(p.answer) && approvesAmount(p.answer, req.amount)) {
            p.state = PollState::Approved;
            p.outcome = QStringLiteral("Approved");
            return p;
        }
        p.state = PollState::Declined;
        // The verdict is asked again to choose the message: approved but for the wrong amount says
        // so, and a true decline gives the reason, from the table for cards and from the answer
        // itself for the bank.
        if (saysApproved(p.answer))
            p.outcome = QStringLiteral("Declined : The amount approved is not the amount requested (%1)").arg(fmt::money(req.amount));
        else
            p.outcome = QStringLiteral("Declined : ") + (card ? declineReason(db, p.answer) : bankDeclineText(p.answer));
        return p;
    }
    p.answer = readJoined(errorPath);
    // An error file alone ends the wait. tick turns Failed into a declined state but keeps this
    // text.
    p.state = PollState::Failed;
    p.outcome = QStringLiteral("Error. Retry or call supervisor for assistance");
    removeFile(errorName);
    return p;
}

// Checks the tender, the phone and the amount in that order, then writes the request and starts
// the wait. False means nothing is being waited for from this call: no setup, a bad phone number
// or a tender without a method, the last told through outcome instead of a box.
bool PaymentRequest::request(DbConnection& db)
{
    outcome.clear();
    answer.clear();
    const auto row = fundsRow(db, tenderType);
    if (!row) {
        msgBox(QStringLiteral("Invalid Electronic Fund Setup. Call Helpdesk For Assistance"), QStringLiteral("Online Request Error"),
               MsgIcon::Warning);
        m_request = {};
        m_state = State::NoSetup;
        return false;
    }
    QString phoneNo;
    if (row->method == int(Method::MobileMoney)) {
        const auto digits = phoneDigits(phone.trimmed());
        if (!digits) {
            msgBox(QStringLiteral("Enter the customer's cellphone number, digits only"), QStringLiteral("Online Request Error"),
                   MsgIcon::Warning);
            // The state is left alone here, so the operator can correct the number and ask again.
            return false;
        }
        phoneNo = *digits;
    }
    // The name means the typed text of this object, not the free function above. The sale's amount
    // steps in only when that text is no amount: a typed 0 is an amount, so it does not fall back
    // and throws below.
    auto amount = fmt::parseMoney(requestAmount);
    if (!amount) amount = fmt::parseMoney(salesAmount);
    if (!amount || !(*amount > Money())) throw AppError::typeMismatch();
    m_request = writeRequest(db, tenderType, *amount, currencyCode, phoneNo, terminalId);
    if (m_request.method == Method::None) {
        outcome = QStringLiteral("This tender has no request method. Call Helpdesk For Assistance");
        m_state = State::NoSetup;
        return false;
    }
    m_state = State::Waiting;
    return true;
}

void PaymentRequest::startCompanion() const
{
    // Only a card request that is being waited for has a companion to start; in any other case the
    // call does nothing.
    if (m_state != State::Waiting || m_request.method != Method::CardTerminal) return;
    // The companion is told where the request lies through the full path of its file.
    startCompanionProgram(companionProgram(), {exchangePath(kCardRequest)});
}

// Starts afresh for a new sale: the fields and state return to their defaults and all eight
// exchange files are removed.
void PaymentRequest::open()
{
    *this = PaymentRequest{};
    // Whatever an earlier sale left (a till killed while it waited leaves its
    // request and the terminal's answer) must not be taken for this one's.
    deleteRequestFiles();
}

void PaymentRequest::tick(DbConnection& db)
{
    // Once decided or closed, further ticks do nothing, so a timer that fires late cannot change
    // the result.
    if (m_state != State::Waiting) return;
    const Poll p = poll(db, m_request);
    if (p.state == PollState::Waiting) return;
    answer = p.answer;
    outcome = p.outcome;
    // Failed and Declined end up the same here; outcome tells them apart.
    m_state = p.state == PollState::Approved ? State::Approved : State::Declined;
    // The request text and the answer are kept together in memory, because poll has already
    // removed the answer file.
    if (m_state == State::Approved) m_approval = Approval{m_request.text, p.answer};
}

void PaymentRequest::close()
{
    // A wait broken off must leave no request or answer that a later payment could pick up.
    if (m_state == State::Waiting) deleteEftFiles();
    // The mobile-money request carries the merchant's PIN and password; the
    // service has had the wait to read it.
    if (m_request.method == Method::MobileMoney) removeFile(kMobileRequest);
    m_state = State::Closed;
}

}  // namespace qm::pos::eft
