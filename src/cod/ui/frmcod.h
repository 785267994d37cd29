#pragma once
#include "core/money.h"
#include "core/ui/formwindow.h"
#include "cod/codpayment.h"
#include "cod/zympayexchange.h"

#include <QDate>
#include <QHash>
#include <functional>

class QLabel;
class QLineEdit;
class QTableView;

namespace qm::pos {

class CodListModel;

// "COD IN": the open deliveries; choosing one, a tender and the amounts,
// Process takes the payment (or closes the delivery with "COD RETURN"),
// Delete on the list writes a delivery off, F4 converts it to an account
// sale and F3 shows the payment-platform frame.
class frmCOD : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmCOD(QWidget* parent = nullptr);

    // Frames other subsystems build into the window, by name ("fmeZymPay"):
    // the opener makes its frame visible and gives it the focus.
    using FrameOpener = std::function<void(frmCOD& window)>;
    static QHash<QString, FrameOpener>& frames();

    void LoadCodList();
    void Choose();
    ui::Leave ApplyCodTender();
    ui::Leave PayingRule();
    ui::Leave Change();
    void Process();
    void MarkUnpaid();
    void ToAccount();
    void ZymPay();
    void ShowOutstanding();
    void ShowChange();
    CodListModel* model() const { return m_model; }
    // The chosen delivery as the payment platform is sent it (the list row
    // chosen, with its request id, and the Paying amount); nullopt before a
    // choice.
    std::optional<ZymPayDelivery> chosenDelivery() const;
    // lblStatus.
    void setStatus(const QString& text);
    // The request id of the chosen delivery (shown in txtResponseId), when
    // that delivery is still the one chosen.
    void setResponseId(qint64 transNo, qint64 requestId);
    Rate tenderExchange() const { return m_rate; }
    // The tender type a payment records now (0: the tender typed was not found).
    int tenderType() const { return m_tranType; }

private:
    void Open();
    void selectFirstTender();
    void chooseNone();
    QTableView* dgCOD;
    CodListModel* m_model;
    ui::PopupComboBox* cboTType;
    QLineEdit *txtTransNo, *txtPaying, *txtTendered, *txtNeeded, *txtChange;
    QLabel *lblNeeded, *lblChange, *lblOtherChange, *lblStatus;
    QLineEdit* txtResponseId;
    std::optional<CodListRow> m_chosen;  // the hidden copies of the chosen row
    std::unique_ptr<ui::CommandRow> m_commands;
    // The hidden values of the chosen delivery and tender.
    int m_codType = 0;         // txtTtype
    Rate m_rate = Rate(1);     // txtTenderExchange
    Money m_outstanding;       // txtNeeded as a value
    CodTenderChoice m_tender;  // the tender last decided, by its name
    int m_tranType = 0;        // the tender recorded: the one last decided, 0 when it was not found
};

}  // namespace qm::pos
