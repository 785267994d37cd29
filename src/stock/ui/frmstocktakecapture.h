#pragma once
#include "core/ui/formwindow.h"
#include "stock/stocktake.h"

#include <array>
#include <memory>

class QComboBox;
class QLineEdit;

namespace qm::stock {

// "Stock-Take Capture": a batch of up to 16 counted lines of the stocktake
// running at the tills, in the workstation's warehouse; Save adds them to
// the count lines and empties the grid for the next batch.
class frmStockTakeCapture : public ui::FormWindow {
    Q_OBJECT
public:
    static constexpr int kRows = 16;
    explicit frmStockTakeCapture(QWidget* parent = nullptr);

    // The operations, as the boxes and keys start them.
    void productEntered(int row);
    ui::Leave searchLeft(int row);
    // False when the code was refused (its box shown).
    bool lookUpProduct(int row);
    void fullPacksEntered(int row);
    void looseEntered(int row);
    void save();
    void cancel();

protected:
    void opened() override;

private:
    struct Row {
        QLineEdit* code;
        QLineEdit* search;
        QLineEdit* strength;
        QLineEdit* form;
        QLineEdit* packSize;
        QLineEdit* fullPacks;
        QLineEdit* loose;
        QLineEdit* batchNo;
        QLineEdit* batchTransNo;
    };
    bool acceptedAsBarcode(int row, QString& text);
    void fillRow(int row, const CaptureProduct& p);
    void clearRow(int row);

    QComboBox* cboWareHouse;
    QLineEdit* txtHeaderWareHouseId;
    std::array<Row, kRows> m_rows;
    std::unique_ptr<ui::CommandRow> m_commands;
    CaptureSettings m_settings;
    bool m_searchByBarcode = false;
};

}  // namespace qm::stock
