#pragma once
#include "core/menuwindows.h"
#include "core/ui/formwindow.h"
#include "reports/reportlauncher.h"

#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimer;

namespace qm::reports {

// The report launcher: the catalogue's reports of one section for a branch,
// a period and (for product history) a product. The report menus hand over
// the caption, the section's titles and the fields they enable or show
// (ReportsOpening). Preview prepares the run (template, parameters, stock
// movements, gross profit) and the report shows 1.5 s later; closing the
// window before then cancels it. Keys: F12 Preview, F7 and Esc Close, Enter
// moves on (in the product box it looks the product up), F1 help.
class frmReportsAll : public ui::FormWindow, public ui::InputOf<ReportsOpening> {
    Q_OBJECT
public:
    explicit frmReportsAll(QWidget* parent = nullptr);
    void takeInput(const ReportsOpening& opening) override;

    const LauncherSettings& settings() const { return m_settings; }
    // The run prepared by Preview, waiting for the timer; none once it ran.
    const std::optional<PreparedReport>& pending() const { return m_pending; }
    QTimer* refreshTimer() const { return m_timer; }

    void preview();
    // Enter in the product box.
    void enterProduct();
    // Makes the template file of the chosen title the current one (kept when
    // the catalogue names none).
    void GetFileNames();
    const QString& reportFileName() const { return m_reportFileName; }

protected:
    void opened() override;

private:
    void load();
    void refreshBranchNo();
    void limitHistory(QDateEdit* date);
    void runPending();

    ui::PopupComboBox* m_branch = nullptr;
    QLineEdit* m_branchNo = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    ui::PopupComboBox* m_reports = nullptr;
    QLabel* m_productLabel = nullptr;
    QLineEdit* m_product = nullptr;
    QLineEdit* m_productId = nullptr;
    QLineEdit* m_packSize = nullptr;
    QCheckBox* m_forex = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
    LauncherSettings m_settings;
    QString m_section;
    QString m_reportFileName;
    std::optional<PreparedReport> m_pending;
};

}  // namespace qm::reports
