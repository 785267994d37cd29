#pragma once
#include "core/ui/formwindow.h"
#include "pos/productlists.h"
#include "stock/compounds.h"
#include "stock/manufacture.h"

#include <memory>
#include <optional>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace qm::stock {

// "Manufacture": the recipe of one compound (its name, its product and the
// ingredient lines), saved, manufactured and taken apart. It takes the two
// manufacturing types and the numbers of its first run as it loads, and
// starts empty at every opening; the compound list hands it the recipe of a
// listed compound.
class frmManufacture : public ui::FormWindow, public ui::InputOf<RecipeOpening> {
    Q_OBJECT
public:
    explicit frmManufacture(QWidget* parent = nullptr);
    void takeInput(const RecipeOpening& opening) override;

    // Takes the entry fields as one more line (or over the line being
    // edited); a refused line keeps its fields.
    ui::Leave UpdateLine();
    // What the product list handed back for the compound and for the
    // ingredient (nothing: the list closed without a choice).
    void takeCompoundPick(const std::optional<pos::DrugPick>& pick);
    void takeIngredientPick(const std::optional<pos::DrugPick>& pick);
    void save();
    void cancel();
    // Opens the units panel for a run of the kind.
    void openPanel(RunKind kind);
    // The run, as the units box of the kind loses the focus.
    ui::Leave run(RunKind kind);

    const QList<RecipeLine>& lines() const { return m_lines; }
    int editRow() const { return m_editRow; }
    const std::optional<ManufactureNumbers>& reservedNumbers() const { return m_numbers; }

protected:
    void opened() override;

private:
    void load();
    // The product of the code as a line or the compound remembers it.
    std::optional<QString> pickedProduct(int code);
    void clearIngredientEntry();
    void showLines();
    void showHeader();
    void editLine();
    void deleteLine();
    QLineEdit* unitsBox(RunKind kind) const;
    bool unitsHaveFocus() const;
    void hidePanel();

    QLineEdit* txtProduct;
    QLineEdit* txtPCode;
    QLineEdit* txtPackSize;
    QLineEdit* txtCompoundID;
    QLineEdit* txtCost;
    QLineEdit* txtSelling;
    QLineEdit* txtIngredient;
    QLineEdit* txtIngredientCode;
    QLineEdit* txtIngredientPSize;
    QLineEdit* txtQty;
    QLineEdit* txtIngredientCost;
    QLineEdit* txtLineCost;
    QTableWidget* dgIngredients;
    QFrame* picManufacture;
    QGroupBox* fmeManufacture;
    QLabel* lblReprint;
    QLineEdit* txtUnits;
    QLineEdit* txtDeManUnits;
    std::unique_ptr<ui::CommandRow> m_commands;

    bool m_loaded = false;
    std::optional<ManufactureTypes> m_types;
    std::optional<ManufactureNumbers> m_numbers;  // for the first run
    // The compound, typed (the hidden boxes show it).
    int m_compoundId = 0;
    int m_productCode = 0;
    Quantity m_packSize = Quantity(1);
    std::optional<Money> m_cost;
    std::optional<Money> m_selling;
    std::optional<QString> m_picked;  // the compound's product as it was picked or opened
    QList<RecipeLine> m_lines;
    // The ingredient the entry fields were last given, by its code, as it
    // was picked.
    std::pair<QString, std::optional<QString>> m_ingredientPicked;
    int m_editRow = -1;
    QString m_textAtFocus;
};

}  // namespace qm::stock
