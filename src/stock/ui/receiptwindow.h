#pragma once
// What the two receiving windows share (goods received from a supplier and
// stock received from another branch): the line being keyed with its
// product search, quantities and selling price, the lines grid with its
// labels and running totals, the keys, the authorisers asked for at the save,
// the posting with its progress window, and the print 2 seconds after a save
// or a reprint. Each window adds its own header and its own rules.
#include "core/authorisation.h"
#include "core/lookups.h"
#include "core/session.h"
#include "core/ui/capturewindow.h"
#include "core/ui/frmprogress.h"
#include "core/workstation.h"
#include "pos/productlists.h"
#include "stock/receiptrules.h"
#include "stock/stockprintouts.h"
#include "stock/warehouse.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <variant>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;

namespace qm::stock {

class ReceiptWindow : public ui::CaptureWindow {
    Q_OBJECT
public:
    // The texts and the printing that tell the two windows apart.
    struct Texts {
        QString title;        // "Receiving": the new-product question, the tick's message
        QString error;        // "Receiving Error": the cost and selling-price messages
        QString sellingName;  // the selling price box's name
        StockDocumentKind kind;
        QString notPrinted;     // the tick's message when documents are not printed
        bool pointerFirst;      // the tick restores the pointer before it prints
    };

    const ReceiptTable& lines() const { return m_table; }
    bool printArmed() const { return m_printTimer->isArmed(); }

    // The operations the keys, the boxes and the grid start.
    virtual void accept() = 0;
    virtual void save() = 0;
    virtual void cancel() = 0;
    virtual void reprint();
    void talker();
    void deleteLine();
    // Enter on the grid: the current line's quantity asked for and changed;
    // false when the grid holds no line to change.
    bool changeLineQuantity();
    // The tick 2 seconds after a save or a reprint, for what it was armed for.
    void tick(const StockPrintTimer::Armed& armed);

protected:
    ReceiptWindow(const QString& name, const QString& caption, Texts texts, QWidget* parent);

    // The lines grid under its labels, its columns these widths in twips.
    void addLines(std::span<const int> twips, ui::ZeroWidth zero);
    // The key bar at the window's foot: Accept, Talker, Reprint, Save,
    // Cancel, Close, and the window's own key after them.
    void addReceiptKeys(std::optional<ui::Command> own = std::nullopt);

    // Enter on a changed product text: a scanned barcode is checked where the
    // shop searches by barcode (refused: nothing searched), then the product
    // pick list: a pick fills the code, the pack size and the warehouse and
    // runs productPicked(); none asks whether to add a new product
    // (offerNewProduct). True when a stock line was picked.
    bool productSearch();
    // Enter on a changed product text (the search, and what follows it).
    virtual void productEntered() { productSearch(); }
    virtual void productPicked() = 0;
    // The cost calculation on leaving the cost box: false refuses the cost.
    virtual bool DeriveSellingPrice() = 0;
    // The cost as keyed (the full quantity's text selected); not a number:
    // nothing, after "Enter Numeric Value for Cost".
    std::optional<Money> keyedCost();
    // The prices raised to the mark-up over the cost (prices: from the mark-up,
    // the VAT percent and the current selling price) where the line has its
    // product, a mark-up and a VAT percent; a line without its product is
    // reminded to select one.
    using MarkupPrices = std::function<std::optional<ReceiptPrices::Selling>(Money markup, Money vat, Money selling)>;
    void raiseToMarkup(const MarkupPrices& prices);
    // A selling price above the cost.
    bool sellingAboveCost(Money selling) const;
    // Leaving the selling price box.
    virtual ui::Leave sellingPriceCheck() = 0;
    // A selling price refused, with its box (`why`): put back as it was on
    // entering the box as the operator moves on; a command given from the
    // box (Accept) stops on it, as typed.
    ui::Leave putSellingBack(const QString& why);
    // The price before tax taken back from the selling price (where the VAT
    // percent is known), the price shown formatted and selected.
    void showSelling(Money selling, std::optional<Money> vat);
    void showWarehouse();
    void loadWarehouses();
    // The first authoriser is whoever the opening gate's dialog named.
    void takeFirstAuthoriser(bool authorisedByTwo, const std::optional<Authorisation>& opening);

