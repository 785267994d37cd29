/*
 * Carries out a run that makes a compound from its recipe or takes it apart again. The kind of run
 * is reduced to one record of texts and flags, and the ingredient sign in it decides which side
 * gives stock and which receives it. A caller looks up the two transaction types, may take
 * document numbers ahead, and passes both to runProduction. That function checks the figures,
 * moves the stock, may ask about the trading day, settles the numbers and writes the rows, in that
 * order. Its refusals are early returns ahead of the commit, so the order of the steps decides
 * which refusal is reported first.
 */
#include "stock/manufacture.h"

#include "core/figures.h"

#include "catalogue/stockledger.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/settingsrow.h"
#include "transactions/documentrows.h"

#include <QSet>
#include <vector>

namespace qm::stock {

namespace {

// Where compounds and their ingredients are made and taken apart.
constexpr int kManufactureWarehouse = 1;

// One draw from this counter covers both documents of a run, while the next two counters give one
// document number each. The transaction numbers of a run are therefore neighbours, but its
// document numbers need not be.
const QString kRunTransCounter = QStringLiteral("NEXTTRANSACTIONNO");
const QString kIngredientsCounter = QStringLiteral("NEXTSTKTAKERETURNDOCNO");
const QString kCompoundCounter = QStringLiteral("NEXTSTKTAKERECEIVEDOCNO");

// Where several rows carry the module, the first in TRANTYPE order is used, so the choice stays
// the same from call to call.
std::optional<int> manufactureTypeOf(DbConnection& db, const QString& module)
{
    const auto row = db.firstRow(db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE %1 ORDER BY TRANTYPE")
                                                        .arg(db.dialect().textEquals(QStringLiteral("MODULE"))),
                                                    1),
                                 {module});
    // A null type is treated like a missing row; otherwise toInt would turn it into type 0.
    if (!row || row->value(0).isNull()) return std::nullopt;
    return row->value(0).toInt();
}

// Opens no transaction of its own: both callers hold one, and the counters move on only if that
// one commits. If the first draw gives 500, the ingredients document gets 500 and the compound
// document 501.
ManufactureNumbers takeRunNumbers(DbConnection& db)
{
    ManufactureNumbers n;
    n.ingredientsTransNo = Counters::take(db, kRunTransCounter, 2);
    n.compoundTransNo = n.ingredientsTransNo + 1;
    // The results are read by position, so the order of the names in this list must match the two
    // lines below.
    const QList<qint64> docs = Counters::take(db, QStringList{kIngredientsCounter, kCompoundCounter});
    n.ingredientsDocNo = docs.at(0);
    n.compoundDocNo = docs.at(1);
    return n;
}

// Builds the key both for the movements and for recognising lines in a refusal, so the two compare
// equal.
catalogue::StockLineKey manufactureLine(int productCode, const Quantity& packSize) { return {productCode, packSize, kManufactureWarehouse}; }

}  // namespace

// The records are function statics, so the returned reference stays valid after the call.
const RunKindText& runKindText(RunKind kind)
{
    // The values are given by position in the order of RunKindText's fields; a field added in the
    // middle of that struct must be added at the same place in both records.
    static const RunKindText manufacture{QStringLiteral("Compounds Manufacture"),
                                         true,
                                         false,
                                         QStringLiteral("There is not enough stock of the following ingredients :"),
                                         QStringLiteral(" to Manufacture"),
                                         QStringLiteral("Manufacturing Error"),
                                         false,
                                         QStringLiteral("Compound Manufactured successfully"),
                                         QStringLiteral("Manufacturing"),
                                         -1};
    static const RunKindText deManufacture{QStringLiteral("Compounds De-Manufacture"),
                                           false,
                                           true,
                                           QStringLiteral("There is not enough stock of "),
                                           QStringLiteral(" to De-Manufacture"),
                                           QStringLiteral("De-Manufacturing Error"),
                                           true,
                                           QStringLiteral("Compound De-Manufactured successfully"),
                                           QStringLiteral("De-Manufacture"),
                                           +1};
    return kind == RunKind::Manufacture ? manufacture : deManufacture;
}

// Each name brings its own line end, so the tail starts on a fresh line: two names give four
// lines, head, name, name, tail.
QString shortageText(RunKind kind, const QStringList& names)
{
    const RunKindText& k = runKindText(kind);
    QString list;
    for (const QString& n : names) list += n + QLatin1Char('\n');
    return k.shortHead + QLatin1Char('\n') + list + k.shortTail;
}

