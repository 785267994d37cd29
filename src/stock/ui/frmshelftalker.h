#pragma once
#include "core/ui/formwindow.h"
#include "stock/labels.h"

#include <memory>

class QLineEdit;

namespace qm::stock {

// "Labels" for the lines of one saved document: the receiving, transfer
// receipt and manufacturing order windows open it on their document's
// number (kShelfTalker), which stays editable. Preview draws the document's
// label sheet; Settings opens the label settings.
class frmShelfTalker : public ui::FormWindow, public ui::InputOf<LabelDocument> {
    Q_OBJECT
public:
    explicit frmShelfTalker(QWidget* parent = nullptr);
    void takeInput(const LabelDocument& document) override;

    void preview();
    bool showPrice() const { return m_showPrice; }

protected:
    void opened() override;

private:
    QLineEdit* txtDocumentNo;
    std::unique_ptr<ui::CommandRow> m_commands;
    bool m_showPrice = false;
};

}  // namespace qm::stock
