#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QDateEdit;

namespace qm::tillcash {

struct StartOfDayDates;

// "Start Of Day": opens the next trading period.
class frmStartOfDay : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmStartOfDay(QWidget* parent = nullptr);
    ~frmStartOfDay() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    StartOfDayDates dates() const;
    void showDates(const StartOfDayDates& d);
    void save();

    QDateEdit* dtpPrevFrom;
    QDateEdit* dtpPrevTo;
    QDateEdit* dtpFrom;
    QDateEdit* dtpTo;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::tillcash
