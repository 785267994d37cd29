#pragma once
#include "core/ui/formwindow.h"
#include "core/ui/frmprogress.h"
#include "debtors/debtormanagement.h"

#include <QMap>
#include <QPointer>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace qm::debtors {

// "Debtor Account Management": look up a source account, see its statement
// since the last ageing day, and move a transaction to a target account or
// delete it, each after an administrator's authorisation. What was authorised
// (the transaction and the source account) cannot be changed afterwards:
// choosing another source account withdraws it.
class frmDebtorManagement : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmDebtorManagement(QWidget* parent = nullptr);

    struct Panel {
        QMap<QString, QLineEdit*> edits;  // by object name
        QComboBox* title = nullptr;
        QCheckBox* onHold = nullptr;
        QTableWidget* list = nullptr;
        bool found = false;  // an account is loaded in the panel
        QLineEdit* edit(const char* name) const { return edits.value(QString::fromLatin1(name)); }
    };

    ui::Leave sourceNumberLeft();
    ui::Leave sourceSurnameLeft();
    void sourceListChosen();
    ui::Leave targetNumberLeft();
    ui::Leave targetSurnameLeft();
    void targetListChosen();
    void LoadAccountTransactions();
    void ClearSourceAccount();
    void ClearTargetAccount();
    void refresh();
    void transfer();
    void save();
    void deleteCurrent();
    void afterCorrection();
    bool saveEnabled() const;
    const std::optional<AuthorisedMove>& authorised() const { return m_authorised; }

private:
    // The statement's current line (its "Trans No" and the branch whose
    // document it is); nothing without one.
    std::optional<StatementLine> currentLine() const;
    // A branch's document is not this branch's to correct: its words shown,
    // before anything is asked or an administrator fetched. True when refused.
    bool refusedAsABranchs(const std::optional<StatementLine>& line) const;
    // The statement's rows and balances read, the page and the keys left as they are.
    void readStatement();
    // Where the keys were as a correction ended (the box, its text, the
    // page), and whether the operator has moved them or typed since.
    void noteKeysAtCorrection();
    bool keysMovedOnSinceCorrection() const;
    void buildPanel(QWidget* parent, Panel& p, const QString& suffix, const QString& onHoldCaption, int x, int y);
    void fillPanel(Panel& p, const ManagedAccount& a, bool keepSurname = false);
    void clearPanel(Panel& p);
    void fillList(QTableWidget* list, const QString& surname);
    void testSave();
    void withdrawAuthorisation();
    Panel m_source;
    Panel m_target;
    QTabWidget* m_tabs;
    QTableWidget* m_statement;
    QList<StatementLine> m_lines;  // the statement's rows, as the grid shows them
    QLineEdit* m_opening;
    QLineEdit* m_closing;
    QLineEdit* m_transNo;
    QPushButton* m_save;
    QTimer* m_timer;
    std::unique_ptr<ui::CommandRow> m_statementCommands;
    std::unique_ptr<ui::CommandRow> m_transferCommands;
    std::unique_ptr<ui::CommandRow> m_commands;
    std::optional<AuthorisedMove> m_authorised;
    ui::ProgressWindow m_progress;  // shown by a move or deletion, hidden after the reload
    QPointer<QWidget> m_keysAtCorrection;
    QString m_textAtCorrection;
    int m_pageAtCorrection = -1;
};

}  // namespace qm::debtors
