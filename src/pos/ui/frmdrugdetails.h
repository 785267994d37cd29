#pragma once
// "Dispensary Drug List": the stock lines matching the search it is handed
// (kDrugDetails) with their pharmacy fields; in stocktake mode (a search
// naming the count) the lines of the open bins in the warehouse the
// stocktake capture counts. Enter hands the line back typed; Esc and the
// close box hand back nothing.
#include "core/ui/picklistwindow.h"
#include "pos/productlists.h"

namespace qm::pos {

class frmDrugDetails : public ui::PickListWindow, public ui::ResultOf<DrugPick>, public ui::InputOf<DrugSearch> {
    Q_OBJECT
public:
    explicit frmDrugDetails(QWidget* parent = nullptr);
    void takeInput(const DrugSearch& search) override { m_search = search; }

protected:
    void fill() override;
    bool pick(const QStringList& cells) override;
    void cancel() override;
    void closedByBox() override {}

private:
    DrugSearch m_search;
};

}  // namespace qm::pos
