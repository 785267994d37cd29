#pragma once
// Where the lines of a till reading go, each one the moment it is formed:
//   - a raw slip job on the receipt printer ("Receipt"), the body lines also
//     copied to a text file when the slip keeps one;
//   - a non-fiscal receipt on the fiscal printer: a text call per line, a
//     paper feed for an empty line, the printer's separator for a rule.
// Both always end what they started: the slip job is ended and its file
// closed, the fiscal receipt closed (or given up and the printer freed), also
// when the reading stops on an error part-way.

#include "platform/rawprint.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace qm::tillcash {

class ReadingOutput {
public:
    virtual ~ReadingOutput() = default;
    virtual void text(const QString& line) = 0;
    virtual void empty() = 0;
    virtual void rule() = 0;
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
    // Printer codes sent as they stand (no line end added); toFile copies
    // them, followed by CR LF, into the text file.
    void codes(const QByteArray& bytes, bool toFile);
    // Ends the job and closes the file.
    void finish();

private:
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

}  // namespace qm::tillcash
