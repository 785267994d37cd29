/*
 * Applies the rules of the label windows around one shared LabelState, which holds the typed
 * batch, the printer names and the preview's document number. A batch line starts in
 * checkLabelProduct, which looks the product up and proposes a count, and is stored by
 * addToLabelBatch as plain text. That text becomes numbers only when a reader needs it:
 * describeLabelBatch tolerates a bad code, while batchStockLineValues throws. The preview
 * functions only choose what is to be drawn; the drawing code reads the choice from the state
 * later.
 */
#include "stock/labels.h"

#include "core/figures.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/keyvaluefile.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "platform/rawprint.h"

#include <QFile>
#include <QHash>
#include <limits>

namespace qm::stock {

namespace {

const QString kLabelsTitle = QStringLiteral("Labels");

}  // namespace

QString LabelState::labelPrinterName() const
{
    // A name that was read wins even when it is an empty string; the session's name serves only
    // while the optional holds nothing.
    if (labelPrinter) return *labelPrinter;
    return sessionOrNobody().printers.label;
}

QString LabelState::barcodePrinterName() const
{
    if (barcodePrinter) return *barcodePrinter;
    return sessionOrNobody().printers.barcode;
}

LabelState& labelState()
{
    // Built on the first call and kept until the program ends, so every caller works on the same
    // batch and preview number.
    static LabelState state;
    return state;
}

void reloadLabelPrinters(LabelState& state, bool withBarcodePrinter)
{
    const QString path = Workstation::path(QStringLiteral("Printers.ini"));
    if (!QFile::exists(path)) {
        msgBox(QStringLiteral("Failed to load Printer"), QStringLiteral("Application Error"), MsgIcon::Stop);
        return;
    }
    // Each matching line overwrites the name before it, which is how the last line of a key wins.
    // A key that never turns up leaves its optional as it was.
    readKeyValueFile(
        path,
        [&](const QString& key, const QString& value) {
            if (key == QLatin1String("LABELPRINTER")) state.labelPrinter = value;
            else if (withBarcodePrinter && key == QLatin1String("BARCODEPRINTER")) state.barcodePrinter = value;
        },
        1, LineWithoutEquals::Skip);
}

int proposedLabelCount(Quantity quantity, Quantity packSize)
{
    // Empty or negative stock still gets one label, and the test keeps such quantities out of the
    // division.
    if (quantity <= Quantity()) return 1;
    // Both figures are in the same scaled units, so the scale cancels out. 25 in packs of 10 is
    // 2.5 and gives 2, 35 gives 4, and 5 in packs of 10 gives 0.
    const qint64 count = detail::divRound(__int128(quantity.units()), packSize.units(), Rounding::HalfEven);
    if (count > std::numeric_limits<qint32>::max()) throw AppError::overflow();
    return int(count);
}

Quantity labelPackSize(const QString& packSizeText)
{
    // Only text that is not numeric counts as 1. Text that passes isNumeric but that
    // Quantity::parse refuses becomes a zero quantity instead.
    if (!isNumeric(packSizeText)) return Quantity::fromWhole(1);
    return Quantity::parse(packSizeText.trimmed()).value_or(Quantity());
}

QVariantList batchStockLineValues(const LabelBatchLine& line)
{
    // The order must match the two placeholders in kBatchStockLine: product code first, then pack
    // size.
    return {toInt32(line.code), labelPackSize(line.packSize).toVariant()};
}

LabelProductCheck checkLabelProduct(DbConnection& db, const QString& codeText, const QString& packSizeText)
{
    // The outcome starts as NotNumeric, so the early return below needs no assignment and hands
    // back the pack size text untouched.
    LabelProductCheck check;
    check.packSize = packSizeText;
    if (!isNumeric(codeText)) return check;
    // This comes before toInt32, so that an overlong scan is answered with a message and not with
    // a conversion error.
    if (typedBeyondLimit(Figure::DocumentNo, codeText)) {
        msgBox(beyondLimitText(QStringLiteral("Product Code"), Figure::DocumentNo), kLabelsTitle, MsgIcon::Warning);
        check.outcome = LabelProductCheck::Outcome::BeyondLimit;
        return check;
    }
    if (!isNumeric(check.packSize)) check.packSize = QStringLiteral("1");
    const qint32 code = toInt32(codeText);
    const Quantity pack = labelPackSize(check.packSize);
    // The inner join and the pack size condition mean that a known product without a stock line of
    // this pack size also counts as not found. With several warehouses the first one decides, and
    // its quantity alone feeds the proposed count.
    const auto row = db.firstRowPrepared(
        QStringLiteral("SELECT PRODUCTS.PRODUCTNAME, STOCKMAST.QUANTITY, STOCKMAST.PACKSIZE FROM PRODUCTS INNER JOIN STOCKMAST "
                       "ON PRODUCTS.PRODUCTCODE = STOCKMAST.PRODUCTCODE WHERE PRODUCTS.PRODUCTCODE = ? AND PRODUCTS.PRODUCTCODE > 10 "
                       "AND STOCKMAST.PACKSIZE = ? ORDER BY STOCKMAST.WAREHOUSEID"),
        {code, pack.toVariant()});
    if (!row) {
        msgBox(QStringLiteral("Product not found"), kLabelsTitle, MsgIcon::Warning);
        check.outcome = LabelProductCheck::Outcome::NotFound;
        return check;
    }
    check.outcome = LabelProductCheck::Outcome::Found;
    check.productName = row->value(0).toString();
    check.proposedCount = proposedLabelCount(Quantity::fromVariant(row->value(1)), Quantity::fromVariant(row->value(2)));
    return check;
}

LabelAddOutcome addToLabelBatch(LabelState& state, const LabelBatchLine& line, bool smallTalkers)
{
    const int limit = smallTalkers ? LabelState::kMaxLines : LabelState::kPlainLimit;
    // Room is checked before the code, so a full batch shows its message even when the code box is
    // empty.
    if (state.batchCount() >= limit) {
        msgBox(QStringLiteral("You have reached the maximum batch size"), kLabelsTitle, MsgIcon::Stop);
        return LabelAddOutcome::Full;
    }
    if (line.code.isEmpty()) return LabelAddOutcome::Nothing;
    // A scan in the count box is no count.
    if (typedBeyondLimit(Figure::Count, line.count)) {
        msgBox(beyondLimitText(QStringLiteral("No of Stickers"), Figure::Count), QStringLiteral("Labels Error"), MsgIcon::Warning);
        return LabelAddOutcome::BeyondLimit;
    }
    // The code is not checked here, and a product already in the batch gets a further line of its
    // own.
    state.batch.append(line);
    return LabelAddOutcome::Added;
}

std::optional<qint32> labelDocumentNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // isDigit also accepts digits of other scripts, hence the ASCII test. A sign may stand
        // only in front; a lone sign passes this loop and is refused by toLongLong.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))) return std::nullopt;
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // 2147483647 is the highest number accepted. Text too long even for 64 bits arrives here with
    // ok false.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) return std::nullopt;
    return qint32(n);
}

