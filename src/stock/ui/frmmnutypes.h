#pragma once
// The two small entry windows of the manufacturing area: "Materials"
// (frmMNUMaterials) and the order items window (frmMNUOrderItems), each with
// a type box filled from its type table that finds the shown type's id.
// Nothing in the program opens them (they are registered by name) and they
// store nothing: Save and Cancel are disabled, Close closes.
#include "core/ui/formwindow.h"

#include <memory>

class QComboBox;
class QLineEdit;

namespace qm::stock {

class frmMNUMaterials : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmMNUMaterials(QWidget* parent = nullptr);
    // Leaving the type box: the id of the type named in it, when there is one.
    void typeLeft();

protected:
    void opened() override;

private:
    QLineEdit* txtMaterialId;
    QLineEdit* txtMaterialName;
    QLineEdit* txtUnitOfMeasure;
    QComboBox* cboMaterialType;
    QLineEdit* txtTypeId;
    std::unique_ptr<ui::CommandRow> m_commands;
};

class frmMNUOrderItems : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmMNUOrderItems(QWidget* parent = nullptr);
    // A key in the type box: the id of the type showing as the key goes down.
    void typeKey();

protected:
    void opened() override;

private:
    QLineEdit* txtItemId;
    QLineEdit* txtItemName;
    QComboBox* cboItemType;
    QLineEdit* txtTypeId;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::stock
