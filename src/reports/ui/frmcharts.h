#pragma once
#include "core/menuwindows.h"
#include "core/ui/formwindow.h"

#include <memory>

class QComboBox;
class QFrame;
class QLineEdit;

namespace qm::reports {

class SalesChartView;

// "Trading Charts": a year's sales by month (all, cash, account) and the
// year's cash and account split. The menu hands over where the window stands
// (ChartsOpening). Preview draws the chosen chart for the year in the box;
// Print prints the window's image on the default printer; Esc and Close
// close it.
class frmCharts : public ui::FormWindow, public ui::InputOf<ChartsOpening> {
    Q_OBJECT
public:
    explicit frmCharts(QWidget* parent = nullptr);
    void takeInput(const ChartsOpening& opening) override;

    // Preview's handler.
    void LoadSalesChart();
    void printChart();
    void SetChartMonthLabel(int month);
    void SetChartScaleNote(double divisor);

    SalesChartView* chart(const QString& name) const;

protected:
    void opened() override;

private:
    bool checkYear();
    void showOnly(SalesChartView* chart);

    QFrame* m_frame = nullptr;
    QComboBox* m_chartName = nullptr;
    QLineEdit* m_year = nullptr;
    SalesChartView* m_sales = nullptr;
    SalesChartView* m_cash = nullptr;
    SalesChartView* m_credit = nullptr;
    SalesChartView* m_compare = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reports
