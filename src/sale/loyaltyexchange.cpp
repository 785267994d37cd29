/*
 * Asks for a loyalty balance by one of two routes and polls for the reply on a timer. request()
 * fixes the route in m_online and resets the poll count; tick() then reads either the companion's
 * answer file or the newest request row, puts the points into the sale's current party and has
 * SaleParties evaluate them. stop() comes before each message a tick shows, so no further tick
 * fires while a box is open. An AppError during a tick ends in tick(), whereas one from request()
 * reaches its caller.
 */
#include "sale/loyaltyexchange.h"

#include "core/answerfile.h"
#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "customers/customers.h"
#include "sale/saleparties.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>

namespace qm::pos {

namespace {

void createLoyaltyRequests(DbConnection& db)
{
    // EDISUCCESSFUL and ISNEW have no default: a row from request() leaves both null until
    // tickRows() sets EDISUCCESSFUL, while refresh() writes 0 and 1.
    db.ddl(QStringLiteral(
        "CREATE TABLE LOYALTYREQUESTS (REQUESTID {IDENTITY}, LOYALTYBARCODE VARCHAR(90), LOYALTYBALANCE {MONEY} DEFAULT 0, "
        "RESPONSEREADY {BOOL} DEFAULT 0, EDISUCCESSFUL {BOOL}, ISNEW {BOOL}, TIMETRANS {DATETIME})"));
    // The till's tick reads the newest request of a barcode.
    db.ddl(QStringLiteral("CREATE INDEX IX_LOYALTYREQUESTS_BARCODE ON LOYALTYREQUESTS (LOYALTYBARCODE, REQUESTID)"));
}

const QString kTakingTime = QStringLiteral("Loyalty points taking time to Resppond. You may not Claim at the moment");

}  // namespace

SchemaModule loyaltyRequestsSchemaModule()
{
    return SchemaModule{QStringLiteral("loyaltyrequests"), {{1, createLoyaltyRequests}}};
}

LoyaltyAnswer LoyaltyAnswer::parse(const QByteArray& contents)
{
    // "points=125" gives Balance "125" and "ERR=No member" gives Error "No member". A bare "125"
    // is an Error too, because a balance needs the "=". Only a file of no bytes stays Empty; a
    // blank first line is an Error without text.
    LoyaltyAnswer a;
    QByteArray line = contents.left(MaxLine);
    const qsizetype end = line.indexOf('\n');
    if (end >= 0) line.truncate(end);
    if (line.endsWith('\r')) line.chop(1);
    if (contents.isEmpty()) return a;
    const QString text = QString::fromLocal8Bit(line);
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const QString after = eq >= 0 ? text.mid(eq + 1) : text;
    if (eq >= 0 && isNumeric(after)) {
        a.kind = Kind::Balance;
        a.text = after;
        return a;
    }
    a.kind = Kind::Error;
    for (const QChar c : after) {
        // The limit counts the characters kept, so removed ones do not use it up.
        if (a.text.size() >= MaxErrorText) break;
        if (!c.isNonCharacter() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) a.text += c;
    }
    return a;
}

LoyaltyExchange::Timing& LoyaltyExchange::defaultTiming()
{
    // One shared object: a change reaches the exchanges built afterwards, since each copies it
    // when constructed.
    static Timing t;
    return t;
}

LoyaltyExchange::LoyaltyExchange(SaleParties& parties, QObject* parent, Timing timing)
    : QObject(parent), m_parties(parties), m_timing(timing), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("TimerLoyaltyPoints"));
    m_timer->setInterval(m_timing.interval);
    connect(m_timer, &QTimer::timeout, this, &LoyaltyExchange::tick);
}

QString LoyaltyExchange::answerFile() { return QDir(loyaltyCompanionFolder()).filePath(QStringLiteral("LoyaltyResponse.txt")); }

bool LoyaltyExchange::waiting() const { return m_timer->isActive(); }

void LoyaltyExchange::request(const QString& barcode)
{
    m_pollCount = 0;
    m_barcode = barcode;
    // The answer is awaited where the request went, whatever the branch's
    // switch says by the time it comes.
    m_online = branchSettings(db()).tillsOnline;
    if (m_online) {
        // A leftover file would be taken for the new reply on the first tick. The existence test
        // comes first because remove() also fails when there is no file.
        if (QFile::exists(answerFile()) && !QFile::remove(answerFile()))
            throw AppError(AppError::PathNotFound, QStringLiteral("The old loyalty answer cannot be deleted"));
        if (!startCompanionProgram(loyaltyCompanionProgram(), {QStringLiteral("1"), barcode}))
            throw AppError(AppError::FileNotFound, QStringLiteral("File not found"));
    } else {
        DbConnection& c = db();
        c.execute(QStringLiteral("INSERT INTO LOYALTYREQUESTS (LOYALTYBARCODE, LOYALTYBALANCE, RESPONSEREADY, TIMETRANS) VALUES (?, 0, 0, %1)")
                      .arg(c.dialect().serverNow()),
                  {barcode});
    }
    emit busy(true);
    m_timer->start();
}

