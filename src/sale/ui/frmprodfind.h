#pragma once
#include "core/ui/formwindow.h"
#include "sale/branchstock.h"
#include "sale/productfinder.h"

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;

namespace qm {
class PagedTableModel;
}

namespace qm::pos {

// "Find Item": the stock lines whose name begins with the sale screen's
// search text (or, for a number, the product of that name, barcode or code),
// read a page at a time as the list scrolls. Enter or a double-click on a
// line hands it back as a ChosenProduct; F7, Esc and the close box hand
// nothing back. F3 changes the line's price (with the price-change
// permission), F5 asks the other branches for their stock of the searched
// name.
//
// Opened with WindowRegistry::openModal(kProductFinder, FinderQuery{text}).
class frmProdFind : public ui::FormWindow, public ui::InputOf<FinderQuery>, public ui::ResultOf<ChosenProduct> {
    Q_OBJECT
public:
    explicit frmProdFind(QWidget* parent = nullptr);

    // The search the opening runs.
    void takeInput(const FinderQuery& query) override { m_query = query; }

    // The opening: settings, the search and the first page.
    void opening();
    // Enter or a double-click on the current line.
    void pick();
    void priceChange();
    void remoteStock();

    PagedTableModel* model() const { return m_model; }
    BranchStockPoll* poll() const { return m_poll; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void showAnswers(qint64 requestId);
    std::optional<FinderRow> currentLine() const;

    QTableView* dgProducts;
    QLabel* lblCmd;
    QLineEdit* txtStockOtherBranch;
    QProgressBar* Progress;
    PagedTableModel* m_model;
    BranchStockPoll* m_poll;
    FinderSettings m_settings;
    bool m_busy = false;  // the wait pointer of a remote request is up
    FinderQuery m_query;
};

}  // namespace qm::pos
