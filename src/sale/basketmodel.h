#pragma once
// The sale's basket: typed lines behind the basket grid. Adding a line,
// changing a quantity and removing a line touch only that line (and, for a
// removal, the positions after it); nothing walks the basket to total it.

#include "sale/saleline.h"

#include <QAbstractTableModel>
#include <QList>

Q_DECLARE_TYPEINFO(qm::pos::SaleLine, Q_RELOCATABLE_TYPE);

namespace qm::pos {

class BasketModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BasketModel(QObject* parent = nullptr);

    int lineCount() const { return int(m_lines.size()); }
    const SaleLine& line(int row) const { return m_lines.at(row); }

    void append(const SaleLine& line);
    void setQuantity(int row, Quantity quantity);
    void remove(int row);
    void clear();

    // The text of one cell as the grid shows it.
    static QString cellText(const SaleLine& line, int column);
    // The caption above a column (" Code", "Unit Price ", ...; empty for the
    // hidden columns).
    static QString caption(int column);
    static bool isHiddenColumn(int column) { return column > ColLineTotal; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<SaleLine> m_lines;
};

}  // namespace qm::pos
