#pragma once
#include "catalogue/productsearch.h"
#include "core/ui/formwindow.h"

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace qm::catalogue {

// "Merge Products": source stock lines are listed one by one, a destination
// line is chosen, and Save moves the sources' records and stock to it.
class frmProductMerge : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmProductMerge(QWidget* parent = nullptr);
    QTableWidget* sourceGrid() const { return dgSource; }
    void addSource();
    void chooseDestination();
    void save();
    void cancel();
    void removeSourceRow();

private:
    // The finder on a field's text; false (after its message) when nothing
    // was picked or the barcode test refuses the text.
    // The extended search for the box's text: the line chosen, or nothing
    // (said so, the box focused).
    std::optional<catalogue::ChosenStockLine> search(QLineEdit* field);
    bool listed(const QString& code, const QString& pack, bool codeOnly) const;
    QLabel *Label1, *lblProductName, *lblPacksize;
    QLineEdit *txtSourceProd, *txtProduct, *txtPackSize, *TxtProductCode;
    QTableWidget* dgSource;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::catalogue
