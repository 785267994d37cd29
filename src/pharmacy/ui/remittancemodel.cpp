/*
 * Presents the lines of a RemittanceCapture as a read-only table. The model holds a reference and
 * no copy, so the capture must outlive it, and whoever changes the lines must call refresh() for
 * the views to follow.
 */
#include "pharmacy/ui/remittancemodel.h"

#include "core/formats.h"

namespace qm::pharmacy {

RemittanceModel::RemittanceModel(const RemittanceCapture& capture, QObject* parent) : QAbstractTableModel(parent), m_capture(capture) {}

// A full reset makes attached views ask for row count and cells again; it also clears their
// selection and current cell.
void RemittanceModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int RemittanceModel::rowCount(const QModelIndex& parent) const
{
    // A cell has no children in a table, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_capture.lines().size());
}

int RemittanceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RemittanceModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the lines as they are now, because the capture can shrink before
    // refresh() is called.
    if (!index.isValid() || index.row() >= m_capture.lines().size()) return {};
    if (role == Qt::TextAlignmentRole && (index.column() == Claimed || index.column() == Awarded))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    const RemittanceLine& l = m_capture.lines().at(index.row());
    switch (index.column()) {
    case ScriptNo: return QString::number(l.scriptNo);
    case PatientName: return l.patientName;
    case Claimed: return fmt::money(l.claimed);
    case Awarded: return fmt::money(l.awarded);
    case MemberCode: return QString::number(l.memberCode);
    case PrevAwards: return fmt::plain(l.prevAwards);
    case DependentId: return QString::number(l.dependentId);
    case ScriptRate: return fmt::plain(l.rate);
    default: return {};
    }
}

QVariant RemittanceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The order follows the Column enum; the last four columns have empty captions.
    static const char* const kCaptions[] = {"Script No", "Patient Name", "Claimed", "Awarded", "", "", "", ""};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
    return QString::fromLatin1(kCaptions[section]);
}

}  // namespace qm::pharmacy
