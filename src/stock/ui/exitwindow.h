#pragma once
// The windows whose document sends stock out to another place (the IBT
// despatch, the purchase return), on the kit's capture window: the product
// picked from the drug list for the description typed, the keys of the entry
// frame and of the foot, the lines' keys, the print two seconds after a save
// or a reprint under the wait pointer, and the question before closing with
// lines not saved.
#include "core/messages.h"
#include "core/session.h"
#include "core/workstation.h"
#include "core/ui/capturewindow.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "pos/productlists.h"
#include "sale/quantityrule.h"
#include "stock/stockprintouts.h"

#include <array>
#include <memory>
#include <span>
#include <optional>

class QAbstractItemModel;
class QGroupBox;
class QLineEdit;

namespace qm::stock {

class ExitWindow : public ui::CaptureWindow {
    Q_OBJECT
public:
    QString statusText() const { return m_status->text(); }
    bool printArmed() const { return m_printTimer->isArmed(); }

protected:
    // `paper`: what the status line says was printed ("document", "voucher").
    ExitWindow(const QString& name, const QString& caption, const QString& paper, QWidget* parent);

    // The entry frame's last rows, the prices and the line's cost, with
    // Accept (F3) and Reprint (F9) under them.
    void addPriceRows(QGroupBox* frame, std::function<void()> accept, std::function<void()> reprint);
    // The lines grid under its labels Code, Description, Quantity, Unit
    // Cost and Total (named as the window names them), its columns `twips`
    // wide, a zero-width one hidden.
    QTableView* addDocumentLines(QAbstractItemModel* model, std::span<const int> twips, const std::array<const char*, 5>& labelNames);
    // Save (F2), Cancel (F6) and Close (F7) at the foot, the status line under them.
    void addFootKeys(std::function<void()> save, std::function<void()> cancel);
    // Delete takes the current line off, Enter asks for its new quantity: a
    // quantity that takes a figure of the line beyond its limit is refused
    // in words (titled `errorTitle`) and the line stays as it was.
    template <class Lines>
    void addLineKeys(Lines& lines, const QString& errorTitle)
    {
        setLineKeys([&lines](int row) { lines.removeAt(row); },
                    [&lines, errorTitle](int row) {
                        const auto units = WindowRegistry::instance().openModal(pos::kReQty, lines.at(row).units);
                        if (!units) return;
                        if (const auto refused = lines.unitsRefused(row, *units)) {
                            msgBox(*refused, errorTitle, MsgIcon::Warning);
                            return;
                        }
                        lines.changeUnits(row, *units);
                    },
                    txtProduct);
    }
    // The quantities and the cost of the entry take figures within their
    // limits (core/figures.h), refused in their captions' words.
    void limitEntryFigures(const QString& errorTitle);

    // The drug list for the description typed: the product code, pack size
    // and bin of the row picked; none picked asks whether to add a new
    // product (titled `newProductTitle`, offerNewProduct).
    std::optional<pos::DrugPick> pickProduct(const QString& newProductTitle);
    // The entry boxes as a new line starts.
    virtual void resetEntry();
    // The product looked up, in the entry boxes.
    void showProduct(int productCode, const Quantity& packSize, const QString& name, int taxCode);
    // The cost on leaving its box: a number is shown as `shown` writes it;
    // anything else is refused after its message (titled `errorTitle`).
    bool costTaken(const QString& errorTitle, QString (*shown)(Money));
    // The user, till, branch and time a document is saved with.
    template <class Document>
    static void stamp(Document& doc)
    {
        const Session& s = sessionOrNobody();
        doc.userId = s.user.id;
        doc.tillNo = s.tillNo;
        doc.branchNo = s.branch.branchNo;
        doc.at = Clock::now();
    }

    // Prints the document two seconds from now, the wait pointer on until then.
    void armPrint(const StockPrintRequest& request, bool reprint);
    // After the tick has printed, or when the window closes before it.
    virtual void printDone() {}

    void closeEvent(QCloseEvent* e) override;

    QLineEdit* txtProduct = nullptr;
    QLineEdit* txtPCode = nullptr;
    QLineEdit* txtPackSize = nullptr;
    QLineEdit* txtBinLocationId = nullptr;
    QLineEdit* txtVATCode = nullptr;
    QLineEdit* txtQtyFull = nullptr;
    QLineEdit* txtQtyLoose = nullptr;
    QLineEdit* TxtCost = nullptr;
    QLineEdit* txtSelling = nullptr;
    QLineEdit* txtTotal = nullptr;
    std::unique_ptr<ui::LineEntry> m_entry;  // the product looked up, the quantities and the cost checked
    std::unique_ptr<ui::CommandRow> m_frameCommands;  // Accept, Reprint
    std::unique_ptr<ui::CommandRow> m_commands;       // Save, Cancel, Close
    ui::StatusLine* m_status = nullptr;               // what the last save did
    QString m_savedWhat;  // the document the tick prints, as the status line names it

private:
    void tick(const StockPrintTimer::Armed& armed);
    QString m_paper;
    StockPrintTimer* m_printTimer;
};

}  // namespace qm::stock
