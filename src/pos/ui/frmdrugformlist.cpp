/*
 * Lists dosage forms by name prefix and hands back the one chosen. fill() and pick() share one
 * cell order, code, name and usage, so a change in one needs the same in the other.
 */
#include "pos/ui/frmdrugformlist.h"

#include "core/globals.h"

#include <QTableWidget>

namespace qm::pos {

frmDrugFormList::frmDrugFormList(QWidget* parent) : PickListWindow(QStringLiteral("frmDrugFormList"), QStringLiteral("Drug Form"), parent)
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(5085), ui::fromTwips(3885));
    grid()->setObjectName(QStringLiteral("dgForm"));
    grid()->setGeometry(0, 0, ui::fromTwips(5055), ui::fromTwips(3855));
    // The first column has no cell in the rows: cell 0, the code, stands in column 1, under its
    // caption.
    setColumns({{QString(), ui::fromTwips(200)},
                {QStringLiteral("Code"), ui::fromTwips(800)},
                {QStringLiteral("Form"), ui::fromTwips(1700)},
                {QStringLiteral("Usage"), ui::fromTwips(2000)}});
}

void frmDrugFormList::fill()
{
    clearResult();
    QList<QStringList> rows;
    for (const FormRow& f : dosageForms(db(), m_search.namePrefix)) rows << QStringList{f.code, f.name, f.usage};
    setRows(rows);
}

bool frmDrugFormList::pick(const QStringList& cells)
{
    // The empty row of a list without forms is no choice.
    if (cells.value(0).isEmpty()) return false;
    setResult(FormRow{cells.value(0), cells.value(1), cells.value(2)});
    return true;
}

void frmDrugFormList::cancel() { clearResult(); }

}  // namespace qm::pos
