/*
 * Supplies fixed sample data for slip tests, and ways to inspect the bytes of a finished slip. The
 * builders return new values on each call, so a test may change its copy without touching
 * another's. A slip's bytes can then be split into lines for single checks or compared whole with
 * a stored golden file.
 */
#pragma once
// Sample documents and settings for the slip tests, and small helpers to look
// at a slip's lines.
#include "documents/tilldocument.h"
#include "documents/sliptext.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtTest>

// (a table of cases may carry the slip settings)
Q_DECLARE_METATYPE(qm::documents::SlipSettings)

namespace docfixture {

using namespace qm;
using namespace qm::documents;

// The text must be a valid amount, because the parsed result is dereferenced unchecked; r and the
// quantities in line() have the same condition.
inline Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }
inline Rate r(const char* t) { return *Rate::parse(QString::fromLatin1(t)); }

inline SlipSettings branchSettings()
{
    SlipSettings s;
    s.localBranchName = QStringLiteral("Harbour Pharmacy");
    s.organisationName = QStringLiteral("Quillomart Holdings");
    s.branchStreet = QStringLiteral("12 Quay Street");
    s.branchArea = QStringLiteral("Waterfront");
    s.branchCity = QStringLiteral("Port Elwin");
    s.branchPhone = QStringLiteral("555 0101");
    s.branchEmail = QStringLiteral("harbour@example.com");
    s.vatRegNo = QStringLiteral("VAT-4471");
    s.tinNo = QStringLiteral("2000112233");
    // The optional parts are switched on, so a test for a slip without one of them has to clear
    // its flag.
    s.printBranchName = true;
    s.printTillSlipMessage = true;
    s.tillSlipMessageTop = QStringLiteral("Open 7 days");
    s.tillSlipMessage = QStringLiteral("Thank you, Come again");
    s.printTenderedAmount = true;
    return s;
}

inline SlipLine line(const char* code, const char* name, const char* qty, const char* price, const char* pack,
                     const char* taxRate, const char* status)
{
    SlipLine l;
    l.productCode = QString::fromLatin1(code);
    l.name = QString::fromLatin1(name);
    l.quantityText = QString::fromLatin1(qty);
    // Parsed from the text stored just above, so the printed quantity and the calculated one
    // agree.
    l.quantity = *Quantity::parse(l.quantityText);
    l.sellingPrice = m(price);
    l.packSize = *Quantity::parse(QString::fromLatin1(pack));
    l.taxRate = m(taxRate);
    l.taxStatus = QString::fromLatin1(status);
    return l;
}

inline CardDetails card()
{
    CardDetails c;
    c.accountType = QStringLiteral("VISA'");
    c.terminalId = QStringLiteral("T0042");
    c.merchant = QStringLiteral("M-778");
    c.cardNumber = QStringLiteral("************4242");
    c.reference = QStringLiteral("57");
    c.approvedAmount = QStringLiteral("12.50");
    c.retrievalRef = QStringLiteral("RR900");
    return c;
}

// A cash sale of two lines: 2 x 3.50 at 15 % and 1 x 5.00 exempt.
inline TillDocument cashSale()
{
    TillDocument d;
    d.transNo = 100234;
    d.userFullName = QStringLiteral("Tina Till");
    d.tillNo = 3;
    // A fixed time, not the clock, so that a slip showing it is the same on each run.
    d.printedAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
    d.lines << line("10021", "Paracetamol 500mg Tablets", "2", "3.50", "1", "15", "VT")
            << line("20455", "Plasters Assorted", "1", "5.00", "1", "0", "EX");
    // Totals are entered by hand and must follow the lines: 2 x 3.50 + 5.00 = 12.00, and 20.00
    // tendered leaves 8.00 change.
    d.sum = m("12.00");
    d.netTotal = d.sum;
    d.highestTaxRate = m("15");
    d.tenderName = QStringLiteral("Cash");
    d.tendered = m("20.00");
    d.change = m("8.00");
    return d;
}

inline QList<QByteArray> lines(const QByteArray& bytes) { return bytes.split('\n'); }

// The slip's lines without their CR LF (a lone CR stays inside its line).
inline QStringList textLines(const QByteArray& bytes)
{
    QStringList out;
    QByteArray b = bytes;
    // Without this the split would add an empty line after the last CR LF: "a", CR LF, "b", CR LF
    // would give three lines instead of two.
    if (b.endsWith("\r\n")) b.chop(2);
    for (const QByteArray& l : b.split('\n')) out << QString::fromLatin1(l.endsWith('\r') ? l.left(l.size() - 1) : l);
    return out;
}

// Compares with a golden file; QM_UPDATE_GOLDEN=1 writes it instead.
inline bool matchesGolden(const QByteArray& bytes, const QString& name)
{
    const QString path = QStringLiteral(QM_GOLDEN_DIR "/") + name;
    // In this mode nothing is compared and the test passes, so the rewritten file has to be read
    // through before it is kept.
    if (qEnvironmentVariableIntValue("QM_UPDATE_GOLDEN") == 1) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(bytes);
        return true;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("golden file %s missing", qPrintable(path));
        return false;
    }
    // Both files are opened without text mode, so CR LF and control bytes are compared exactly as
    // they stand.
    const QByteArray want = f.readAll();
    if (want != bytes) {
        qWarning("slip differs from %s:\n--- got ---\n%s", qPrintable(name), bytes.constData());
        return false;
    }
    return true;
}

}  // namespace docfixture
