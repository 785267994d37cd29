#pragma once
// Electronic payments through exchange files. Each electronic tender has a
// configuration row in ELECTRONICFUNDS whose request method picks the
// exchange: 1 the card terminal (its companion program reads EftRequest.xml
// and answers in EFTResponse.xml or EFTResponseError.xml), 2 mobile money
// (EcocashRequest.xml, never answered), 3 the bank interface
// (FbcRequestRead.json and FbcRequest.json, answered in FBCResponse.json or
// FBCResponseError.json).
//
// The files lie in the workstation's exchange folder, which only its user
// may enter. Every value written is escaped for its file's format; an answer
// counts only when it names the request it answers and its status says
// approved; requests that carry credentials are removed when the sale ends.

#include "core/money.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos::eft {

enum class Method { None = 0, CardTerminal = 1, MobileMoney = 2, BankInterface = 3 };

// The exchange folder (EFTEXCHANGEFOLDER in Tillno.ini, else "EftExchange"
// in the program folder), created when missing and kept owner-only.
QString exchangeFolder();
QString exchangePath(const QString& fileName);
// The card terminal's companion program (EFTCOMPANION in Tillno.ini, else
// SocketClient in the program folder).
QString companionProgram();

// ELECTRONICFUNDS, one row per electronic tender.
struct FundsRow {
    int tenderType = 0;
    int method = 0;
    QString terminalId, merchantNo, merchantCode, merchantPin, currencyName, channelName, corelation, userName, password;
};
std::optional<FundsRow> fundsRow(DbConnection& db, int tenderType);

// Whether the tender pays electronically; sets `mobile` when its MERCHANTNO
// reads as a number (never clears it).
bool isElectronicTender(DbConnection& db, int tenderType, bool& mobile);

// Text forms of a request.
QString centsText(Money amount);   // 12.50 gives "1250"
QString unitsText(Money amount);   // 12.50 gives "12.5"
QString xmlEscaped(const QString& value);
QString jsonEscaped(const QString& value);
QString lineEscaped(const QString& value);  // a value of a "key=value#" line
// A cell-phone number as typed: the digits with blanks removed; none when
// anything else is in it or it is empty.
std::optional<QString> phoneDigits(const QString& typed);

QString cardRequestLine(const QString& terminalId, qint64 number, Money amount, const QString& currencyCode);
QString mobileRequest(const FundsRow& row, const QString& phone, qint64 number, Money amount);
QString bankRequest(const FundsRow& row, qint64 number, Money amount, bool withTransRef);

// A request as written.
struct Request {
    Method method = Method::None;
    qint64 number = 0;
    Money amount;
    QString text;  // the card line, or the bank's readable request
};
// Writes the request of the tender's method with the next request number
// (taken atomically). Stale requests and answers are deleted first. Throws
// AppError 3021 when the tender has no configuration row. A card request
// names the workstation's own terminal (Tillno.ini QEL-EFT-TERMINALID).
Request writeRequest(DbConnection& db, int tenderType, Money amount, const QString& currencyCode, const QString& phone,
                     const QString& terminalId);

// The request number and amount carried by a request text (card line, bank
// JSON or mobile XML); 0 / none when absent.
qint64 requestNumber(const QString& request);
Money requestAmount(const QString& request);
// Whether an answer names this request number.
bool answerBelongsTo(const QString& answer, qint64 number);
// Whether an answer's verdict is an approval: its status field (Status,
// TransactionStatus or ResponseStatus; "APPROVED") and its response code
// (ResponseCode; "00"), every one the answer carries. An answer with neither
// is no approval, whatever its text says.
bool saysApproved(const QString& answer);
// Whether every amount the answer names (in cents, as the request sent it)
// is the amount requested; true when it names none.
bool approvesAmount(const QString& answer, Money requested);

// A file read whole (up to an answer file's bound), its lines joined with
// nothing between them; "" when missing, and also when too long or not text,
// which `problem` then says.
QString readJoined(const QString& path, QString* problem = nullptr);
// The request of the payment in hand: EftRequest.xml, else FbcRequestRead.json.
QString readEftRequest();
// The answer in hand and whether it approves the request in hand: the card
// answer first, else the bank answer; "" and not approved with only an error
// file; "" and `approved` untouched with nothing at all.
QString readEftResponse(bool& approved);
// Removes the card and bank requests and answers.
void deleteEftFiles();
// Removes every request that carries credentials or a customer's number (the
// mobile-money and bank requests too): at the end and the void of a sale.
void deleteRequestFiles();

// The operator's text for a declined card answer: the EFTRESPONSES text of
// its ResponseCode ("999" without one), or "Reason Unknown".
QString declineReason(DbConnection& db, const QString& answer);
// The description of a declined bank answer (the whole answer without one).
QString bankDeclineText(const QString& answer);

// One look for the answer of a request.
enum class PollState { Waiting, Approved, Declined, Failed };
struct Poll {
    PollState state = PollState::Waiting;
    QString outcome;  // "Approved", "Declined : ..." or the failure text
    QString answer;   // the text read
};
Poll poll(DbConnection& db, const Request& request);

// The electronic payment dialog without widgets: one request for one tender
// and its answer. The window arms its timers from the state.
class PaymentRequest {
public:
    enum class State { Ready, Waiting, Approved, Declined, NoSetup, Closed };
    int tenderType = 0;      // EftTenderType
    QString salesAmount;     // txtSalesAmount
    QString requestAmount;   // txtRequestAmount; the sale amount when not a number
    QString currencyCode;    // txtCurrencyCode
    QString phone;           // txtCellPhoneNo, for mobile money
    QString terminalId;      // the workstation's card terminal
    bool mobileMoney = false;

    // The dialog opens: a fresh request, and every exchange file an earlier
    // sale left is deleted.
    void open();
    // Writes the request. False (with the message shown) when the tender has
    // no configuration or the phone number is not digits.
    bool request(DbConnection& db);
    // The card terminal's companion, started with the request file as its
    // one argument, after the 2 s the terminal needs.
    void startCompanion() const;
    // One look for the answer (every second while waiting).
    void tick(DbConnection& db);
    // Closing the dialog: a request still unanswered is withdrawn, so a late
    // answer to it is never taken for this sale's; a mobile-money request is
    // deleted.
    void close();

    // Which buttons the dialog offers now.
    bool canRequest() const { return m_state == State::Ready || m_state == State::Declined || m_state == State::NoSetup; }
    // OK only hands back this dialog's own approved request.
    bool canOk() const { return m_state == State::Approved; }
    // Mobile money is never answered: its wait can be cancelled.
    bool canCancel() const { return canRequest() || (m_state == State::Waiting && m_request.method == Method::MobileMoney); }
    bool waiting() const { return m_state == State::Waiting; }

    State state() const { return m_state; }
    const Request& lastRequest() const { return m_request; }
    QString outcome;   // txtError
    QString answer;    // txtResponse

    // This dialog's approved request and its answer, once approved: what the
    // dialog hands back (never a file found on disk).
    struct Approval {
        QString request;
        QString answer;
    };
    const std::optional<Approval>& approval() const { return m_approval; }

private:
    State m_state = State::Ready;
    Request m_request;
    std::optional<Approval> m_approval;
};

}  // namespace qm::pos::eft
