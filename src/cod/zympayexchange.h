#pragma once
// The invoice payment platform (ZymPay), reached through its companion
// program: the till writes a request file into the program folder, starts
// the companion and polls once a second for one of its answer files, which
// it reads, shows and, for an accepted invoice, stores in the delivery's
// ZYMPAYREQUESTID.
//
//   ZymPayInvoiceRequest.xml        invoice request        -> companion
//   ZymPayCheckInvoiceRequest.xml   status check           -> companion
//   ZymPayInvoiceResponse.xml       answer to an invoice   <- companion
//   ZymPayCheckInvoiceResponse.xml  answer to a check      <- companion
//   ZymPayInvoiceError.xml          an error, either case  <- companion
//
// Requests are UTF-8 XML, one element a line, CR LF after every line; the
// values are escaped, amounts are written with ".", dates "dd/MM/yyyy". The
// merchant identity and the companion come from the workstation's settings
// (Tillno.ini): ZYMPAYSOURCEID, ZYMPAYMERCHANTCODE, ZYMPAYCOUNTRY,
// ZYMPAYCURRENCY and ZYMPAYCOMPANION (default QelZimPay.exe in the program
// folder).
//
// An answer is read with an XML reader: only ResponseId, Status, Message and
// MessageDetail (any letter case, start tags without attributes) count. The
// response id is the text of every ResponseId element after a leading "0",
// as a 32-bit whole number; the message the texts of the other three in
// file order, with ". " added at the end of each of the four whenever the
// message is not blank by then. A malformed file, or a response id that is
// no whole number, is an error and nothing is stored. The answer is stored
// against the delivery the request was sent for, whatever the window shows
// by then. Without an answer the poll gives up after 60 s.

#include "core/messages.h"
#include "core/money.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QTimer;

namespace qm {
class DbConnection;
}

namespace qm::pos {

// The lines that name the till to the platform.
struct ZymPayMerchant {
    QString sourceId = QStringLiteral("Corvantix");
    QString merchantCode = QStringLiteral("VESTRANO552");
    QString country = QStringLiteral("ZW");
    QString currency = QStringLiteral("USD");
};
// The workstation's settings, each defaulting to the value above.
ZymPayMerchant zymPayMerchant();
// The companion program: ZYMPAYCOMPANION, else QelZimPay.exe in the program folder.
QString zymPayCompanion();

// The delivery chosen in COD IN, as the window holds it.
struct ZymPayDelivery {
    qint64 transNo = 0;
    QString firstName;
    QString surname;
    QString cellPhoneNo;
    QDate saleDay;
    qint64 requestId = 0;  // ZYMPAYREQUESTID; 0: not sent yet
    Money amount;          // the Paying amount
};

QByteArray zymPayInvoiceRequest(const ZymPayMerchant& m, qint64 requestNo, const ZymPayDelivery& d);
QByteArray zymPayCheckRequest(const ZymPayMerchant& m, const ZymPayDelivery& d);

// An answer file's content. Throws AppError for a malformed file or a
// response id that is no whole number.
struct ZymPayAnswer {
    qint32 responseId = 0;
    QString message;
};
ZymPayAnswer readZymPayAnswer(const QByteArray& xml);

// What the window shows after a request or an answer.
struct ZymPayNotice {
    QString status;                    // lblStatus
    bool statusChanged = false;
    std::optional<qint64> storedId = std::nullopt;  // txtResponseId, for the delivery still chosen
    qint64 storedFor = 0;              // the delivery the id was stored for
    bool reloadList = false;
    bool busy = false;                 // the wait pointer
};

class ZymPayExchange : public QObject {
    Q_OBJECT
public:
    // `timer` (owned by the caller, or null for one of our own; a repeating
    // one) ticks every second while a request waits, and runs exactly as long
    // as a request waits; tests drive poll() themselves.
    explicit ZymPayExchange(QTimer* timer = nullptr, QObject* parent = nullptr);

    // The exchange files' folder (the program folder unless told).
    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const;
    // Ticks without an answer before the poll gives up (60 at one a second).
    void setMaxPolls(int polls) { m_maxPolls = polls; }

    // "Zympay Req" and "Check Inv". A refusal has been shown; false then. A
    // check whose companion cannot be started throws AppError and does not
    // wait; an invoice request waits all the same.
    bool requestInvoice(DbConnection& db, const std::optional<ZymPayDelivery>& d);
    bool checkInvoice(DbConnection& db, const std::optional<ZymPayDelivery>& d);
    // One tick: an answer present is read; too many ticks give up.
    void poll();
    // A request waits while the timer runs.
    bool waiting() const;

    // deletes each exchange file present
    void deleteFiles() const;
    // The request counter's next number; 0 without a CONTROLS row.
    static qint64 nextRequestId(DbConnection& db);

    // Told after every change the window shows.
    std::function<void(const ZymPayNotice&)> notify;

private:
    // What both requests do first: any wait stopped, the status emptied, and
    // a delivery chosen (else "First Select the COD Transaction", false).
    bool begin(const std::optional<ZymPayDelivery>& d);
    void start(bool busy);
    void stop();
    void readAnswer();
    void tell(const ZymPayNotice& n);
    QTimer* m_timer;
    QString m_folder;
    int m_maxPolls = 60;
    int m_polls = 0;
    qint64 m_sentFor = 0;  // the delivery of the invoice request in flight
};

}  // namespace qm::pos
