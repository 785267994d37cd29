#pragma once
// "Dispensary Drug List": the stock lines matching SearchString with their
// pharmacy fields; in stocktake mode (DrugSearchForStocktake) the lines of
// the open bins in the warehouse the stocktake capture counts. Enter hands
// the line back (typed, to a caller that opens the list with
// openModal<DrugPick>, and in the shared Selected... values), Esc hands back
// nothing (warehouse "1"), the close box changes no value.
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
    std::optional<DrugSearch> m_search;  // none: the text is SearchString
};

}  // namespace qm::pos
