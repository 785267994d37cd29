#pragma once
#include "core/authorisation.h"
// "Quotations Main": the unsold quotations of a date range, newest number
// first; New opens an empty quotation window, a double-click or Enter on a
// row opens that quotation. The sale save calls RefreshData after a sale
// that sold a quotation, so it leaves the list.
#include "core/ui/formwindow.h"

#include <QDate>
#include <memory>
#include <optional>

class QDateEdit;
class QStandardItemModel;
class QTableView;

namespace qm::pos {

class frmQuotationMain : public ui::FormWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmQuotationMain(QWidget* parent = nullptr);
    // The authorisation its opening was given (core/gatedwindows.h): its
    // authoriser stands for the quotations written from here, until a price
    // change names another.
    void takeInput(const Authorisation& authorisation) override { m_openingAuthoriser = authorisation.by; }
    ~frmQuotationMain() override;

    // Reloads the list for the quotations of the days DateFrom..DateTo
    // (both included) that are not sold.
    void RefreshData(const QDate& DateFrom, const QDate& DateTo);
    // Refresh (F3): the pickers' range.
    void refresh();
    // New (F2): an empty quotation window, modal; the list refreshes after.
    void newQuotation();
    // Double-click or Enter on the grid: the current row's quotation.
    void openCurrent();

    QStandardItemModel* model() const { return m_model; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FormatQuotationList();
    void openQuotation(std::optional<qint32> quoteId);

    QDateEdit *dtpFrom = nullptr, *dtpTo = nullptr;
    QTableView* dgQuotation = nullptr;
    QStandardItemModel* m_model = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
    int m_openingAuthoriser = 0;
};

}  // namespace qm::pos
