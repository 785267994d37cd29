#pragma once
// The claims grid of the remittance window: the captured lines as they are
// held, shown in eight columns (script, patient, claimed, awarded and the
// hidden member code, previous awards, dependant and script rate).
#include "pharmacy/remittance.h"

#include <QAbstractTableModel>

namespace qm::pharmacy {

class RemittanceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ScriptNo, PatientName, Claimed, Awarded, MemberCode, PrevAwards, DependentId, ScriptRate, ColumnCount };

    explicit RemittanceModel(const RemittanceCapture& capture, QObject* parent = nullptr);
    // Shows the capture's lines again after they changed.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const RemittanceCapture& m_capture;
};

}  // namespace qm::pharmacy