    // The line taken into the table, the grid and the totals; false (with
    // the message) when the table is full.
    bool takeLine(const ReceiptLine& line);
    // The line fields cleared for the next line, the focus in the product.
    void nextLine();
    virtual void resetLineFields();
    virtual void showTotals() = 0;
    virtual void lineDeleted(const ReceiptLine&) {}
    virtual void quantityChanged(const ReceiptLine&) {}
    // The table and the grid emptied.
    void clearLines();

    struct Authorisers {
        int first = 0;
        int second = 0;
    };
    // The authorisers the save asks for where the settings want them (a
    // second one differing from the first); nothing when refused. Without
    // either setting, `first` stays.
    std::optional<Authorisers> authorisers(bool enforce, bool byTwo, int first);
    // The document's fields both receipts carry.
    template <class Document, class Settings>
    void fillDocument(Document& d, const Settings& s, Rate rate, Authorisers by) const
    {
        d.tranType = s.tranType;
        d.rate = rate;
        d.exchangeRate = s.exchangeRate;
        d.baseCurrencyRate = GetDefaultTenderRate();
        d.useForexFactor = s.useForexFactor;
        d.adoptNewPrices = s.adoptNewPrices;
        d.authorisedBy = by.first;
        d.authoriserTwo = by.second;
        d.lines = m_table.lines();
        if (hasSession()) {
            d.userId = session().user.id;
            d.tillNo = session().tillNo;
            d.branchNo = session().branch.branchNo;
        }
        d.at = Clock::now();
    }
    // Posts the document under the progress window (its first step named);
    // saved: its number in txtDocNo, the lines and the product emptied, and
    // the print armed; refused: the refusal shown, false.
    bool post(const QString& step, const std::function<std::variant<qint64, ReceiptRefusal>()>& write);
    void setPrinting(bool printDocuments, bool ratedValues);
    virtual StockPrintRequest printRequest(qint64 transNo) const;
    // The found document's print armed (nothing found or number 0: nothing).
    void armReprint(const std::optional<pos::ReprintDocument>& found);
    std::optional<pos::ReprintDocument> askReprint() const;
    QString branchNo() const;
    // A posting's outcome as post() takes it: the saved document's number.
    template <class Saved>
    static std::variant<qint64, ReceiptRefusal> savedNumber(const std::variant<Saved, ReceiptRefusal>& out)
    {
        if (const auto* r = std::get_if<ReceiptRefusal>(&out)) return *r;
        return std::get<Saved>(out).transNo;
    }

    void closeEvent(QCloseEvent* e) override;

    QLineEdit* txtProduct;
    QLineEdit* txtVATCode;
    QLineEdit* txtPackSize;
    QLineEdit* txtTaxPecent;
    QLineEdit* TxtMarkUp;
    QComboBox* cboBinLocation;
    QLineEdit* TxtInvNo;
    QLineEdit* txtCurrencyExchangeRate;
    QDateEdit* dtpInvDate;
    QLineEdit* txtBatchNo;
    QLineEdit* mskExpiryDate;
    QLineEdit* txtQtyFull;
    QLineEdit* txtQtyLoose;
    QLineEdit* TxtCost;
    QLineEdit* txtSelling;
    QLineEdit* TxtPriceB4Tax;
    QLineEdit* TxtReceivedTot;
    QTableWidget* dgCode = nullptr;
    // Values the window keeps out of sight.
    QLineEdit* TxtPCode;
    QLineEdit* txtBinLocationId;
    QLineEdit* txtAuthorizedBy;
    QLineEdit* txtDocNo;
    std::unique_ptr<ui::CommandRow> m_commands;
    std::unique_ptr<ui::LineEntry> m_entry;  // the product looked up, the quantities and the cost checked
    ui::ProgressWindow m_progress;           // shown by Save, hidden by the tick
    ReceiptTable m_table;
    QList<Warehouse> m_warehouses;
    QString m_savedFieldText;  // SavedFieldText: the exchange rate (and discount) as entered

private:
    void addGridRow(const ReceiptLine& line);

    Texts m_texts;
    StockPrintTimer* m_printTimer;
    Money m_savedSellingPrice;  // SavedSellingPrice
    bool m_printDocuments = false;
    bool m_ratedValues = false;
};

}  // namespace qm::stock