bool previewDocument(LabelState& state, const QString& documentNoText)
{
    const auto transNo = labelDocumentNumber(documentNoText);
    if (!transNo) {
        msgBox(QStringLiteral("Invalid Document No"), QStringLiteral("Preview Error"), MsgIcon::Warning);
        return false;
    }
    // Reached only with a valid number, so a refused entry leaves the former document in place. A
    // typed 0 is valid too, and the sheet reads it as no document.
    state.previewTransNo = *transNo;
    return true;
}

QList<LabelBatchRow> describeLabelBatch(DbConnection& db, const LabelState& state)
{
    QList<LabelBatchRow> rows;
    for (const LabelBatchLine& line : state.batch) {
        LabelBatchRow r{line.code, QString(), line.packSize, std::nullopt, line.count};
        bool ok = false;
        const qint64 code = line.code.trimmed().toLongLong(&ok);
        // A code that fails this test skips the query but still yields a row, so the list keeps
        // one row for each batch line, in batch order.
        if (ok && code >= std::numeric_limits<qint32>::min() && code <= std::numeric_limits<qint32>::max()) {
            const auto row = db.firstRowPrepared(QStringLiteral("SELECT PRODUCTS.PRODUCTNAME, STOCKMAST.SELLINGPRICE FROM STOCKMAST "
                                                                "LEFT JOIN PRODUCTS ON PRODUCTS.PRODUCTCODE = STOCKMAST.PRODUCTCODE WHERE ")
                                                     + QLatin1String(kBatchStockLine),
                                                 {qint32(code), labelPackSize(line.packSize).toVariant()});
            if (row) {
                r.description = row->value(0).toString();
                // A null price leaves the optional empty, so the window can tell a missing price
                // from a price of zero.
                if (!row->value(1).isNull()) r.price = Money::fromVariant(row->value(1));
            }
        }
        rows.append(r);
    }
    return rows;
}

bool previewBatch(LabelState& state)
{
    if (state.batchCount() < 1) {
        msgBox(QStringLiteral("No batches to print"), kLabelsTitle, MsgIcon::Warning);
        return false;
    }
    // Clearing the number keeps an earlier document from being drawn once the batch has been
    // emptied.
    state.previewTransNo = 0;
    return true;
}

QString GetDepartmentName(DbConnection& db, int deptId)
{
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID = ?"), {deptId});
    if (!row || row->value(0).isNull()) return {};
    return row->value(0).toString();
}

QByteArray labelPrinterText(const QString& text)
{
    // Windows-1252 is Latin-1 but for 0x80-0x9F, where it keeps these.
    static const QHash<char16_t, char> high = [] {
        // Entry i belongs to byte 0x80 + i. A zero marks a byte without a character and is left
        // out of the map.
        const char16_t codes[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        QHash<char16_t, char> h;
        for (int i = 0; i < 32; ++i)
            if (codes[i]) h.insert(codes[i], char(0x80 + i));
        return h;
    }();
    QByteArray out;
    out.reserve(text.size());
    // The loop runs over UTF-16 units, so a character outside the basic plane becomes two question
    // marks. Control characters below 0x20 pass through unchanged, so callers must blank them
    // first.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) out.append(char(u));
        else out.append(high.value(u, '?'));
    }
    return out;
}

bool openLabelJob(platform::RawPrintJob& job, const QString& printerName)
{
    const QString notReady = QStringLiteral("Label printer Not Ready");
    // An empty name never reaches the job. On success the job is left open, and the caller writes
    // to it and ends it.
    if (printerName.isEmpty()) {
        msgBox(notReady, QStringLiteral("Printing Error"), MsgIcon::Warning);
        return false;
    }
    return job.open(printerName, kLabelsTitle, notReady);
}

}  // namespace qm::stock
