#pragma once
// "Drug Form": the dosage forms whose name begins with SearchString; Enter
// hands the form's code back in SearchString and its name in
// SelectedFormCode; Esc and the close box hand back two empty values.
#include "core/ui/picklistwindow.h"
#include "pos/productlists.h"

namespace qm::pos {

class frmDrugFormList : public ui::PickListWindow {
    Q_OBJECT
public:
    explicit frmDrugFormList(QWidget* parent = nullptr);

protected:
    void fill() override;
    bool pick(const QStringList& cells) override;
    void cancel() override;

private:
    bool m_loaded = false;  // a failing query leaves the caller's text for the close box
};

}  // namespace qm::pos
