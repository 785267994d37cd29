#pragma once
// The branch exchange windows: "File Creation" (the export run), "File
// Processing" (the import run), "Upload Data Settings" (the record kinds
// the export writes) and "Reset Upload Date".
#include "core/ui/formwindow.h"
#include "core/ui/kit.h"

#include <QDate>
#include <array>
#include <memory>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qm::exchange {

class frmFileCreation : public ui::FormWindow {
    Q_OBJECT
public:
    QString statusText() const { return m_status->text(); }
    explicit frmFileCreation(QWidget* parent = nullptr);

protected:
    void opened() override;

private:
    void create();
    // cheSupplier, cheDepartment, cheProduct, cheStocks, cheDebtors, cheSales (hidden)
    std::array<QCheckBox*, 6> m_flags{};
    std::unique_ptr<ui::CommandRow> m_commands;
    std::unique_ptr<ui::StatusLine> m_status;  // the file the last run wrote
};

class frmFileDownLoad : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmFileDownLoad(QWidget* parent = nullptr);

private:
    void process();
    // The size that shows the lists on view, each line whole.
    QSize sizeForList() const;
    QFrame* m_counter = nullptr;     // picProgress
    QLabel* m_recNoLabel = nullptr;  // lblRecNo
    QLineEdit* m_recNo = nullptr;    // txtRecNo
    // The files the last run could not import, shown below the buttons
    // when there are any.
    QLabel* m_notImportedLabel = nullptr;  // lblNotImported
    QListWidget* m_notImported = nullptr;  // lstNotImported
    // The records this branch had made that the last run's files moved to
    // new codes, below them when there are any (what the run's warning said,
    // still to be read once it is closed).
    QLabel* m_movedLabel = nullptr;  // lblMoved
    QListWidget* m_moved = nullptr;  // lstMoved
    QLabel* m_takenLabel = nullptr;  // lblTaken
    QListWidget* m_taken = nullptr;  // lstTaken
    QLabel* m_keptLabel = nullptr;   // lblKept
    QListWidget* m_kept = nullptr;   // lstKept
    std::unique_ptr<ui::CommandRow> m_commands;
};

class frmUploadDataSettings : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmUploadDataSettings(QWidget* parent = nullptr);

protected:
    void opened() override;

private:
    void save();
    // cheSuppliers, cheDepartments, cheProducts, cheStocks, cheDebtors, cheSales
    std::array<QCheckBox*, 6> m_flags{};
    std::unique_ptr<ui::CommandRow> m_commands;
};

class frmResetUploadDate : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmResetUploadDate(QWidget* parent = nullptr);

protected:
    void opened() override;

private:
    void reset();
    QDateEdit* m_date = nullptr;  // dtpResetDate
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::exchange