void LoyaltyExchange::stop()
{
    // When tickOnline() throws after stopping, tick() stops once more, so busy(false) can come
    // twice for one busy(true).
    m_timer->stop();
    emit busy(false);
}

void LoyaltyExchange::tick()
{
    try {
        if (m_online) tickOnline();
        else tickRows();
    } catch (const AppError& e) {
        // A failing tick ends the wait: one box, not one a second.
        stop();
        showStandardError(e);
    }
}

void LoyaltyExchange::tickOnline()
{
    SaleParty& p = m_parties.party();
    const AnswerFile answer = AnswerFile::load(answerFile());
    if (answer.status != AnswerFile::Status::Missing) {
        stop();
        if (answer.status == AnswerFile::Status::NotOpen) throw AppError(AppError::FileNotFound, QStringLiteral("File not found"));
        // An answer too long or not text is the service's error.
        LoyaltyAnswer a{LoyaltyAnswer::Kind::Error, answer.problem()};
        // An empty file leaves the points as they were; the evaluation below runs all the same.
        if (answer.read()) a = LoyaltyAnswer::parse(answer.bytes);
        if (a.kind == LoyaltyAnswer::Kind::Balance) {
            p.loyaltyPoints = a.text;
        } else if (a.kind == LoyaltyAnswer::Kind::Error) {
            p.loyaltyPoints = QStringLiteral("0");
            msgBox(QStringLiteral("Loyalty Error: ") + a.text);
        }
        m_parties.evaluateLoyalty(db());
        return;
    }
    // Tested before counting: with 15 polls, ticks 1 to 15 see 0 to 14 and the 16th sees 15 and
    // gives up.
    if (m_pollCount >= m_timing.polls) {
        stop();
        msgBox(kTakingTime, QStringLiteral("Loyalty Points"), MsgIcon::Warning);
    }
    ++m_pollCount;
}

void LoyaltyExchange::tickRows()
{
    SaleParty& p = m_parties.party();
    DbConnection& c = db();
    p.loyaltyPoints = QStringLiteral("0");
    {
        // The row read is the one updated: it stays locked meanwhile.
        Transaction tx(c);
        const auto row = c.firstRow(c.dialect().selectForUpdate(
                                        QStringLiteral("REQUESTID, LOYALTYBALANCE, RESPONSEREADY"), QStringLiteral("LOYALTYREQUESTS"),
                                        QStringLiteral("REQUESTID = (SELECT MAX(REQUESTID) FROM LOYALTYREQUESTS WHERE LOYALTYBARCODE = ?)")),
                                    {p.loyaltyBarcode});
        if (!row) {
            // The row lock is given up before the message, which may stay open for long.
            tx.commit();
            stop();
            msgBox(QStringLiteral("Error Check Loyalty balance. Retry"), QStringLiteral("Loyalty Points Error"), MsgIcon::Warning);
            return;
        }
        const bool ready = yesNo(row->value(2));
        if (ready) stop();
        const Money balance = Money::fromVariant(row->value(1));
        // A positive balance is taken over even before RESPONSEREADY is set; zero or less leaves
        // the "0" from above.
        if (balance > Money()) p.loyaltyPoints = balance.toString();
        // Marks the answer as collected, by the id just read, so a newer request of the same
        // barcode is not touched.
        if (ready) c.execute(QStringLiteral("UPDATE LOYALTYREQUESTS SET EDISUCCESSFUL = 1 WHERE REQUESTID = ?"), {row->value(0)});
        tx.commit();
    }
    m_parties.evaluateLoyalty(c);
    if (m_pollCount >= m_timing.polls) {
        stop();
        msgBox(kTakingTime, QStringLiteral("Loyalty Points"), MsgIcon::Warning);
    }
    ++m_pollCount;
}

void LoyaltyExchange::refresh(DbConnection& db, const QString& typedText)
{
    if (!branchSettings(db).centralizedLoyalty) return;
    db.execute(QStringLiteral("INSERT INTO LOYALTYREQUESTS (LOYALTYBARCODE, LOYALTYBALANCE, RESPONSEREADY, EDISUCCESSFUL, ISNEW, TIMETRANS) "
                              "VALUES (?, 0, 0, 0, 1, %1)")
                   .arg(db.dialect().serverNow()),
               {typedText});
}

}  // namespace qm::pos
