/*
 * Holds the due scripts of the picking window, each paired with its mark, and turns them into
 * table cells. setScripts() replaces the whole list; setMarked() is the one place where a mark
 * changes afterwards, and it tells the views. Row numbers are valid only until the next
 * setScripts(), and script() and isMarked() leave the range check to the caller.
 */
#include "pharmacy/ui/scriptlistmodel.h"

#include "core/formats.h"

#include <QColor>

namespace qm::pharmacy {

ScriptListModel::ScriptListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ScriptListModel::setScripts(const QList<DueScript>& scripts)
{
    beginResetModel();
    m_rows.clear();
    // Each script starts unmarked, so reloading the same list drops earlier marks.
    for (const DueScript& s : scripts) m_rows.append(Row{s, false});
    endResetModel();
}

void ScriptListModel::setMarked(int row, bool marked)
{
    // A row out of range or a mark that would not change ends here, without a needless repaint.
    if (row < 0 || row >= scriptCount() || m_rows[row].marked == marked) return;
    m_rows[row].marked = marked;
    // The mark colours the whole row except ColFixed, so the signal spans all the other columns.
    emit dataChanged(index(row, ColScriptNo), index(row, ColHidden));
}

// Searches from the top and returns the first match.
int ScriptListModel::rowOf(int scriptNo) const
{
    for (int r = 0; r < scriptCount(); ++r)
        if (m_rows.at(r).script.scriptNo == scriptNo) return r;
    return -1;
}

int ScriptListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : scriptCount(); }

int ScriptListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ScriptListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= scriptCount()) return {};
    const Row& r = m_rows.at(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case ColScriptNo: return QString::number(r.script.scriptNo);
        case ColPatient: return r.script.patient;
        case ColMedAid: return r.script.medicalAid;
        case ColDate: return r.script.dispensed.date().toString(QStringLiteral("dd/MM/yyyy"));
        case ColAmount: return fmt::money(r.script.amount);
        // ColFixed and ColHidden have no text.
        default: return {};
        }
    case Qt::TextAlignmentRole:
        if (c == ColAmount) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (c == ColScriptNo) return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // Unmarked cells are given white explicitly; ColFixed returns nothing and keeps the view's
        // own background.
        if (c != ColFixed) return r.marked ? QColor(255, 0, 255) : QColor(Qt::white);
        return {};
    case MarkRole: return r.marked;
    default: return {};
    }
}

QVariant ScriptListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case ColScriptNo: return QStringLiteral("Script No");
        case ColPatient: return QStringLiteral("Patient");
        case ColMedAid: return QStringLiteral("Med Aid");
        case ColDate: return QStringLiteral("Date");
        case ColAmount: return QStringLiteral("Amount");
        default: return QString();
        }
    }
    // The caption of the amount column is set right to stand over its figures.
    if (role == Qt::TextAlignmentRole) return int((section == ColAmount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

}  // namespace qm::pharmacy
