#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QDateEdit;
class QLineEdit;
class QProgressBar;

namespace qm::reports {

// "Export To Acc": the debtor transaction lines of a date range not yet
// exported, written to a file in the workstation's export folder (EXPORTFOLDER
// in Tillno.ini) for the accounting package. The contra account is read when
// the window loads; both dates start at today. The window stays open after a
// run and can run again.
class frmExportLinkedAccountTrans : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmExportLinkedAccountTrans(QWidget* parent = nullptr);
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    QProgressBar* progress() const { return m_progress; }
    QLineEdit* contraAccount() const { return m_contra; }
    // The file the last run wrote; empty when it wrote none.
    QString lastFile() const { return m_lastFile; }

protected:
    void opened() override;

private:
    void load();
    void exportLines();
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLineEdit* m_contra;
    QProgressBar* m_progress;
    std::unique_ptr<ui::CommandRow> m_commands;
    QString m_lastFile;
};

}  // namespace qm::reports
