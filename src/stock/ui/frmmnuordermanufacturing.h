#pragma once
// "Order Manufacturing": the raw materials used to make the lines of one
// manufacturing order. The order control window hands the order over; a
// second after opening the window lists its lines. The operator takes a
// line, finds each material, enters the units used, and the material joins
// the list (each row carrying its own order line). Manu posts the list,
// D-Manu (after an authorisation) takes it back; two seconds after a
// posting the order's materials note prints. Closing the window discards
// what was not posted.
#include "core/ui/formwindow.h"
#include "core/windowref.h"
#include "stock/mnuorders.h"
#include "stock/mnupostings.h"

#include <QTimer>
#include <memory>

class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace qm::stock {

class frmMNUOrderManufacturing : public ui::FormWindow, public ui::InputOf<MnuOrderOpening> {
    Q_OBJECT
public:
    explicit frmMNUOrderManufacturing(QWidget* parent = nullptr);
    void takeInput(const MnuOrderOpening& opening) override;

    // The operations, as the timers, grids, boxes and buttons start them.
    void LoadOrderLines();
    void takeOrderLine();
    // True when a stock line was picked (and looked up).
    bool FindMaterialProduct();
    void LookupMaterial();
    ui::Leave storeMaterial();
    void editMaterial(int row);
    void ClearMaterialEntry();
    void manufacture();
    void deManufacture();
    // The print timer's tick: the order's materials note.
    void tick();

    qint32 orderNo() const { return m_orderNo; }
    const QList<ManufacturingMaterial>& materials() const { return m_materials; }
    const QList<MnuOrderLineItem>& orderLines() const { return m_lines; }
    int editRow() const { return m_editRow; }
    const QTimer& refreshTimer() const { return TimerRefresh; }
    const QTimer& printTimer() const { return TimerPrint; }

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void showMaterials();
    void markLineClosed(int orderLineNo);
    bool post(bool manufacture, int authorisedBy);

    qint32 m_orderNo = 0;
    QTabWidget* sstManu;
    QTableWidget* dgOrderLines;
    QTableWidget* dgMaterialsUsed;
    QLineEdit* txtOrderNo;
    QLineEdit* txtOrderItem;
    QLineEdit* txtProduct;
    QLineEdit* txtProductCode;
    QLineEdit* txtPackSize;
    QLineEdit* txtQtyIssued;
    QLineEdit* txtUnitPrice;
    QLineEdit* txtLineTotal;
    QLineEdit* txtCostPrice;
    QLineEdit* txtOrderLineNo;
    QLineEdit* txtOrderProductCode;
    QLineEdit* txtOrderPackSize;
    std::unique_ptr<ui::CommandRow> m_linesCommands;      // Close on the order lines
    std::unique_ptr<ui::CommandRow> m_materialsCommands;  // Manu, D-Manu, Close
    QTimer TimerRefresh;
    QTimer TimerPrint;

    QList<MnuOrderLineItem> m_lines;
    QList<ManufacturingMaterial> m_materials;
    // The material the code box was last given, by its code, as it was
    // picked.
    std::pair<QString, std::optional<QString>> m_materialPicked;
    int m_editRow = -1;             // EditRow
    QString m_oldEntryText;         // OldEntryText
    bool m_useForexFactor = false;
    qint32 m_printOrderNo = 0;
};

}  // namespace qm::stock
