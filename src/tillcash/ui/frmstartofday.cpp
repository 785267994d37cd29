#include "tillcash/ui/frmstartofday.h"

#include "core/globals.h"
#include "core/workstation.h"
#include "tillcash/tradingperiods.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace qm::tillcash {

frmStartOfDay::frmStartOfDay(QWidget* parent) : FormWindow(QStringLiteral("frmStartOfDay"), QStringLiteral("Start Of Day"), parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(430, 130);
    label(QStringLiteral("Previous Day From "), QStringLiteral("lblPrevFrom"))->setGeometry(8, 10, 130, 21);
    dtpPrevFrom = ui::namedDateEdit(this, QStringLiteral("dtpPrevFrom"));
    dtpPrevFrom->setGeometry(142, 10, 110, 21);
    label(QStringLiteral("To "), QStringLiteral("lblPrevTo"))->setGeometry(256, 10, 40, 21);
    dtpPrevTo = ui::namedDateEdit(this, QStringLiteral("dtpPrevTo"));
    dtpPrevTo->setGeometry(300, 10, 110, 21);
    label(QStringLiteral("Current Day From "), QStringLiteral("lblFrom"))->setGeometry(8, 40, 130, 21);
    dtpFrom = ui::namedDateEdit(this, QStringLiteral("dtpFrom"));
    dtpFrom->setGeometry(142, 40, 110, 21);
    label(QStringLiteral("To "), QStringLiteral("lblTo"))->setGeometry(256, 40, 40, 21);
    dtpTo = ui::namedDateEdit(this, QStringLiteral("dtpTo"));
    dtpTo->setGeometry(300, 40, 110, 21);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(222, 90, 92, 27, 4);
    // The dates put right (with a box where the rule has one) are taken so.
    ui::onFocusOut(dtpFrom, [this] { showDates(TradingPeriods::leaveFrom(db(), dates(), Clock::today())); });
    dtpTo->installEventFilter(this);
    const auto& b = m_commands->buttons();
    ui::tabOrder({dtpPrevFrom, dtpPrevTo, dtpFrom, dtpTo, b[0], b[1]});
    ui::runGuarded([this] { showDates(TradingPeriods::opening(db(), Clock::today())); });
}

frmStartOfDay::~frmStartOfDay() = default;

bool frmStartOfDay::eventFilter(QObject* o, QEvent* e)
{
    // Any key in the last-date box first puts an end before the start right.
    if (o == dtpTo && e->type() == QEvent::KeyPress) ui::runGuarded([this] { showDates(TradingPeriods::keyInTo(dates())); });
    return FormWindow::eventFilter(o, e);
}

StartOfDayDates frmStartOfDay::dates() const
{
    return StartOfDayDates{dtpPrevFrom->date(), dtpPrevTo->date(), dtpFrom->date(), dtpTo->date()};
}

void frmStartOfDay::showDates(const StartOfDayDates& d)
{
    // Only a date put right is shown again: a box being typed into (each key
    // in the last date comes here first) keeps what is typed.
    const auto show = [](QDateEdit* box, const QDate& date) {
        if (box->date() != date) box->setDate(date);
    };
    show(dtpPrevFrom, d.prevFrom);
    show(dtpPrevTo, d.prevTo);
    show(dtpFrom, d.from);
    show(dtpTo, d.to);
}

void frmStartOfDay::save()
{
    // Save stays off once the checks have passed, also when the insert fails.
    QPushButton* button = m_commands->button(QStringLiteral("cmdSave"));
    button->setEnabled(false);
    if (TradingPeriods::save(db(), dates(), m_authorisation.by, Clock::today()) == TradingPeriods::SaveResult::Refused)
        button->setEnabled(true);
}

void frmStartOfDay::takeInput(const Authorisation& authorisation) { m_authorisation = authorisation; }

}  // namespace qm::tillcash