// Both types or nothing, since a run stamps its rows with one or the other according to which way
// the stock goes.
std::optional<ManufactureTypes> manufactureTypes(DbConnection& db)
{
    const auto receiving = manufactureTypeOf(db, QStringLiteral("ManufactureReceiving"));
    if (!receiving) return std::nullopt;
    const auto returns = manufactureTypeOf(db, QStringLiteral("ManufactureReturns"));
    if (!returns) return std::nullopt;
    return ManufactureTypes{*receiving, *returns};
}

// Numbers taken here are spent even if the run is later refused or never started, which leaves a
// gap in the sequence.
std::optional<ManufactureNumbers> takeManufactureNumbers(DbConnection& db)
{
    return writeDocument(db, [&db]() -> std::optional<ManufactureNumbers> {
        Transaction tx(db);
        if (!SettingsRow::controlsExists(db)) return std::nullopt;
        const ManufactureNumbers n = takeRunNumbers(db);
        tx.commit();
        return n;
    });
}

RunResult runProduction(DbConnection& db, const ProductionRun& run)
{
    const RunKindText& kind = runKindText(run.kind);
    const int ingredientSign = kind.ingredientSign;
    // Used for the limit test, the stock movement and the document row alike, so the three cannot
    // disagree: 5 units of a line needing 0.25 give 1.25.
    const auto amountOf = [&run](const RecipeLine& l) { return run.units.mul(l.quantity); };
    const catalogue::StockLineKey compoundKey = manufactureLine(run.compound.productCode, run.compound.packSize);

    // The units, and the units each line moves, within the quantities'
    // limit before anything is written.
    if (beyondLimit(Figure::Quantity, run.units)) {
        RunResult out;
        out.outcome = RunOutcome::BeyondLimit;
        out.beyond = beyondLimitText(QStringLiteral("Number of Units"), Figure::Quantity);
        return out;
    }
    // The multiplication is handed over as a function so that the check itself carries it out. The
    // first line beyond the limit ends the run and is named in the message.
    for (const RecipeLine& l : run.lines)
        if (!workedOutWithin(Figure::Quantity, [&] { return amountOf(l); })) {
            RunResult out;
            out.outcome = RunOutcome::BeyondLimit;
            out.beyond = l.ingredient + QStringLiteral(": ") + beyondLimitText(QStringLiteral("Quantity"), Figure::Quantity);
            return out;
        }

    return writeDocument(db, [&]() -> RunResult {
        RunResult out;
        Transaction tx(db);
        if (const auto moved = movedRecipeProduct(db, run.compound.productCode, run.compound.picked, run.lines)) {
            out.outcome = RunOutcome::Moved;
            out.moved = *moved;
            return out;
        }

        // The stock first, each line locked as it moves: what a line gives
        // is tested there, so no other workstation takes it in between.
        std::vector<catalogue::StockMovement> moves;
        moves.reserve(size_t(run.lines.size()) + 1);
        // Refuse and refuseShortage are what lead to the two exceptions caught below; a movement
        // without them would not be stopped for a missing line or for too little stock.
        const auto move = [&moves](const catalogue::StockLineKey& key, const Quantity& units) {
            catalogue::StockMovement m;
            m.line = key;
            m.units = units;
            m.kind = catalogue::MovementKind::Manufacture;
            m.ifMissing = catalogue::MissingLine::Refuse;
            m.refuseShortage = true;
            moves.push_back(m);
        };
        // The sign turns recipe amounts into movements. For 3 units of a recipe needing 2 of an
        // ingredient, a manufacture moves the ingredient by -6 and the compound by +3; a
        // de-manufacture moves them by +6 and -3.
        for (const RecipeLine& l : run.lines) {
            const Quantity amount = amountOf(l);
            move(manufactureLine(l.productCode, l.packSize), ingredientSign < 0 ? Quantity() - amount : amount);
        }
        move(compoundKey, ingredientSign < 0 ? run.units : Quantity() - run.units);
        try {
            catalogue::postStock(db, moves);
        } catch (const catalogue::StockRefusal& e) {
            out.outcome = RunOutcome::NoStockLine;
            // The compound is the assumed culprit, replaced when the refused line turns out to be
            // an ingredient's.
            out.missingName = run.compound.name;
            for (const RecipeLine& l : run.lines)
                if (manufactureLine(l.productCode, l.packSize) == e.line) {
                    out.missingName = l.ingredient;
                    break;
                }
            return out;  // the transaction rolls back
        } catch (const catalogue::StockShortage& e) {
            QSet<QString> shortKeys;
            // A text form of the key, so that it can go in a QSet. The slashes keep the parts
            // apart: 1 and 23 do not read the same as 12 and 3.
            const auto keyText = [](const catalogue::StockLineKey& k) {
                return QStringLiteral("%1/%2/%3").arg(k.productCode).arg(k.packSize.toString()).arg(k.warehouse);
            };
            for (const catalogue::ShortLine& s : e.lines) shortKeys.insert(keyText(s.line));
            out.outcome = RunOutcome::Short;
            // Ingredients are named only when they give stock; in a de-manufacture they receive
            // it. Two recipe lines on the same short stock line are both named.
            if (ingredientSign < 0) {
                for (const RecipeLine& l : run.lines)
                    if (shortKeys.contains(keyText(manufactureLine(l.productCode, l.packSize)))) out.shortNames << l.ingredient;
            }
            // The compound is named when it is the side giving stock. In a manufacture it is named
            // only if no ingredient was, so that the message does not appear without a name.
            if (shortKeys.contains(keyText(compoundKey)) && (ingredientSign > 0 || out.shortNames.isEmpty()))
                out.shortNames << run.compound.name;
            return out;
        }
        // The stock has already moved inside the transaction here, so a return from this block
        // relies on the missing commit to undo it. Without a callback the day is not tested.
        if (kind.testsTradingDay && run.tradingDayOpen) {
            const TradingDay day = run.tradingDayOpen();
            if (day != TradingDay::Open) {
                out.outcome = day == TradingDay::Unread ? RunOutcome::TradingDayUnread : RunOutcome::TradingDayClosed;
                return out;
            }
        }

        // The numbers last among the locks.
        out.numbers = run.numbers ? *run.numbers : takeRunNumbers(db);

        // Rows that take stock out are posted here and now: they carry the
        // operator's confirmation, so the stock-exit confirmation never
        // takes their stock a second time.
        const auto stamp = [&](pos::DocumentRow& r, bool falls) {
            r.branchNo = run.branchNo;
            r.accountId = 0;
            r.warehouse = kManufactureWarehouse;
            // The type follows the direction of the stock, so the two documents exchange types
            // between the kinds of run.
            r.tranType = falls ? run.types.returns : run.types.receiving;
            r.userId = run.userId;
            r.timeTrans = run.today;
            r.tTime = run.time;
            r.confirmedBy = falls ? run.userId : 0;
            r.disconfirmedBy = 0;
            r.authorizedBy = 0;
        };
        QList<pos::DocumentRow> rows;
        rows.reserve(run.lines.size() + 1);
        int lineNo = 0;
        for (const RecipeLine& l : run.lines) {
            pos::DocumentRow r;
            stamp(r, ingredientSign < 0);
            r.docNo = out.numbers.ingredientsDocNo;
            r.transNo = out.numbers.ingredientsTransNo;
            r.transLineNo = ++lineNo;
            r.productCode = l.productCode;
            r.packSize = l.packSize;
            // Unlike tranType, this stays with the document: an ingredient row of a de-manufacture
            // has the receiving type but still the returns tender type.
            r.tenderType = run.types.returns;
            r.costInForex = Money();
            // Stored without the movement's sign; the direction is told by tranType.
            r.quantity = amountOf(l);
            r.costPrice = l.cost;
            const Money lineCost = l.lineCost.convert<4>();
            r.sellingPrice = lineCost;
            r.priceB4Tax = lineCost;
            rows.append(r);
        }
        pos::DocumentRow c;
        // The compound goes the opposite way to the ingredients, hence the reversed test.
        stamp(c, ingredientSign > 0);
        c.docNo = out.numbers.compoundDocNo;
        c.transNo = out.numbers.compoundTransNo;
        c.transLineNo = 1;
        c.productCode = run.compound.productCode;
        c.packSize = run.compound.packSize;
        c.tenderType = run.types.receiving;
        c.quantity = run.units;
        c.costPrice = run.compound.cost;
        c.sellingPrice = run.compound.selling;
        c.priceB4Tax = run.compound.selling;
        rows.append(c);
        pos::writeDocumentRows(db, rows);
        // Stock, rows and any numbers taken inside the run become permanent together here.
        tx.commit();
        return out;
    });
}

}  // namespace qm::stock
