#include "sale/ui/frmdiscount.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/valueconv.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace qm::pos {

namespace {
const QString kDiscountError = QStringLiteral("Sales Discount Error");
}  // namespace

frmDiscount::frmDiscount(QWidget* parent) : FormWindow(QStringLiteral("frmDiscount"), QString(), parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(150, 110);
    auto* pic = new QFrame(this);
    pic->setObjectName(QStringLiteral("picDiscount"));
    pic->setStyleSheet(QStringLiteral("#picDiscount { background: #C0C0FF; border: 1px solid #404080; }"));
    pic->setGeometry(0, 0, 150, 110);
    auto* caption = ui::namedLabel(pic, QStringLiteral("Discount"), QStringLiteral("lblDiscount"), false);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("background: #FF0000; border: 1px solid black; font-weight: bold;"));
    caption->setGeometry(10, 8, 130, 22);
    m_percent = ui::namedEdit(pic, QStringLiteral("txtDiscount"), 7);
    m_percent->setAlignment(Qt::AlignCenter);
    m_percent->setStyleSheet(QStringLiteral("color: #FF0000; font-weight: bold;"));
    m_percent->setGeometry(10, 36, 130, 26);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("OK"), QStringLiteral("cmdOK"), [this] { ok(); }},
    });
    m_commands->place(35, 72, 80, 28, 0);
    // OK is the default: Enter presses it. There is no cancel button.
    keys()->setEnterAsTab(false);
    keys()->setCloseOnF7Esc(false);
    // Enter judges the text typed itself, with no leaving of the box first
    // (a text that is no number or beyond a percentage: the box's refusal).
    keys()->bindKey(Qt::Key_Return, [this] { ok(); }, ui::Gate::Own);
    keys()->bindKey(Qt::Key_Enter | Qt::KeypadModifier, [this] { ok(); }, ui::Gate::Own);
    // Esc gives up: the prompt closes with no verdict, the discount as it was.
    keys()->bindKey(Qt::Key_Escape, [this] { unload(); }, ui::Gate::Abandons);
    // A figure beyond a percentage (a scan) is refused in words, also by
    // Enter, and stays selected for the next figure.
    ui::limitFigure(m_percent, Figure::Percent, kDiscountError, QStringLiteral("Discount %"));
    ui::onFocusIn(m_percent, [this] { QTimer::singleShot(0, m_percent, [this] { m_percent->selectAll(); }); });
    ui::onLeaving(m_percent, [this] { return refuseUnlessNumber() ? ui::Leave::Taken : ui::refusedTo(m_percent); });

}

void frmDiscount::showEvent(QShowEvent* e)
{
    clearResult();
    ui::runGuarded([this] { m_cap = discountCap(db()); });
    backToZero();
    FormWindow::showEvent(e);
}

void frmDiscount::backToZero()
{
    m_percent->setText(QStringLiteral("0"));
    m_percent->selectAll();
    m_percent->setFocus();
}

bool frmDiscount::refuseUnlessNumber()
{
    if (isNumeric(m_percent->text())) return true;
    msgBox(QStringLiteral("Discount % must be numeric"), kDiscountError, MsgIcon::Warning);
    backToZero();
    return false;
}

void frmDiscount::ok()
{
    // A figure beyond a percentage is refused by the box's limit, as a
    // command given from it would be: in its words, once for a text.
    if (typedBeyondLimit(Figure::Percent, m_percent->text())) {
        ui::leaveForCommand(this);
        return;
    }
    // A text that is no number, in the words of leaving the box.
    if (!refuseUnlessNumber()) return;
    bool stay = false;
    // A run-time error shows the standard box and closes the prompt with no
    // verdict.
    ui::runGuarded([&] {
        const DiscountVerdict v = judgeDiscount(m_percent->text(), m_cap);
        if (v.kind == DiscountVerdict::OverCap) {
            msgBox(overCapText(m_cap), QStringLiteral("Sales Discount"), MsgIcon::Warning);
            backToZero();
            stay = true;
            return;
        }
        setResult(v);
    });
    if (!stay) unload();
}

}  // namespace qm::pos
