#pragma once
// The write-off window, one design built for each kind: "Write-Off /
// Breakages" (frmBreakages) and "Expired Drugs" (frmExpireProducts). The
// operator captures the lines of one document and saves it; the stock leaves
// at once and the document prints 2.5 s later, or the exit waits for a second
// person's confirmation. Reprint prints an earlier write-off by number.
#include "core/ui/capturewindow.h"
#include "core/ui/kit.h"
#include "stock/writeoffs.h"

#include <QTimer>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QTableView;

namespace qm::stock {

class frmWriteOff : public ui::CaptureWindow {
    Q_OBJECT
public:
    QString statusText() const { return m_status->text(); }
    explicit frmWriteOff(WriteOffKind kind, QWidget* parent = nullptr);

    // The operations, as the boxes, keys and buttons start them.
    // False when the text was refused (a barcode that is none).
    bool productEntry();
    void SearchWriteOffProduct();
    void stockLineLookUp();
    // The checks on leaving the quantity and the cost: false refuses.
    ui::Leave quantityCheck();
    bool costCheck();
    void accept();
    void deleteLine();
    void cancel();
    void SaveWriteOff();
    void reprint();
    // Prints the document in hand (the last saved or chosen for reprint).
    QString PrintFile();  // the PDF file written; empty for a printer
    // The print timer's tick.
    void tick();

    WriteOffKind kind() const { return m_kind; }
    const WriteOffLineModel& lines() const { return m_lines; }
    qint64 printTransNo() const { return m_printTransNo; }
    const QTimer& printTimer() const { return Timer; }

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void resetEntry();
    void showWarehouse(int id);
    void showLineCost();

    WriteOffKind m_kind;
    const WriteOffTexts& m_texts;
    QGroupBox* fmeWriteOff;
    QLineEdit* txtProduct;
    QLineEdit* txtPCode;
    QLineEdit* txtPackSize;
    QLineEdit* TxtQty;
    QLineEdit* TxtCost;
    QLineEdit* txtSelling;
    QLineEdit* txtTotal;
    QLineEdit* txtBinLocationId;
    QComboBox* cboBinLocation;
    QTableView* dgCode;
    std::unique_ptr<ui::CommandRow> m_frameCommands;  // Accept, Reprint
    std::unique_ptr<ui::CommandRow> m_commands;       // Save, Cancel, Close
    ui::StatusLine* m_status;  // what the last save did
    QString m_savedWhat;                       // the document the tick prints, as the status line names it
    QTimer Timer;

    WriteOffLineModel m_lines;
    WriteOffSetup m_setup;
    std::unique_ptr<ui::LineEntry> m_entry;  // the product looked up, the quantity checked
    std::optional<int> m_supplierCode;  // the supplier of the product last loaded
    // The product the last look-up found, by its code, as it was picked.
    std::pair<QString, std::optional<QString>> m_picked;
    qint64 m_printTransNo = 0;
    bool m_waitCursor = false;  // the pointer the print timer restores
};

}  // namespace qm::stock
