#pragma once
#include "core/authorisation.h"
#include "core/ui/formwindow.h"

#include <memory>

class QDateEdit;

namespace qm::tillcash {

struct StartOfDayDates;

// "Start Of Day": opens the next trading period.
class frmStartOfDay : public ui::FormWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmStartOfDay(QWidget* parent = nullptr);
    // The authorisation the opening was given (core/gatedwindows.h).
    void takeInput(const Authorisation& authorisation) override;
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
    Authorisation m_authorisation;  // the opening's; nobody until handed in
};

}  // namespace qm::tillcash
