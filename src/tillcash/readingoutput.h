#pragma once
// Where the lines of a till reading go, each one the moment it is formed:
//   - a raw slip job on the receipt printer ("Receipt"), the body lines also
//     copied to a text file when the slip keeps one;
//   - a non-fiscal receipt on the fiscal printer: a text call per line, a
//     paper feed for an empty line, the printer's separator for a rule.
// Both always end what they started: the slip job is ended and its file
// closed, the fiscal receipt closed (or given up and the printer freed), also
// when the reading stops on an error part-way.

#include "core/money.h"
#include "platform/rawprint.h"
#include "tillcash/tilltakings.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

enum class ReadingForm { Slip40, Slip32, Fiscal };

// The form the workstation prints readings in: the fiscal printer, else the
// 32-column slip, else the 40-column one.
ReadingForm workstationReadingForm();

enum class ReadingOutcome {
    Printed,
    NothingChosen,    // no Z reading taken
    NoRows,           // the selection is empty
    PrinterNotReady,  // the receipt printer could not be opened
    FiscalFailed,     // a fiscal printer operation failed: the reading is not whole
    Failed,           // an error stopped the printout (the standard box was shown)
};

class ReadingOutput {
public:
    virtual ~ReadingOutput() = default;
    virtual void text(const QString& line) = 0;
    virtual void empty() = 0;
    virtual void rule() = 0;
    // The closing paper feed and cut of a slip (copied to its text file too),
    // and the drawer kick (printer only). Nothing on outputs without paper
    // of their own.
    virtual void feedAndCut() {}
    virtual void kickDrawer() {}
    // Lines written while heading is on are printed but not copied to the
    // slip's text file.
    void setHeading(bool on) { m_heading = on; }
    bool heading() const { return m_heading; }

private:
    bool m_heading = false;
};

// A raw slip of a fixed width. open() starts the job "Receipt" on the
// printer (false, after "Receipt printer Not Ready", when it cannot be
// opened); copyTo() then creates (or empties) the text file that takes every
// body line followed by one more CR LF.
class SlipOutput : public ReadingOutput {
public:
    SlipOutput(QString printerName, int width);
    ~SlipOutput() override;
    bool open();
    // AppError 75 when the file cannot be written.
    void copyTo(const QString& path);
    void text(const QString& line) override;
    void empty() override { text(QString()); }
    void rule() override;
    void feedAndCut() override;
    void kickDrawer() override;
    // Ends the job and closes the file.
    void finish();

private:
    // Bytes sent as they stand; toFile copies them, followed by CR LF, into
    // the text file.
    void send(const QByteArray& bytes, bool toFile);
    QString m_printer;
    int m_width;
    platform::RawPrintJob m_job;
    std::unique_ptr<QFile> m_file;
};

// One non-fiscal receipt on the fiscal printer (connect and open at start(),
// close at finish()). Every operation's outcome is collected: failed() and
// errorCode() tell whether any of them failed and the first code it gave.
// A receipt not finished is given up when the object goes, so the printer is
// free again.
class FiscalReceiptOutput : public ReadingOutput {
public:
    FiscalReceiptOutput() = default;
    ~FiscalReceiptOutput() override;
    void start(int port, int baud);
    void text(const QString& line) override;
    void empty() override;
    void rule() override;
    void finish();
    bool failed() const { return m_failed; }
    int errorCode() const { return m_code; }

private:
    void note();
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
    int m_code = 0;
};

// A reading's rows, read forward in one pass. While they are read no other
// statement may run on the connection (a server that streams the rows ends
// the walk otherwise): whatever the reading needs besides its rows is read
// before the first next(). The count (for the progress bar) and the test for
// an empty selection run before the walk too.
class ReadingRows {
public:
    // select: the statement without its ORDER BY; countSql: a cheaper count
    // of about as many rows; both take the same bound values.
    ReadingRows(DbConnection& db, QString select, QString order, QVariantList binds, const QString& countSql);
    qint64 count() const { return m_count; }
    bool isEmpty();
    // Moves to the next row; false at the end.
    bool next();
    QVariant value(int i) const { return m_q.value(i); }

private:
    DbConnection& m_db;
    QString m_select;
    QString m_order;
    QVariantList m_binds;
    qint64 m_count = 0;
    bool m_opened = false;
    QSqlQuery m_q;
};

// The four fields both readings select first (operator, tender, type,
// account), with the tender's name and the type's category looked up.
template <class Row>
void readLeadingFields(const ReadingRows& q, const TillLookups& lookups, Row& r)
{
    r.userId = q.value(0).toInt();
    r.tenderType = q.value(1).toInt();
    r.tenderName = lookups.tenderNames.value(r.tenderType);
    r.tranType = q.value(2).toInt();
    r.category = lookups.categories.value(r.tranType);
    const QVariant account = q.value(3);
    if (!account.isNull()) r.accountId = account.toInt();
}

// An amount of a row: an empty one counts as 0.
Money readingAmount(const QVariant& v);

// Rows done as a whole percentage of the total, rounded; 0 without a total.
int readingPercent(qint64 done, qint64 total);

// Prints a reading in its form, `write` forming the lines: on the fiscal
// printer one non-fiscal receipt (a failed operation shows failureText, the
// code after it, under failureTitle), else a raw slip "Receipt" of its width
// whose body lines also go to copyFile when one is named. Whatever was
// started is ended, also when `write` throws. Returns Printed,
// PrinterNotReady or FiscalFailed.
struct ReadingPrint {
    ReadingForm form = ReadingForm::Slip40;
    QString copyFile;
    QString failureText;
    QString failureTitle;
};
ReadingOutcome printReading(const ReadingPrint& print, const std::function<void(ReadingOutput&)>& write);

}  // namespace qm::tillcash
