/*
 * Feeds the basket grid from a list of sale lines, one row to a line. Each change is bracketed by
 * the notices Qt's model contract asks for, so an attached view stays in step with the list. Reads
 * come back through data and headerData, which take their text from the static cellText and
 * caption; those two can also be called without a model.
 */
#include "sale/basketmodel.h"

#include "core/formats.h"

namespace qm::pos {

BasketModel::BasketModel(QObject* parent) : QAbstractTableModel(parent) {}

void BasketModel::append(const SaleLine& line)
{
    const int row = lineCount();
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
}

void BasketModel::setQuantity(int row, Quantity quantity)
{
    // The row must already exist; a new line comes in through append.
    m_lines[row].quantity = quantity;
    // The line total depends on the quantity and is not stored, so the signal runs as far as the
    // total's cell; otherwise a view would go on showing the old total.
    emit dataChanged(index(row, ColQuantity), index(row, ColLineTotal));
}

void BasketModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
}

void BasketModel::clear()
{
    // Clearing an empty basket stays silent, because a model reset makes views drop their
    // selection and reload.
    if (m_lines.isEmpty()) return;
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

QString BasketModel::cellText(const SaleLine& l, int column)
{
    switch (column) {
    case ColCode: return QString::number(l.productCode);
    case ColDescription: return l.description;
    case ColPackSize: return plainNumber(l.packSize);
    case ColQuantity: return plainNumber(l.quantity);
    case ColPrice: return fmt::money(l.price);
    // A refund on the line is shown in place of the exact total.
    case ColLineTotal: return fmt::money(l.refund.value_or(l.exactTotal()));
    case ColPriceExVat: return l.priceExVat.toString(2);
    case ColCost: return plainNumber(l.cost);
    case ColScriptNo: return l.scriptNo > 0 ? QString::number(l.scriptNo) : QString();
    case ColVatCode: return textOf(l.vatCode);
    // Three outcomes: a shortfall without a value gives a blank cell, otherwise the cell reads
    // True or False.
    case ColShortfall: return l.shortfall ? (*l.shortfall ? QStringLiteral("True") : QStringLiteral("False")) : QString();
    case ColWarehouse: return textOf(l.warehouse);
    case ColBatchNo: return l.batchNo;
    case ColBatchExpiry: return l.batchExpiry.isValid() ? fmt::date(l.batchExpiry) : QString();
    default: return {};
    }
}

QString BasketModel::caption(int column)
{
    switch (column) {
    case ColCode: return QStringLiteral(" Code");
    case ColDescription: return QStringLiteral(" Description");
    case ColPackSize: return QStringLiteral(" Pack Size");
    case ColQuantity: return QStringLiteral(" Quantity");
    case ColPrice: return QStringLiteral("Unit Price ");
    case ColLineTotal: return QStringLiteral("Total ");
    default: return {};
    }
}

// A table has no child rows, so a valid parent must answer 0, or a view could take the cells for
// tree nodes.
int BasketModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : lineCount(); }

int BasketModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : BasketColumnCount; }

QVariant BasketModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= lineCount()) return {};
    if (role == Qt::DisplayRole) return cellText(m_lines.at(index.row()), index.column());
    if (role == Qt::TextAlignmentRole) {
        // The two money columns align right. headerData makes the same test for the captions, so
        // the two must change together.
        const bool right = index.column() == ColPrice || index.column() == ColLineTotal;
        return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant BasketModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows carry no header text, only columns do.
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return caption(section);
    if (role == Qt::TextAlignmentRole) {
        const bool right = section == ColPrice || section == ColLineTotal;
        return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

}  // namespace qm::pos
