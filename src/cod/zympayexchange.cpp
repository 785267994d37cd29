#include "cod/zympayexchange.h"

#include "cod/codpayment.h"
#include "core/answerfile.h"
#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/settingsrow.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "platform/companion.h"
#include "transactions/cashondelivery.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QXmlStreamReader>

namespace qm::pos {

namespace zympayexchange {

const QString kInvoiceRequest = QStringLiteral("ZymPayInvoiceRequest.xml");
const QString kCheckRequest = QStringLiteral("ZymPayCheckInvoiceRequest.xml");
const QString kInvoiceResponse = QStringLiteral("ZymPayInvoiceResponse.xml");
const QString kCheckResponse = QStringLiteral("ZymPayCheckInvoiceResponse.xml");
const QString kInvoiceError = QStringLiteral("ZymPayInvoiceError.xml");
const QString kStatusPrefix = QStringLiteral("Zympay Invoice Status : ");

QString setting(const char* key, const QString& fallback)
{
    const QString v = Workstation::tillSetting(QString::fromLatin1(key));
    return v.isEmpty() ? fallback : v;
}

// One request file: the declaration, then one element a line.
class RequestLines {
public:
    RequestLines() { line(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")); }
    void line(const QString& text) { m_bytes += text.toUtf8() + "\r\n"; }
    void element(const char* name, const QString& value)
    {
        const QString n = QString::fromLatin1(name);
        line(QLatin1Char('<') + n + QLatin1Char('>') + value.toHtmlEscaped() + QStringLiteral("</") + n + QLatin1Char('>'));
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

bool isOneOf(QStringView name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw AppError::pathFileAccess();
    keepToOwner(f);
    if (f.write(bytes) != bytes.size()) throw AppError::pathFileAccess();
}

}  // namespace zympayexchange

using namespace zympayexchange;

ZymPayMerchant zymPayMerchant()
{
    const ZymPayMerchant d;
    return {setting("ZYMPAYSOURCEID", d.sourceId), setting("ZYMPAYMERCHANTCODE", d.merchantCode), setting("ZYMPAYCOUNTRY", d.country),
            setting("ZYMPAYCURRENCY", d.currency)};
}

QString zymPayCompanion() { return setting("ZYMPAYCOMPANION", Workstation::path(QStringLiteral("QelZimPay.exe"))); }

QByteArray zymPayInvoiceRequest(const ZymPayMerchant& m, qint64 requestNo, const ZymPayDelivery& d)
{
    RequestLines r;
    r.line(QStringLiteral("<InvoiceRequest>"));
    r.element("SourceId", m.sourceId);
    r.element("MerchantCode", m.merchantCode);
    r.element("Country", m.country);
    r.element("RequestId", QString::number(requestNo));
    r.element("InvoiceNumber", QString::number(d.transNo));
    r.element("InvoiceDate", fmt::date(d.saleDay));
    r.element("InvoiceDueDate", fmt::date(d.saleDay.addDays(14)));
    r.element("InvoiceCurrency", m.currency);
    r.element("InvoiceAmount", d.amount.toString(2, Rounding::HalfAwayFromZero));
    r.element("RecipientFirstname", d.firstName);
    r.element("RecipientLastname", d.surname);
    r.element("RecipientMobile", d.cellPhoneNo);
    r.line(QStringLiteral("</InvoiceRequest>"));
    return r.bytes();
}

QByteArray zymPayCheckRequest(const ZymPayMerchant& m, const ZymPayDelivery& d)
{
    RequestLines r;
    r.line(QStringLiteral("<CheckStatusRequest>"));
    r.element("SourceId", m.sourceId);
    r.element("MerchantCode", m.merchantCode);
    r.element("RequestId", QString::number(d.requestId));
    r.element("InvoiceNumber", QString::number(d.transNo));
    r.element("RecipientMobile", d.cellPhoneNo);
    r.line(QStringLiteral("</CheckStatusRequest>"));
    return r.bytes();
}

ZymPayAnswer readZymPayAnswer(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    QString responseText = QStringLiteral("0");
    QString message;
    // What the innermost open element collects: 1 the response id, 2 the
    // message, 0 nothing. A start tag with attributes does not count.
    QList<int> open;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            int kind = 0;
            if (r.attributes().isEmpty()) {
                if (isOneOf(r.name(), {"ResponseId"})) kind = 1;
                else if (isOneOf(r.name(), {"Status", "Message", "MessageDetail"})) kind = 2;
            }
            open << kind;
            break;
        }
        case QXmlStreamReader::Characters: {
            if (open.isEmpty() || open.last() == 0) break;
            // The lines are read without their line ends.
            QString text = r.text().toString();
            text.remove(QLatin1Char('\r'));
            text.remove(QLatin1Char('\n'));
            if (open.last() == 1) responseText += text;
            else message += text;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty()) open.removeLast();
            if (isOneOf(r.name(), {"ResponseId", "Status", "Message", "MessageDetail"}) && !message.trimmed().isEmpty())
                message += QStringLiteral(". ");
            break;
        default:
            break;
        }
    }
    if (r.hasError()) throw AppError(3001, QStringLiteral("The answer of the payment platform is not readable: ") + r.errorString());
    bool ok = false;
    const qint32 id = responseText.trimmed().toInt(&ok);
    if (!ok) throw AppError::typeMismatch();
    return {id, message};
}

ZymPayExchange::ZymPayExchange(QTimer* timer, QObject* parent) : QObject(parent), m_timer(timer)
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(1000);
    }
    // A request waits while the timer runs: it must repeat until the answer.
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, [this] { poll(); });
}

