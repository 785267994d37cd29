#pragma once
#include "core/ui/formwindow.h"
#include "tillcash/devicezreports.h"
#include "tillcash/zreadprint.h"

#include <memory>

class QDateEdit;
class QTableWidget;
class QTimer;

namespace qm::tillcash {

// "Z-Read Print": the saved Z readings of a date range; the reading taken
// from the grid is previewed through its two report templates or printed in
// the workstation's form (the fiscal printer after its own Z report, else a
// 32- or 40-column slip). On a till with the fiscal device, Print also asks
// the device for its Z report and "&Revmax ZPrint" for the reprint of the
// dates From..To; the timer timerQelRevMaxZRead prints the report files as
// they come.
class frmZreadReprint : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmZreadReprint(QWidget* parent = nullptr);
    ~frmZreadReprint() override;

    int SelectedZReadId = 0;
    qint64 SelectedTransFrom = 0;
    qint64 SelectedTransTo = 0;
    bool AddActualZReadCashValues = false;
    QString RevMaxFolder;
    bool RevMaxStartCompanion = false;

    void LoadZReadHistory(const QDate& from, const QDate& to);

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void stopDeviceWait();
    void loadSettings();
    void takeRow();
    void leaveGrid();
    void preview();
    void print();
    void reprint();
    void tick();
    // A new wait on the current settings, replacing the one before.
    DeviceZReportWait& freshDeviceWait();
    ZReadChoice choice() const;
    // The reading of the grid's current row; nothing on the empty row.
    const ZReadListEntry* currentEntry() const;
    void take(const ZReadListEntry& e);

    QDateEdit* dtpSDate;
    QDateEdit* dtpEDate;
    QTableWidget* dgZread;
    std::unique_ptr<ui::CommandRow> m_commands;
    QTimer* timerQelRevMaxZRead;
    std::unique_ptr<DeviceZReportWait> m_wait;
    QList<ZReadListEntry> m_list;  // the readings listed, row by row
};

}  // namespace qm::tillcash
