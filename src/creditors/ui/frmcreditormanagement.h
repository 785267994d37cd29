#pragma once
#include "core/ui/formwindow.h"
#include "core/ui/frmprogress.h"

#include <QVariant>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace qm::creditors {

// "Creditor Transactions Management": one supplier's documents since the
// last ageing day with its balance brought forward and total owing; a
// document moved to another supplier, a creditor payment deleted. Both act
// only on suppliers found by their last look-up.
class frmCreditorManagement : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmCreditorManagement(QWidget* parent = nullptr);

    void ChooseSourceSupplier();
    void ChooseTargetSupplier();
    ui::Leave LookUpSourceSupplier();
    ui::Leave LookUpTargetSupplier();
    void LoadCreditorTransactions();
    void PickTransaction();
    void TransferTransaction();
    void DeletePayment();
    void timerTick();

    bool sourceFound() const { return m_sourceCode.has_value(); }
    bool targetFound() const { return m_targetCode.has_value(); }
    QTableView* grid() const { return dgAccountTrans; }
    QTimer* timer() const { return m_timer; }

private:
    // The Save rule after a look-up on one side.
    void applySaveRule(bool fromSource);
    // The document of the grid's current row: its "Trans No" and the branch
    // whose document it is; nothing on an empty grid.
    struct ListedDocument {
        qint64 transNo = 0;
        QVariant branchNo;
    };
    std::optional<ListedDocument> currentDocument() const;
    // The grid's current document as a correction takes it: nothing (and
    // its words shown) for a branch's.
    std::optional<qint64> correctableTransNo() const;
    // Makes the grid's first row of this document the current one, when listed.
    void selectTransaction(const ListedDocument& document);
    void rememberName(QLineEdit* box);
    void afterCorrection(const QString& message);

    QTabWidget* tabAccount = nullptr;
    QLineEdit* TxtSuppName = nullptr;
    QLineEdit* txtSuppCode = nullptr;
    QLineEdit* txtArea = nullptr;
    QLineEdit* txtStreet = nullptr;
    QLineEdit* txtCity = nullptr;
    QLineEdit* txtOpeningBalance = nullptr;
    QTableView* dgAccountTrans = nullptr;
    QLineEdit* txtClosingBalance = nullptr;
    QLineEdit* txtTransNo = nullptr;
    QLineEdit* TxtSuppName2 = nullptr;
    QLineEdit* txtSuppCode2 = nullptr;
    QLineEdit* txtStreet2 = nullptr;
    QLineEdit* txtArea2 = nullptr;
    QLineEdit* txtCity2 = nullptr;
    QPushButton* cmdProcess = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<ui::CommandRow> m_mainCommands;
    std::unique_ptr<ui::CommandRow> m_transferCommands;
    std::unique_ptr<ui::CommandRow> m_commands;
    // The supplier each side's last look-up found (its code box unchanged since).
    std::optional<int> m_sourceCode;
    std::optional<int> m_targetCode;
    // The text of a name box when it received the focus.
    QString m_rememberedName;
    ui::ProgressWindow m_progress;
};

}  // namespace qm::creditors
