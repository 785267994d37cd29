#pragma once
#include "core/authorisation.h"
#include "core/ui/formwindow.h"
#include "core/ui/nextdocument.h"
#include "stock/cyclecount.h"

#include <QTimer>
#include <memory>
#include <optional>

class QLineEdit;
class QTableWidget;

namespace qm::pos {
struct DrugPick;
}

namespace qm::ui {
class StatusLine;
}

namespace qm::stock {

// What a cycle count window's status line says once a count is posted:
// "Cycle count <n> posted", and where its printout went when one was asked
// for ("; printout written to <file>", "; printout sent to the printer").
QString cycleCountPostedText(qint64 cycleCountId, const CycleCountPrintout& printout);

// "Cycle Count Capture": up to 70 counted stock lines, picked in the product
// finder, saved under a new cycle count number. Outside waiting mode the
// count is posted 1.5 seconds after the save; in waiting mode it waits for
// a second operator's confirmation. Handed the authorisation that let it
// open: its authoriser is the count's, 0 when nobody was asked.
class frmCycleCountCapture : public ui::FormWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    static constexpr int kPostingDelayMs = 1500;
    explicit frmCycleCountCapture(QWidget* parent = nullptr);
    ~frmCycleCountCapture() override;
    void takeInput(const Authorisation& a) override;

    // The operations, as the boxes, keys and buttons start them.
    ui::Leave productLeft();
    void productPicked(const pos::DrugPick& pick);
    ui::Leave quantityLeft();
    void editLine();
    void deleteLine();
    void save();
    void cancel();
    // The timer's tick: the posting of the count the save armed it for.
    void tick();

    const QList<CycleCountLine>& lines() const { return m_lines; }
    int editRow() const { return m_editRow; }
    qint64 cycleCountId() const { return m_cycleCountId; }
    bool postingPending() const { return timerUpdateStocks.isActive(); }

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void clearLineEntry();
    void showLine(int row);

    QLineEdit* txtProductCode;
    QLineEdit* txtProduct;
    QLineEdit* txtPackSize;
    QLineEdit* txtStrength;
    QLineEdit* txtForm;
    QLineEdit* txtComment;
    QLineEdit* txtSysQty;
    QLineEdit* txtActualQTY;
    QLineEdit* txtLocationId;
    QLineEdit* txtCostPrice;
    QLineEdit* txtAuthorizedBy;
    QTableWidget* dgCycleCount;
    std::unique_ptr<ui::CommandRow> m_commands;
    std::unique_ptr<ui::StatusLine> m_status;
    QTimer timerUpdateStocks;
    std::optional<ui::SaveUnderWay> m_posting;  // from the save to its posting

    CycleCountLine m_entry;        // the line the entry boxes show
    QList<CycleCountLine> m_lines; // the grid's lines, typed
    int m_editRow = -1;            // EditRow
    QString m_productTextOnEntry;  // ProductTextOnEntry
    bool m_reauthorise = false;    // ReauthoriseAdjustments
    int m_authorisedBy = 0;
    qint64 m_cycleCountId = 0;     // CycleCountId: the number the last save took
    qint64 m_armedFor = 0;         // the count the timer posts
};

}  // namespace qm::stock
