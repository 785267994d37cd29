/*
 * Declares the window that edits one transaction type; its public methods are the actions that the
 * buttons and focus handlers run.
 */
#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm::reference {

// "Transaction Type": a type's number, description, module, tender name,
// category and money-tender switch.
class frmTranType : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmTranType(QWidget* parent = nullptr);
    int categoryInHand() const { return m_categoryId; }

    void lookUp();
    void add();
    ui::Leave resolveCategory();
    void save();
    void remove();
    void cancel();

private:
    void fillLists();
    void bind();
    QLineEdit* m_no = nullptr;
    QPushButton* m_add = nullptr;
    QLineEdit* m_desc = nullptr;
    QComboBox* m_module = nullptr;
    QLineEdit* m_tender = nullptr;
    QComboBox* m_category = nullptr;
    QCheckBox* m_tenderValue = nullptr;
    // 0 means no category is resolved, and save() refuses it.
    int m_categoryId = 0;
    // Owned here, unlike the raw widget pointers above, which Qt's parent ownership deletes.
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reference
