/*
 * Declares a window whose single table is filled by typing, by a balance refresh or from a file,
 * and is read back through rows() when sending. Two timers and the exchange make parts of the work
 * finish after the starting method has returned.
 */
#pragma once
#include "core/ui/formwindow.h"
#include "debtors/smsmessaging.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

namespace qm::debtors {

// "SMS Platform": builds a list of text messages (balances, typed or
// imported), queues them and hands them to the SMS companion.
class frmSMS : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmSMS(QWidget* parent = nullptr);

    void opening();
    void refresh();
    void listBalances();
    ui::Leave messageEntry();
    ui::Leave numberCheck();
    void editRow();
    void chooseImportFile();
    void importFile(const QString& path);
    void send();
    void cancel();
    void setMode(int mode);  // 0 individual, 1 balances, 2 import
    QList<SmsRow> rows() const;
    SmsExchange& exchange() { return *m_exchange; }
    int editRowIndex() const { return m_editRow; }

protected:
    void opened() override { opening(); }
    void closeEvent(QCloseEvent* e) override;

private:
    void clearList();
    // The constructor creates these widgets, timers and the exchange with the window as Qt parent,
    // which deletes them; they have no value before that.
    QRadioButton* m_accBals;
    QRadioButton* m_individual;
    QRadioButton* m_import;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_rate;
    QLabel* m_rateLabel;
    QLineEdit* m_cell;
    QLineEdit* m_message;
    QTableWidget* m_list;
    QProgressBar* m_progress;
    QPushButton* m_send;
    QPushButton* m_importButton;
    QPushButton* m_refresh;
    QTimer* m_init;
    QTimer* m_waitRefresh;
    SmsExchange* m_exchange;
    std::unique_ptr<ui::CommandRow> m_commands;
    // Row that the next accepted entry overwrites; -1 means append.
    int m_editRow = -1;
};

}  // namespace qm::debtors
