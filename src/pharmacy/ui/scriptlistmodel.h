#pragma once
// The rows of the scripts picking window: one due script each, with the
// cashier's mark kept beside it (MarkRole) and painted magenta.

#include "pharmacy/scriptlist.h"

#include <QAbstractTableModel>
#include <QList>

namespace qm::pharmacy {

class ScriptListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int MarkRole = Qt::UserRole + 1;
    enum Column { ColFixed, ColScriptNo, ColPatient, ColMedAid, ColDate, ColAmount, ColHidden, ColumnCount };

    explicit ScriptListModel(QObject* parent = nullptr);

    void setScripts(const QList<DueScript>& scripts);
    const DueScript& script(int row) const { return m_rows.at(row).script; }
    int scriptCount() const { return int(m_rows.size()); }
    bool isMarked(int row) const { return m_rows.at(row).marked; }
    void setMarked(int row, bool marked);
    void toggleMark(int row) { setMarked(row, !isMarked(row)); }
    // The row of a script number; -1 when not listed.
    int rowOf(int scriptNo) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        DueScript script;
        bool marked = false;
    };
    QList<Row> m_rows;
};

}  // namespace qm::pharmacy
