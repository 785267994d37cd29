#pragma once
#include "catalogue/stockview.h"

#include "core/ui/formwindow.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableView;

namespace qm {
class PagedTableModel;
}
class QTimer;

namespace qm::catalogue {

// "View Stocks": the stock lines a page at a time, in name order, with the
// movement history of a line on the "History" tab and its report.
class frmStockView : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmStockView(QWidget* parent = nullptr);
    void loadList();   // first page with the name filter
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    // Double-click on a list row: its history shows 1.5 s later.
    void chooseRow(int row);
    void showHistory();
    void preview();
    bool historyEmpty() const { return m_historyEmpty; }

private:
    void fill(const QList<StockLine>& lines);

    QLineEdit* txtProduct;
    QLabel* lblStatus;  // says so when a search finds nothing
    QString m_filter;   // the description the list was searched by
    QTabWidget* tabHistory;
    QTableWidget* dgStkView;
    QTableView* dgStockHistory;
    PagedTableModel* m_history;
    std::unique_ptr<ui::CommandRow> m_paging;
    std::unique_ptr<ui::CommandRow> m_commands;
    QTimer* Timer;
    std::unique_ptr<StockList> m_list;
    qint32 m_chosenCode = 0;
    Quantity m_chosenPack;
    bool m_historyEmpty = false;
};

}  // namespace qm::catalogue
