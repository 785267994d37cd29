#pragma once
// "Extended Product Search": the stock lines matching the search it is handed
// (catalogue::kProductSearch), with price, stock and a reorder marker. Enter
// hands the line back, Esc and the close box hand back nothing; F3 changes
// the line's price where the price change is allowed, and the list is
// searched again. The lines come a page at a time as the list is scrolled.
#include "core/ui/picklistwindow.h"
#include "pos/productlists.h"

class QLabel;

namespace qm::pos {

class frmProdSearch : public ui::PickListWindow,
                      public ui::ResultOf<catalogue::ChosenStockLine>,
                      public ui::InputOf<catalogue::ProductSearch> {
    Q_OBJECT
public:
    explicit frmProdSearch(QWidget* parent = nullptr);
    void takeInput(const catalogue::ProductSearch& search) override { m_search = search; }
    void priceChange();

protected:
    void fill() override;
    bool pick(const QStringList& cells) override;
    void cancel() override;
    void closedByBox() override {}

private:
    static constexpr int kPageRows = 200;
    // Lists the lines matching the search, first page at once.
    void fillFrom(const QString& search);
    // Appends the next page; true while lines are left after it.
    bool morePage();
    void showMarks(const ExtendedSearch& page, int fromRow);

    QLabel* lblCmd;
    std::unique_ptr<ExtendedSearchPages> m_pages;
    catalogue::ProductSearch m_search;  // the caller's search while the window is open
};

}  // namespace qm::pos
