#pragma once
// "Print Quotation": the customer boxes, the entry line with its product
// search and price check, the grid of quoted lines with the running total,
// Save (and the print 1.5 s later), Reprint, the account pick, Cancel and the
// transfer of a stored quotation into the sale screen. The boxes show a
// QuotationCapture (pos/quotation.h), which does the work.
#include "core/ui/formwindow.h"
#include "core/ui/nextdocument.h"
#include "quotations/quotation.h"

#include <memory>
#include <optional>

class QFrame;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace qm::pos {

class frmQuatation : public ui::FormWindow, public ui::InputOf<QuotationOpening> {
    Q_OBJECT
public:
    explicit frmQuatation(QWidget* parent = nullptr);

    // The authoriser, then the stored quotation when there is one (a
    // quotation that cannot be read throws, the window half filled).
    void takeInput(const QuotationOpening& opening) override;

    QuotationCapture& capture() { return m_q; }
    // Puts a stored quotation into the window (the list calls it before it
    // shows the window).
    void LoadQuotation(qint32 quoteId);
    // The authoriser who let the operator into the quotations.
    void setOpeningAuthoriser(int id);

    // The window's procedures, as its buttons and keys run them.
    void save();
    void accept();
    void search();
    void account();
    void cancel();
    void reprint();
    void saleQuotation();
    // The print timer's tick: prints the quotation in hand, then clears.
    void printTick();
    QTimer* Timer() const { return m_timer; }

private:
    void build();
    // Boxes to the capture and back.
    void readBoxes();
    void showState();
    void productLeft();
    void runSearch(const ProductSearch& s);
    ui::Leave priceLeft();
    bool qtyLeft();
    void gridDelete();
    void afterLookUp(bool found);

    QuotationCapture m_q;
    QTimer* m_timer = nullptr;
    qint32 m_printNo = 0;  // the quotation the next tick prints
    std::optional<ui::SaveUnderWay> m_saving;  // from a save to its printing
    std::unique_ptr<ui::CommandRow> m_commands;

    QLineEdit *txtCustomerName = nullptr, *txtStreet = nullptr, *txtArea = nullptr, *txtCity = nullptr, *txtContact = nullptr,
              *txtEmail = nullptr, *txtPhone = nullptr, *txtQuoteId = nullptr;
    QFrame* fmeProducts = nullptr;
    QLineEdit *txtProduct = nullptr, *txtPCode = nullptr, *txtPackSize = nullptr, *txtPrice = nullptr, *txtQty = nullptr,
              *txtTotal = nullptr, *txtCost = nullptr;
    QTableView* dgCode = nullptr;
    QFrame* fmeControls = nullptr;
    QLineEdit* txtSum = nullptr;
};

}  // namespace qm::pos
