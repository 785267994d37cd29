#include "documents/invoicepreview.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/branchsettings.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/figures.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "documents/documentloader.h"
#include "documents/receiptprint.h"
#include "transactions/documentrows.h"

#include <QSaveFile>
#include <QSqlQuery>
#include <utility>

namespace qm::documents {

namespace {

const QString kPreviewError = QStringLiteral("Invoice Preview Error");

void warn(const QString& text, const QString& title) { msgBox(text, title, MsgIcon::Warning); }

// For a tender type Y and a transaction number (bound first, with this
// branch's number after it, then again), what GetTransactionRate needs: whether
// TRANSACTIONTOTALS holds the tender's row of the transaction, that row's
// TENDEREXCHANGE, and the first line's BASECURRENCYRATE (of this branch's
// own document).
QString storedRateColumns(const Dialect& d)
{
    return QStringLiteral("TT.TRANSNO, TT.TENDEREXCHANGE, (") +
           d.limit(QStringLiteral("SELECT F.BASECURRENCYRATE FROM TRANSACTIONS F WHERE F.TRANSNO = ? AND ") +
                       pos::ownBranchRows(QStringLiteral("F.BRANCHNO")).sql + QStringLiteral(" ORDER BY F.TRANSLINENO"),
                   1) +
           QStringLiteral(")");
}
QString storedRateJoin()
{
    return QStringLiteral("LEFT JOIN TRANSACTIONTOTALS TT ON TT.TRANSNO = ? AND TT.TENDERTYPE = Y.TRANTYPE");
}

// A select of the newest `count` qualifying numbers of this branch's own
// documents (sales, sales returns and account payments, by the category of
// the line's tender; at the central branch a branch's documents stand beside
// them under the same numbers), newest first, from `low` on and below `high`
// (SQL expressions, whose values `bounds` holds, low's first; no upper end
// when `high` is empty), with the WITH clause it needs (empty where none)
// and the values each binds, in order.
// The qualifying tenders are a set each line read is checked against (a join
// would look TRANTYPE up for every line), and the categories are comparisons
// (SQLite builds a work table for a list of three or more). Where the engine
// reads index entries dearly, the numbers are walked down the document index
// one probe each (the newest qualifying line below the last number found), so
// a long document among them costs one probe, not a read of each of its
// lines.
struct NumbersSql {
    QString with, select;
    QVariantList withBinds, selectBinds;
};
NumbersSql newestQualifying(const Dialect& d, const QString& low, const QString& high, int count, const QVariantList& bounds = {})
{
    const Dialect::Condition own = pos::ownBranchRows(QStringLiteral("T.BRANCHNO"));
    const QString qualifying = d.inFewValues(QStringLiteral("T.TENDER_TYPE"), QStringLiteral("SELECT Y.TRANTYPE FROM TRANTYPE Y WHERE "
                                                                                            "Y.CATEGORYID = 1 OR Y.CATEGORYID = 2 "
                                                                                            "OR Y.CATEGORYID = 6")) +
                               QStringLiteral(" AND ") + own.sql;
    const bool capped = !high.isEmpty();
    NumbersSql n;
    if (d.walksIndexForKeys()) {
        const auto newest = [&](const QString& range) {
            return QStringLiteral("(") +
                   d.limit(QStringLiteral("SELECT T.TRANSNO FROM TRANSACTIONS T WHERE ") + range + QStringLiteral(" AND ") + qualifying +
                               QStringLiteral(" ORDER BY T.TRANSNO DESC"),
                           1) +
                   QStringLiteral(")");
        };
        n.with = QStringLiteral("WITH RECURSIVE D(N, C, LB) AS (SELECT ") +
                 newest(capped ? QStringLiteral("T.TRANSNO >= X.LB AND T.TRANSNO < X.HB") : QStringLiteral("T.TRANSNO >= X.LB")) +
                 QStringLiteral(", 1, X.LB FROM (SELECT ") + low + QStringLiteral(" AS LB") +
                 (capped ? QStringLiteral(", ") + high + QStringLiteral(" AS HB") : QString()) + QStringLiteral(") X UNION ALL SELECT ") +
                 newest(QStringLiteral("T.TRANSNO < D.N AND T.TRANSNO >= D.LB")) +
                 QStringLiteral(", D.C + 1, D.LB FROM D WHERE D.N IS NOT NULL AND D.C < %1) ").arg(count);
        n.select = QStringLiteral("SELECT D.N AS TRANSNO FROM D WHERE D.N IS NOT NULL");
        n.withBinds = own.binds + bounds + own.binds;
    } else {
        n.select = d.limit(QStringLiteral("SELECT DISTINCT T.TRANSNO FROM TRANSACTIONS T WHERE T.TRANSNO >= ") + low +
                               (capped ? QStringLiteral(" AND T.TRANSNO < ") + high : QString()) + QStringLiteral(" AND ") + qualifying +
                               QStringLiteral(" ORDER BY T.TRANSNO DESC"),
                           count);
        n.selectBinds = bounds + own.binds;
    }
    return n;
}

void notAvailable(const QString& form)
{
    warn(form + QStringLiteral(" is not available on this workstation."), kPreviewError);
}

}  // namespace

NavButtons navButtons(int arrayIndex, int noInvoices)
{
    NavButtons b;
    if (noInvoices <= 0) return b;
    b.prev = b.first = arrayIndex < noInvoices;
    b.next = b.last = arrayIndex > 1;
    return b;
}

std::optional<qint64> parseTransNo(const QString& text)
{
    if (typedBeyondLimit(Figure::DocumentNo, text)) return std::nullopt;
    // (Six decimals hold every number up to the limit; a rate's ten do not.)
    const auto n = Decimal<6>::parse(text.trimmed());
    if (!n) return std::nullopt;
    const Decimal<6> whole = n->rounded(0, Rounding::HalfEven);
    return whole.units() / Decimal<6>::factor;
}

QString transNoRefusal(const QString& text)
{
    if (typedBeyondLimit(Figure::DocumentNo, text)) return beyondLimitText(QStringLiteral("Trans No"), Figure::DocumentNo);
    return QStringLiteral("Invalid Transaction Number");
}

PrintPlan planPrint(bool is80ColPrinter, bool isFiscalPrinter, bool is32ColPrinter, bool isRevMax, const QString& qrText)
{
    if (is80ColPrinter) return {PrintRoute::Report, false, false};
    if (isFiscalPrinter) return {PrintRoute::Fiscal, true, false};
    if (is32ColPrinter) return {PrintRoute::Slip32, true, false};
    return {PrintRoute::Slip40, true, isRevMax && !qrText.trimmed().isEmpty()};
}

InvoicePreviewHooks& invoicePreviewHooks()
{
    static InvoicePreviewHooks hooks;
    return hooks;
}

InvoicePreview::InvoicePreview(DbConnection& db) : m_db(db) {}

void InvoicePreview::load()
{
    m_index = 0;
    m_tenderNames.clear();
    m_list.clear();
    m_listWhole = true;  // nothing to read further until the load has read the newest
    const Dialect& d = m_db.dialect();
    // One statement, three kinds of row (first column), in this order:
    //  0: the till's tender names (TRANTYPE of module 'POS') by name, each
    //     with whether it allows a discount (for the slips);
    //  1: one row with the CONTROLS row's NEXTTRANSACTIONNO and the SETUP
    //     switches, each with whether its table has a row;
    //  2: the newest qualifying numbers (at most Opening of them), newest
    //     first, from the list's lower bound (NEXTTRANSACTIONNO - Reach; 0
    //     without a CONTROLS row) on.
    // The names come first so that the name column sorts as TENDERTYPE does.
    // The first page needs only the newest number and whether an older one
    // follows (for the buttons); the older numbers are read at the first
    // step back (wholeList).
    const QString bound = QStringLiteral("COALESCE((") +
                          d.limit(QStringLiteral("SELECT COALESCE(NEXTTRANSACTIONNO, 0) - %1 FROM CONTROLS").arg(Reach), 1) + QStringLiteral("), 0)");
    const NumbersSql first = newestQualifying(d, bound, QString(), Opening);
    const QString sql =
        first.with +
        QStringLiteral("SELECT 0 AS K, TENDERTYPE AS NAME, CASE WHEN MAXDISCOUNT <> 0 THEN 1 ELSE 0 END AS N, NULL AS CONTROLSROW, "
                       "NULL AS SETUPROW, NULL AS TILLSLIPCOMPRESSED, NULL AS PRINTTENDEREDAMOUNT, NULL AS PRINTBRANCHNAME, "
                       "NULL AS PRICEBASEDONTENDEREXCHANGERATE, NULL AS PRICEBASEDONFIRSTTENDEREXCHANGERATE FROM TRANTYPE WHERE ") +
        d.textEquals(QStringLiteral("MODULE")) +
        QStringLiteral(" UNION ALL SELECT 1, NULL, C.NEXTTRANSACTIONNO, C.ONEROW, S.ONEROW, S.TILLSLIPCOMPRESSED, S.PRINTTENDEREDAMOUNT, "
                       "S.PRINTBRANCHNAME, S.PRICEBASEDONTENDEREXCHANGERATE, S.PRICEBASEDONFIRSTTENDEREXCHANGERATE "
                       "FROM (SELECT 1 AS ONEROW) O LEFT JOIN (") +
        d.limit(QStringLiteral("SELECT 1 AS ONEROW, NEXTTRANSACTIONNO FROM CONTROLS"), 1) + QStringLiteral(") C ON 1 = 1 LEFT JOIN (") +
        d.limit(QStringLiteral("SELECT 1 AS ONEROW, TILLSLIPCOMPRESSED, PRINTTENDEREDAMOUNT, PRINTBRANCHNAME, "
                               "PRICEBASEDONTENDEREXCHANGERATE, PRICEBASEDONFIRSTTENDEREXCHANGERATE FROM SETUP"),
                1) +
        QStringLiteral(") S ON 1 = 1 UNION ALL SELECT 2, NULL, L.TRANSNO, NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM (") + first.select +
        QStringLiteral(") L ORDER BY 1, 2, 3 DESC");
    QSqlQuery& q = m_db.execPrepared(sql, first.withBinds + QVariantList{QStringLiteral("POS")} + first.selectBinds);
    bool discount = false;
    bool setupMissing = false;
    while (q.next()) {
        switch (q.value(0).toInt()) {
        case 0:
            m_tenderNames << q.value(1).toString();
            discount = discount || q.value(2).toInt() != 0;
            break;
        case 1:
            if (!q.value(3).isNull()) {
                m_lowerBound = q.value(2).toLongLong() - Reach;
            } else {
                transNoText.clear();
                m_lowerBound = 0;
            }
            if (!q.value(4).isNull()) {
                tillSlipCompressed = yesNo(q.value(5));
                printTenderedAmount = yesNo(q.value(6));
                printBranchName = yesNo(q.value(7));
                useTenderRate = yesNo(q.value(8));
                useFirstTenderRate = yesNo(q.value(9));
            } else {
                setupMissing = true;
            }
            break;
        default:
            m_list << q.value(2).toLongLong();
        }
    }
    q.finish();
    // No SETUP row: the switches above stay as they were, the branch name
    // line follows the branch.
    if (setupMissing) printBranchName = branchSettings(m_db).printBranchName;
    m_listWhole = m_list.size() < Opening;
    m_tenderDiscount = discount;
    tenderText = m_tenderNames.value(0);
    if (!m_list.isEmpty()) transNoText = QString::number(m_list.first());
    m_index = 1;
}

void InvoicePreview::open()
{
    m_opened.reset();
    const bool own = m_db.transactionDepth() == 0;
    try {
        // Each statement here looks up by key, so one plan serves every
        // opening.
        LocalSettings onePlan(m_db, {m_db.dialect().withOnePlan()});
        load();
        if (!m_list.isEmpty() && !tenderText.isEmpty())
            m_opened = Opened{m_list.first(), tenderText, loadReprintDocument(m_db, m_list.first(), tenderText)};
        onePlan.end();
    } catch (const AppError&) {
        // (rolled back) Outside a transaction, as the window's other reads
        // run: a statement another till's upgrade made stale is prepared
        // again there, and the drawing reads the document itself.
        m_opened.reset();
        if (!own) throw;
        load();
    }
}

const QVector<qint64>& InvoicePreview::list()
{
    if (m_listWhole) return m_list;  // an empty list is always whole
    const NumbersSql older = newestQualifying(m_db.dialect(), QStringLiteral("CAST(? AS BIGINT)"), QStringLiteral("CAST(? AS BIGINT)"), Slots - 1,
                                              {m_lowerBound, m_list.first()});
    QSqlQuery& q = m_db.execPrepared(older.with + QStringLiteral("SELECT L.TRANSNO FROM (") + older.select + QStringLiteral(") L ORDER BY 1 DESC"),
                                     older.withBinds + older.selectBinds);
    QVector<qint64> whole{m_list.first()};
    while (q.next()) whole << q.value(0).toLongLong();
    q.finish();
    // Kept only once read whole: a failed read is tried again at the next step.
    m_list = std::move(whole);
    m_listWhole = true;
    return m_list;
}

Rate InvoicePreview::GetTransactionRate(const TenderRateRow& row) const
{
    if (!row.stored) return Rate();
    if (useFirstTenderRate) return Rate::fromVariant(row.storedExchange);
    if (useTenderRate) return Rate::fromVariant(row.firstLineBaseRate);
    return Rate();
}

void InvoicePreview::reRate()
{
    if (tenderText.isEmpty()) return;
    m_rate = Rate(1);
    // A number box that holds no document's number leaves the rate at 1:
    // the drawing or the print that follows says what is wrong with it.
    const std::optional<qint64> no = parseTransNo(transNoText);
    if (!no) return;
    // The tender by its exact name, whatever the letter case, with the
    // transaction's rows for it: the tender row of that type and the first
    // line's base-currency rate.
    const QString sql = tenderTypeNamedSql(m_db.dialect(), QStringLiteral("Y.TRANTYPE, Y.TENDEREXCHANGE, ") + storedRateColumns(m_db.dialect()),
                                           QStringLiteral("Y"), storedRateJoin());
    const QVariant number(*no);
    const auto row = m_db.firstRowPrepared(sql, QVariantList{number} + pos::ownBranchRows().binds + QVariantList{number, tenderText});
    if (!row) return;
    applyRate(row->value(1), {!row->value(2).isNull(), row->value(3), row->value(4)});
}

void InvoicePreview::applyRate(const QVariant& tenderExchange, const TenderRateRow& stored)
{
    if (useFirstTenderRate) m_rate = Rate::fromVariant(tenderExchange);
    else if (useTenderRate) m_rate = GetDefaultTenderRate();
    const Rate r = GetTransactionRate(stored);
    if (r > Rate()) m_rate = r;
}

void InvoicePreview::reRateGuarded()
{
    try {
        reRate();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

std::optional<QStringList> InvoicePreview::reRateAndDraw()
{
    const std::optional<qint64> no = parseTransNo(transNoText);
    m_reuseDoc = false;
    if (tenderText.isEmpty() || !no) {
        reRateGuarded();
        return drawPage();
    }
    // The tender's row comes with the document's read, and so do the
    // document's rows for it; the drawing then uses that document. Without
    // the document the tender is read on its own (and the drawing says the
    // transaction is not found).
    if (m_opened && m_opened->transNo == *no && m_opened->tenderText == tenderText) m_doc = std::move(m_opened->doc);
    else m_doc = loadReprintDocument(m_db, *no, tenderText);
    m_opened.reset();
    m_rate = Rate(1);
    if (!m_doc) {
        reRateGuarded();
    } else {
        if (m_doc->namedTender) {
            TenderRateRow stored;
            stored.firstLineBaseRate = m_doc->firstLineBaseRate;
            for (const ReprintTender& t : m_doc->tenders)
                if (t.tenderType == m_doc->namedTender->tranType) {
                    stored.stored = true;
                    stored.storedExchange = t.tenderExchange.toVariant();
                    break;
                }
            applyRate(m_doc->namedTender->tenderExchange, stored);
        }
        m_reuseDoc = true;
    }
    return drawPage();
}

bool InvoicePreview::IsForexTender()
{
    const auto row = m_db.firstRowPrepared(tenderTypeNamedSql(m_db.dialect(), QStringLiteral("ISFOREX")), {tenderText});
    return row && row->value(0).toInt() != 0;
}

bool InvoicePreview::first()
{
    if (noInvoices() == 0) return false;  // reads the whole list
    m_index = noInvoices();
    transNoText = QString::number(m_list.at(m_index - 1));
    return true;
}

bool InvoicePreview::last()
{
    if (noInvoices() == 0) return false;
    m_index = 1;
    transNoText = QString::number(m_list.at(0));
    return true;
}

bool InvoicePreview::next()
{
    if (m_index <= 1) return false;  // already at the newest: no slot before it
    --m_index;
    transNoText = QString::number(m_list.at(m_index - 1));
    return true;
}

bool InvoicePreview::prev()
{
    if (m_index >= noInvoices()) return false;  // already at the oldest: no slot after it (reads the whole list)
    ++m_index;
    const qint64 no = m_list.at(m_index - 1);
    transNoText = QString::number(no);
    // The document is read here for its type's tender and kept for the
    // drawing that follows.
    m_doc = loadReprintDocument(m_db, no);
    m_reuseDoc = true;
    const int type = m_doc ? m_doc->tranType : 0;
    QString name;
    if (type != 0 && m_doc->typeFound)
        name = m_doc->typeTenderName.isNull() ? GetTranTypeTender(int16_t(type)) : m_doc->typeTenderName;  // a Null name shows its box
    if (!name.isEmpty() && m_doc->tranTypeIsMoney) {
        tenderText = name;
        reRate();
    }
    return true;
}

SlipSettings InvoicePreview::slipSettings()
{
    // The workstation's part once per window; the tender-discount flag came
    // with the tender names.
    if (!m_slipSettings) m_slipSettings = workstationSlipSettings(m_db);
    if (!m_tenderDiscount) m_tenderDiscount = posTenderDiscount(m_db);
    SlipSettings s = *m_slipSettings;
    s.tenderDiscount = *m_tenderDiscount;
    s.compressedSlip = tillSlipCompressed;
    s.printTenderedAmount = printTenderedAmount;
    s.printBranchName = printBranchName;
    return s;
}

ReprintOptions InvoicePreview::options() const
{
    ReprintOptions o;
    o.applyTenderExchangeRates = useTenderRate;
    o.workstationTill = session().tillNo;
    o.transNoText = transNoText;
    o.now = Clock::now();
    return o;
}

void InvoicePreview::showMissingProducts(int n) const
{
    for (int i = 0; i < n; ++i)
        warn(QStringLiteral("Failed getting product description\r       Click OK to Continue"), kPreviewError);
}

std::optional<ReprintDocument> InvoicePreview::loadChecked(const QString& notFoundTitle, bool& numeric)
{
    const auto no = parseTransNo(transNoText);
    numeric = no.has_value();
    if (!no) {
        m_reuseDoc = false;
        warn(transNoRefusal(transNoText), kPreviewError);
        return std::nullopt;
    }
    // The document prev() or the last drawing read, when asked for and still
    // the one in the number box; else read now.
    const bool reuse = m_reuseDoc && m_doc && m_doc->transNo == *no;
    m_reuseDoc = false;
    if (!reuse) m_doc = loadReprintDocument(m_db, *no);
    const auto& doc = m_doc;
    if (!doc) {
        warn(QStringLiteral("Transaction not found"), notFoundTitle);
        return std::nullopt;
    }
    if (!doc->typeFound) {
        warn(QStringLiteral("Tender Type Not Found"), kPreviewError);
        tranType = 0;
        return std::nullopt;
    }
    return doc;
}

std::optional<QStringList> InvoicePreview::redrawPage()
{
    m_reuseDoc = true;
    return drawPage();
}

std::optional<QStringList> InvoicePreview::drawPage()
{
    const bool narrow = session().printers.is32Columns;
    bool numeric = false;
    const auto doc = loadChecked(QStringLiteral("Reprint Error"), numeric);
    if (numeric) {
        sums = ReprintSums();
        if (!narrow) {
            qrCode.clear();
            revMaxDeviceId.clear();
            fiscalDayCount.clear();
            zimraInvoiceNo.clear();
            zimraReceiptNo.clear();
        }
    }
    if (!doc) return std::nullopt;
    if (!narrow) {
        qrCode = doc->fiscalTransRef;
        revMaxDeviceId = doc->revMaxDeviceId;
        fiscalDayCount = doc->fiscalDayCount;
        zimraInvoiceNo = doc->zimraInvoiceNo;
        zimraReceiptNo = doc->zimraReceiptNo;
    }
    // The page names the transaction's tender in the tender box without
    // re-rating: the 40-column page when that tender is a money tender, the
    // 32-column page when the transaction's own type is one.
    tranType = narrow ? doc->tranType : doc->tenderType;
    if (narrow ? doc->tranTypeIsMoney : doc->tenderTypeIsMoney) tenderText = doc->tenderName;
    const ReprintResult r = narrow ? PreviewInvoice_32Cols(*doc, slipSettings(), options(), m_rate)
                                   : PreviewInvoice(*doc, slipSettings(), options(), m_rate);
    sums = r.sums;
    showMissingProducts(r.missingProducts);
    if (r.error) showStandardError(*r.error);
    return r.lines;
}

void InvoicePreview::writeReprint(bool narrow)
{
    bool numeric = false;
    m_reuseDoc = false;  // a copy is printed from what is stored now
    const auto doc = loadChecked(kPreviewError, numeric);
    if (numeric) sums = ReprintSums();
    if (!doc) return;
    tranType = doc->tranType;
    operatorName = doc->operatorName;
    const ReprintResult r = narrow ? WriteReprintINV_32Cols(*doc, slipSettings(), options(), m_rate)
                                   : WriteReprintINV(*doc, slipSettings(), options(), m_rate);
    sums = r.sums;
    showMissingProducts(r.missingProducts);
    QSaveFile f(receiptFilePath());
    const QByteArray bytes = r.bytes();
    if (!f.open(QIODevice::WriteOnly)) throw AppError::pathFileAccess();
    keepToOwner(f);
    if (!(f.write(bytes) == bytes.size() && f.commit())) throw AppError::pathFileAccess();
    if (r.error) {
        // What was written before the failure stays in the file; nothing is printed.
        showStandardError(*r.error);
        return;
    }
    if (!narrow && session().printers.graphicTill) {
        if (invoicePreviewHooks().PrintGraphicReprint) invoicePreviewHooks().PrintGraphicReprint(*this, *doc, m_rate);
        else notAvailable(QStringLiteral("The graphic slip copy"));
        return;
    }
    PrintReceiptFile();
}

void InvoicePreview::print()
{
    const SessionPrinters& printers = session().printers;
    const PrintPlan plan =
        planPrint(printers.is80Columns, branchSettings(m_db).isFiscalPrinter, printers.is32Columns, g().IsRevMax, qrCode);
    const InvoicePreviewHooks& hooks = invoicePreviewHooks();
    qrPicture = QImage();  // a picture is drawn only when this print asked for it
    if (plan.route == PrintRoute::Report) {
        if (hooks.PrintCrystalReprint) hooks.PrintCrystalReprint(*this);
        else notAvailable(QStringLiteral("The report invoice copy"));
        return;
    }
    // A failed re-rating shows its box; the print goes on with the rate as
    // far as it was set, and reports a bad number itself.
    reRateGuarded();
    switch (plan.route) {
    case PrintRoute::Fiscal: {
        const auto no = parseTransNo(transNoText);
        if (!no) {
            warn(transNoRefusal(transNoText), kPreviewError);
            return;
        }
        if (hooks.PrintFiscalTransactionSlip) hooks.PrintFiscalTransactionSlip(*no, m_rate);
        else notAvailable(QStringLiteral("The fiscal printer copy"));
        return;
    }
    case PrintRoute::Slip32:
        writeReprint(true);
        return;
    default:
        break;
    }
    if (plan.requestQr) {
        if (!hooks.RequestRevMaxQRCode) notAvailable(QStringLiteral("The fiscal device's QR code"));
        else if (!hooks.RequestRevMaxQRCode(*this)) return;
    }
    writeReprint(false);
}

}  // namespace qm::documents
