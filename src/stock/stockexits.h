#pragma once
// What the documents that take stock out of the branch in one save (a return
// to a supplier, a despatch to another branch) do alike: the lines grid's
// cells, the stock movements of the lines, the rows and the save's trading
// day check.

#include "catalogue/stockledger.h"
#include "core/money.h"
#include "core/settingsrow.h"
#include "stock/documentlines.h"
#include "stock/exitconfirmation.h"
#include "stock/stockdocument.h"
#include "stock/warehouse.h"

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <vector>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// What an exit document's window reads when it opens.
struct ExitSetup {
    int tranType = 0;                      // the lowest TRANTYPE of the document's module; 0 for none
    bool disableSaleIntoNegative = false;  // SETUP.DISABLESALEINTONEGATIVE
    bool printRatedValues = false;         // SETUP.PRINTRATEDVALUES
    bool reauthorize = false;              // SETUP.REAUTHORIZESTOCKADJUSTMENTS: exits wait for confirmation
    QList<Warehouse> warehouses;           // by name
};
// Reads them into `s`, the type by its MODULE (`module`, matched as `match`
// says); the SETUP row it read, with the `moreSetup`
// columns besides, for the caller's own settings.
SettingsRow loadExitSetup(DbConnection& db, ExitSetup& s, ModuleMatch match, const QString& module,
                          const QStringList& moreSetup);

// A line leaving the branch: its product, units, pack size, VAT code and
// warehouse; the document's own line adds its prices per pack.
struct ExitLine {
    int productCode = 0;
    QString description;
    Quantity units;
    Quantity packSize = Quantity(1);
    int taxCode = 0;
    int warehouse = 1;
    // The product as the line was picked from it (core/pickedrecord.h);
    // none when the line was not picked so.
    std::optional<QString> picked{};
    catalogue::StockLineKey stockLine() const { return {productCode, packSize, warehouse}; }
};

// An exit document as its save hands it over: what a return and a despatch
// hold alike.
template <class Line>
struct StockExit {
    int tranType = 0;
    bool reauthorize = false;  // the stock waits for a second person's confirmation
    QList<Line> lines;
    int authorisedBy = 0;
    int authoriserTwo = 0;
    int userId = 0;
    int tillNo = 0;
    QString branchNo;  // this branch
    QDateTime at;
    DocumentRowHead rowHead(Rate baseCurrencyRate) const
    {
        return {branchNo, tranType, userId, tillNo, authorisedBy, authoriserTwo, baseCurrencyRate, at.date(), at.time()};
    }
};

// A line of an exit document's grid in `column` as `role` shows it: the
// code, the description, the units, the cost per pack
// ("###,###,###,##0.0000") and the line's value ("###,###,###,##0.00"),
// aligned; then, shown plain, the pack size and the code again.
QVariant exitLineCell(int column, int role, int productCode, const QString& description, Quantity units, Money packCost, Money value,
                      Quantity packSize);

// The lines of an exit document as its grid's table model, each shown as
// exitLineCell says with its cost per pack `Cost` and its value `Value`.
template <class Line, Money Line::*Cost, Money (Line::*Value)() const>
class ExitLineModel : public DocumentLineModel<Line> {
public:
    ExitLineModel(int columns, QObject* parent) : DocumentLineModel<Line>(columns, parent) {}
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= this->count()) return {};
        const Line& l = this->at(index.row());
        return exitLineCell(index.column(), role, l.productCode, l.description, l.units, l.*Cost, (l.*Value)(), l.packSize);
    }
};

// One movement a line on its stock line, in the lines' order: its units off
// when `unitsLeave`, else none; a missing line moves nothing.
template <class Line>
std::vector<catalogue::StockMovement> exitMovements(const QList<Line>& lines, catalogue::MovementKind kind,
                                                    const catalogue::StockStamp& stamp, bool unitsLeave, bool refuseShortage = false)
{
    std::vector<catalogue::StockMovement> moves;
    moves.reserve(size_t(lines.size()));
    for (const Line& l : lines) {
        catalogue::StockMovement m;
        m.line = l.stockLine();
        m.units = unitsLeave ? Quantity() - l.units : Quantity();
        m.kind = kind;
        m.ifMissing = catalogue::MissingLine::MoveNone;
        m.stamp = stamp;
        m.refuseShortage = refuseShortage;
        moves.push_back(m);
    }
    return moves;
}

// A line's row: the head's and the stock line's columns, the prices per
// pack, its value in ACC_PAYMENT (LINETOTAL 0) and the confirmation marks.
pos::DocumentRow exitRow(const StockDocumentNumbers& numbers, int lineNo, const DocumentRowHead& head, const ExitLine& line, Money cost,
                         Money selling, Money value, const ExitMarks& marks);

// Whether `day` lies in the newest open trading period.
bool tradingDayOpenOn(DbConnection& db, const QDate& day);

}  // namespace qm::stock
