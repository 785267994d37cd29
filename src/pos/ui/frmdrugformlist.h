#pragma once
// "Drug Form": the dosage forms whose name begins with the text it is handed
// (catalogue::kDrugForms); Enter hands the form back; Esc and the close box
// hand back nothing.
#include "core/ui/picklistwindow.h"
#include "pos/productlists.h"

namespace qm::pos {

class frmDrugFormList : public ui::PickListWindow,
                        public ui::ResultOf<catalogue::DosageForm>,
                        public ui::InputOf<catalogue::DosageFormSearch> {
    Q_OBJECT
public:
    explicit frmDrugFormList(QWidget* parent = nullptr);
    void takeInput(const catalogue::DosageFormSearch& search) override { m_search = search; }

protected:
    void fill() override;
    bool pick(const QStringList& cells) override;
    void cancel() override;

private:
    catalogue::DosageFormSearch m_search;
};

}  // namespace qm::pos
