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
#include <QString>
#include <QVariant>
#include <QVarLengthArray>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

enum class ReadingForm { Slip40, Slip32, Fiscal };

// The form the workstation prints readings in: the fiscal printer, else the
// 32-column slip, else the 40-column one.
ReadingForm workstationReadingForm(DbConnection& db);

enum class ReadingOutcome {
    Printed,
    NothingChosen,    // no Z reading taken
    NoRows,           // the selection is empty
    PrinterNotReady,  // the receipt printer could not be opened
    FiscalFailed,     // a fiscal printer operation failed: the reading is not whole
    Failed,           // an error stopped the printout (the standard box was shown)
};

// A line put together in place, field by field, for a reading that prints a
// line per document: no string per field. The fields keep the slips' rules
// (see documents/sliptext): leftWhole, the text then blanks up to the width,
// never cut; right, blanks then the text, never cut.
class ReadingLine {
public:
    ReadingLine& leftWhole(QLatin1String text, int width)
    {
        m_chars.append(text.data(), text.size());
        return blanks(width - int(text.size()));
    }
    ReadingLine& right(QLatin1String text, int width)
    {
        blanks(width - int(text.size()));
        m_chars.append(text.data(), text.size());
        return *this;
    }
    QLatin1String text() const { return QLatin1String(m_chars.data(), m_chars.size()); }

private:
    ReadingLine& blanks(int n)
    {
        static constexpr char kBlanks[] = "                                ";
        for (; n > 0; n -= int(sizeof kBlanks - 1)) m_chars.append(kBlanks, std::min(n, int(sizeof kBlanks - 1)));
        return *this;
    }
    QVarLengthArray<char, 96> m_chars;
};

class ReadingOutput {
public:
    virtual ~ReadingOutput() = default;
    virtual void text(const QString& line) = 0;
    // A line of Latin-1 characters, the same as text() of it.
    virtual void textLatin1(QLatin1String line) { text(QString(line)); }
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
    void textLatin1(QLatin1String line) override;
    void empty() override { text(QString()); }
    void rule() override;
    void feedAndCut() override;
    void kickDrawer() override;
    // Closes the text file once all is written; AppError 57 when its last
    // lines cannot be (a full disk).
    void closeCopy();
    // Ends the job and closes the file.
    void finish();

private:
    // Bytes sent as they stand; toFile copies them, followed by CR LF, into
    // the text file.
    void send(const QByteArray& bytes, bool toFile);
    QString m_printer;
    int m_width;
    // The line being sent, its room kept from line to line.
    QByteArray m_line;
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

// A reading's rows, read at once (forward, nothing else running on the
// connection meanwhile) and handed out in the reading's own order. The
// engines' sort of a month's rows cost more than the whole read (and went
// to disk past their working memory), so the rows come in the order the
// selection finds them and are ordered here, by a small key per row.
// Line: what a row keeps besides its key; Key: the order (operator<), with
// a member `index`, the row's place among those read, which settles ties so
// the order is the same on every run.
template <class Line, class Key>
class OrderedRows {
public:
    // A new row at the end, its key given without its index.
    Line& add(Key key)
    {
        if (m_keys.size() % kBlockRows == 0) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlockRows);
        }
        key.index = quint32(m_keys.size());
        m_keys.push_back(key);
        return m_blocks.back().emplace_back();
    }
    qint64 size() const { return qint64(m_keys.size()); }
    bool isEmpty() const { return m_keys.empty(); }
    // The next row in order with its key; nothing at the end.
    struct Row {
        const Key& key;
        const Line& line;
    };
    std::optional<Row> next()
    {
        if (m_at >= m_keys.size()) return std::nullopt;
        // Ordered once, as the first row is handed out.
        if (m_at == 0) std::sort(m_keys.begin(), m_keys.end());
        const Key& k = m_keys[m_at++];
        return Row{k, m_blocks[k.index >> kBlockBits][k.index & (kBlockRows - 1)]};
    }

private:
    // The rows are kept in blocks of this many: a block never moves, and a
    // few large blocks leave no litter of small ones on the heap.
    static constexpr size_t kBlockBits = 15;
    static constexpr size_t kBlockRows = size_t(1) << kBlockBits;
    std::vector<std::vector<Line>> m_blocks;
    std::vector<Key> m_keys;
    size_t m_at = 0;
};

// The full names of the users, read at once: the readings look one up at
// every operator's heading.
std::function<std::optional<QString>(int userId)> operatorFullNames(DbConnection& db);

// Rows done as a whole percentage of the total, rounded; 0 without a total.
int readingPercent(qint64 done, qint64 total);
// A progress hook over `total` rows that tells `report` only when the whole
// percentage moves (a redraw per row would cost more than the reading).
std::function<void(qint64)> percentProgress(qint64 total, std::function<void(int)> report);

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