QString ZymPayExchange::folder() const { return m_folder.isEmpty() ? Workstation::programFolder() : m_folder; }

void ZymPayExchange::deleteFiles() const
{
    const QDir dir(folder());
    for (const QString& f : {kInvoiceRequest, kCheckRequest, kInvoiceResponse, kCheckResponse, kInvoiceError})
        if (dir.exists(f)) QFile::remove(dir.filePath(f));
}

qint64 ZymPayExchange::nextRequestId(DbConnection& db)
{
    if (!SettingsRow::controlsExists(db)) return 0;
    return Counters::take(db, QStringLiteral("NEXTZYMPAYREQUESTID"));
}

bool ZymPayExchange::begin(const std::optional<ZymPayDelivery>& d)
{
    stop();
    tell({QString(), true});
    if (!d || d->transNo == 0) {
        sayNoDeliveryChosen();
        return false;
    }
    return true;
}

bool ZymPayExchange::requestInvoice(DbConnection& db, const std::optional<ZymPayDelivery>& d)
{
    if (!begin(d)) return false;
    if (d->requestId > 0) {
        msgBox(QStringLiteral("This Invoice have been sent for processing already!!!"), QStringLiteral("Request Error"), MsgIcon::Warning);
        return false;
    }
    deleteFiles();
    const qint64 requestNo = nextRequestId(db);
    writeFile(QDir(folder()).filePath(kInvoiceRequest), zymPayInvoiceRequest(zymPayMerchant(), requestNo, *d));
    m_sentFor = d->transNo;
    // Whether the companion started is not looked at: the poll gives up in time.
    platform::startCompanion(zymPayCompanion(), {});
    start(false);
    return true;
}

bool ZymPayExchange::checkInvoice(DbConnection& db, const std::optional<ZymPayDelivery>& d)
{
    if (!begin(d)) return false;
    if (d->requestId <= 0) {
        msgBox(QStringLiteral("Send this invoice to Zympay before checking its status!!!"), QStringLiteral("Checking Error"),
               MsgIcon::Warning);
        return false;
    }
    deleteFiles();
    nextRequestId(db);  // taken as for an invoice, not sent
    writeFile(QDir(folder()).filePath(kCheckRequest), zymPayCheckRequest(zymPayMerchant(), *d));
    m_sentFor = 0;
    if (!platform::startCompanion(zymPayCompanion(), {})) throw AppError::fileNotFound();
    start(true);
    return true;
}

void ZymPayExchange::start(bool busy)
{
    m_polls = 0;
    m_timer->start();
    if (busy) {
        ZymPayNotice n;
        n.busy = true;
        tell(n);
    }
}

bool ZymPayExchange::waiting() const { return m_timer->isActive(); }

void ZymPayExchange::stop() { m_timer->stop(); }

void ZymPayExchange::poll()
{
    if (!waiting()) return;
    const QDir dir(folder());
    if (dir.exists(kInvoiceResponse) || dir.exists(kCheckResponse) || dir.exists(kInvoiceError)) {
        stop();
        try {
            readAnswer();
        } catch (const AppError& e) {
            tell({});
            showStandardError(e);
        }
        return;
    }
    if (++m_polls < m_maxPolls) return;
    stop();
    tell({QStringLiteral("No answer from the payment platform"), true});
}

void ZymPayExchange::readAnswer()
{
    const QDir dir(folder());
    enum { Invoice, Check, Error } kind = Error;
    QString file = kInvoiceError;
    if (dir.exists(kInvoiceResponse)) {
        kind = Invoice;
        file = kInvoiceResponse;
    } else if (dir.exists(kCheckResponse)) {
        kind = Check;
        file = kCheckResponse;
    }
    const AnswerFile f = AnswerFile::load(dir.filePath(file));
    if (f.status == AnswerFile::Status::Missing || f.status == AnswerFile::Status::NotOpen) throw AppError::fileNotFound();
    if (!f.read()) throw f.error();
    const ZymPayAnswer a = readZymPayAnswer(f.bytes);
    const QString status = kStatusPrefix + a.message;
    if (kind == Invoice && a.responseId != 0) {
        DbConnection& db = qm::db();
        if (m_sentFor == 0 || !CashOnDelivery::linkRequest(db, m_sentFor, a.responseId)) {
            tell({});
            msgBox(QStringLiteral("COD Transaction Not Found"), QStringLiteral("COD Error"), MsgIcon::Warning);
            return;
        }
        ZymPayNotice n{status, true};
        n.storedId = a.responseId;
        n.storedFor = m_sentFor;
        n.reloadList = true;
        tell(n);
        msgBox(status, QStringLiteral("Zympay Invoice Request"), MsgIcon::Information);
        return;
    }
    tell({status, true});
    if (kind == Check && a.responseId != 0) msgBox(status, QStringLiteral("Zympay Invoice Check"), MsgIcon::Information);
    else msgBox(QStringLiteral("Zympay - ") + a.message, QStringLiteral("Zympay Invoice Check"), MsgIcon::Stop);
}

void ZymPayExchange::tell(const ZymPayNotice& n)
{
    if (notify) notify(n);
}

}  // namespace qm::pos
