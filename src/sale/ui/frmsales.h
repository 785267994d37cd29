#pragma once
// The point-of-sale screen: the basket grid, the totals panel, the tender row
// and the button bar over the headless sale (SalesScreen). Every key of the
// screen goes through HandleFunctionKeys.
#include "core/ui/formwindow.h"
#include "quotations/quotation.h"
#include "sale/salesscreen.h"
#include "sale/tendering.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace qm::pos {

class SalePartyFrames;
class TillWindow;

class frmSales : public ui::FormWindow, public ui::InputOf<QuotationToSell> {
    Q_OBJECT
public:
    explicit frmSales(QWidget* parent = nullptr);
    ~frmSales() override;

    // A stored quotation the quotation window hands over: taken into the sale.
    void takeInput(const QuotationToSell& quotation) override;

    SalesScreen& screen() { return m_screen; }
    SaleState& state() { return m_screen.state(); }

    // The seam for the item-entry dialog: one accepted, typed line.
    SalesScreen::AddResult addLine(const SaleLine& line);

    // The screen's procedures that other windows call.
    void HandleFunctionKeys(int key);
    void clsScreen();
    void ResetTotalsPanel();
    void VoidSale();
    void ApplyDiscountTotals();
    void ShowChange();
    void PoleMessage(const QString& text, bool scrolling);
    void ShowPricePreview();
    // The saved document's report invoice in the print preview, then the
    // screen cleared; a failure leaves the screen as it is.
    void PrintCrystalInvoice();
    // Looks the code box's entry up as a product code or barcode and opens
    // the item-detail dialog on the product found ("Product not found" else).
    void FindProductByCode();
    // The tender row: applying the chosen tender and checking the amount
    // tendered (see pos/tendering.h).
    TenderChoice SelectTenderType();
    TenderedCheck ValidateTendered();
    // The save (F2): checks, the document in one transaction, its printing.
    void ProcessSale();
    // The return (F10): the picker, checks, the return in one transaction, its slip.
    void ProcessReturn();
    // Shows the state after another window changed it.
    void refresh();

    // The party of the sale: the frames of the party menu and their rules.
    SalePartyFrames& partyFrames() { return *m_partyFrames; }
    void ClearAccountFields();
    void EnableAccountPayment();
    void DisableAccountPayment();
    // The basket's rule for the amount-to-account box (SaleParties).
    void AccountPaymentFollowsBasket(bool keepWithLines = false);
    bool NeedsDebtorAuthorization();
    void LoadCashCustomer();

    // The save's two timers: the report invoice 2 s after the save (once per
    // arming) and hiding the shared progress window 1 s after a document.
    QTimer* Timer() const { return m_timer; }
    QTimer* Timer2() const { return m_timer2; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TillWindow;
    // The split tenders, electronic payment and clean-up services of the sale.
    void installPaymentWindows();
    void build();
    QPushButton* barButton(const QString& name, const QString& caption);
    void codeEnter();
    void codeLeft();
    // The hidden Item button: the finder on the code box's text; a picked
    // product opens the item-detail dialog.
    void itemButton();
    // Opens the item-detail dialog on the product and waits for it.
    // The item dialog for the product, on the given pack size (empty: its
    // first stock line).
    void openItemDetail(int productCode, std::optional<Quantity> packSize = std::nullopt);
    // After a line was added: the grid keeps it in view, the current cell
    // back on the first cell.
    void showNewLine();
    // Refreshes after the amount-to-account box changed; an opened box takes
    // the focus with its text selected.
    void showAccountPayment(bool opened);
    void gridKey(int key);
    void gridDelete();
    void gridEnter();
    void discountKey();
    void closeKey();
    void scriptKey();
    // Shortfall (true) and Med Aid (false) of the script panel: the scripts
    // window on this sale, for that kind, when the key allows it.
    void scriptsButton(bool shortfall);
    void accountKey();
    void laterAction(const QString& objectName, const QString& window);
    void placePopups();
    void focusCode();
    // Sends the cursor to the box or button the sale core names.
    void focusField(SaleField field);

    void reportTick();
    void progressTick();

    SalesScreen m_screen;
    bool m_closing = false;
    bool m_codeLookedUp = false;  // Enter sent the entry to the look-up
    QTimer* m_timer = nullptr;
    QTimer* m_timer2 = nullptr;

    QLineEdit* txtCode = nullptr;
    QTableView* dgCode = nullptr;
    QLabel *lblTotal = nullptr, *lblChange = nullptr, *lblOtherChange = nullptr;
    QLineEdit *txtSum = nullptr, *txtChange = nullptr;
    QLabel *lblDiscount = nullptr, *lblDiscountPercent = nullptr, *lblNetInvTot = nullptr;
    QLineEdit *txtDiscountPercent = nullptr, *txtDiscount = nullptr, *txtNetTotal = nullptr;
    QLabel *lblDebtor = nullptr, *lblDAddress = nullptr, *lblToSpend = nullptr;
    QLineEdit *txtAccountNo = nullptr, *txtToSpend = nullptr;
    QLineEdit *txtAccAmountPaid = nullptr, *txtTendered = nullptr, *txtLoyaltyPointsClaimed = nullptr;
    QLabel *lblAccountAmt = nullptr, *lblLoyaltyPointsClaimed = nullptr;
    QLabel* lblStatus = nullptr;  // the status line under the keys
    QComboBox* cmbTType = nullptr;
    QPushButton *cmdProcessSale = nullptr, *cmdSearch = nullptr, *cmdVoid = nullptr, *cmdCODIn = nullptr,
                *cmdReprint = nullptr, *cmdReturn = nullptr, *cmdScripts = nullptr, *cmdDiscount = nullptr,
                *cmdClose = nullptr, *cmdTenderedType = nullptr;
    QFrame *fmeAcc = nullptr, *fmeScript = nullptr;
    QPushButton *cmdShortFall = nullptr, *cmdMedAid = nullptr, *cmdReseCurrentRxSales = nullptr;
    QPushButton* cmdProdFind = nullptr;  // hidden; the code box runs it
    QLineEdit* txtRevmax = nullptr;      // the fiscal device's outcome, shown once a wait has set it
    SalePartyFrames* m_partyFrames = nullptr;
};

}  // namespace qm::pos
